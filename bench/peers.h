// Helpers for the peers' cases: each peer converts the same frames as ours, into buffers
// made once per case, single-threaded.
#pragma once

#include <functional>
#include <string>

#include "bench.h"

namespace bench {

// A conversion from one frame to another, false when the peer reports a failure; state it
// needs (contexts, intermediate frames) lives in the closure. A maker returns an empty
// function when the peer cannot be set up.
using peer_convert = std::function<bool(const uint8_t* src, uint8_t* dst)>;

enum class out_order { bgr, bgra, rgb, i420, yuyv, uyvy };

// Registers a peer's Bayer case. Before it is timed, the peer converts a flat-colour
// mosaic laid out as ours (even rows B G, odd rows G R) and must return that colour in
// the middle of the frame: a peer that reads another pattern is marked, not timed.
void add_bayer_peer(const std::string& conv, const std::string& id, const std::string& label,
                    size2 s, size_t out_bytes, out_order order,
                    std::function<peer_convert(size2)> make);

// Registers a peer's case on the same source frame as our conversion `conv` reads.
void add_peer(const std::string& conv, const std::string& id, const std::string& label, size2 s,
              const std::function<const buffer&(size2)>& source, size_t out_bytes,
              std::function<peer_convert(size2)> make);

}  // namespace bench
