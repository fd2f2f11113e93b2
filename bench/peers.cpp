// What the peers' cases have in common.
#include "peers.h"

namespace bench {

namespace {

// Registers the peers' cases and runs each one: get the source, allocate the output, call the
// maker, then hand the conversion to timed_loop. Bayer cases first convert a flat-colour mosaic,
// and this function reads the centre of that output in the given byte order and compares it with
// the probe colour. An empty function from the maker, or a failed check, ends the case with an
// error before any timing.
bool reads_bggr(const uint8_t* out, size2 s, out_order order) {
  const size_t x = s.w / 2, y = s.h / 2;
  if (order == out_order::i420) {
    const size_t n = size_t{s.w} * s.h;
    // For 64 x 12, x is 32 and y is 6, so c is 3 * 32 + 16 = 112: U is read at 880 and V at 1072.
    const size_t c = (y / 2) * (s.w / 2) + x / 2;
    return near_probe_chroma(out[n + c], out[n + n / 4 + c]);
  }
  if (order == out_order::yuyv || order == out_order::uyvy) {
    // Two pixels share one U and one V in 4 bytes, so x is rounded down to even: 641 reads the
    // pair at 640.
    const uint8_t* p = out + 2 * (y * s.w + (x & ~size_t{1}));  // the pixel pair of x
    return order == out_order::yuyv ? near_probe_chroma(p[1], p[3]) : near_probe_chroma(p[0], p[2]);
  }
  const size_t bpp = order == out_order::bgra ? 4 : 3;
  const uint8_t* p = out + bpp * (y * s.w + x);
  return order == out_order::rgb ? near_probe_rgb(p[0], p[1], p[2])
                                 : near_probe_rgb(p[2], p[1], p[0]);
}

std::string peer_name(const std::string& conv, const std::string& id, size2 s) {
  return "peer/" + conv + "/" + id + "/" + s.str();
}

}  // namespace

void add_bayer_peer(const std::string& conv, const std::string& id, const std::string& label,
                    size2 s, size_t out_bytes, out_order order,
                    std::function<peer_convert(size2)> make) {
  add_case(peer_name(conv, id, s), {case_kind::peer, conv, "", s.str(), "", label, ""},
           [s, out_bytes, order, make](benchmark::State& st) {
             const buffer& flat =
                 cached("flat-bayer/" + s.str(), [s] { return flat_bayer_bggr(s, probe_colour); });
             const buffer& src = bayer_frame(s);
             buffer dst(out_bytes);
             const peer_convert convert = make(s);
             // Emptiness is tested first because calling an empty std::function throws.
             if (!convert || !convert(flat.data(), dst.data())) {
               st.SkipWithError("the peer cannot be set up");
               return;
             }
             if (!reads_bggr(dst.data(), s, order)) {
               st.SkipWithError("reads another Bayer pattern");
               return;
             }
             timed_loop(st, s.megapixels(), {}, [&] { return convert(src.data(), dst.data()); });
           });
}

void add_peer(const std::string& conv, const std::string& id, const std::string& label, size2 s,
              const std::function<const buffer&(size2)>& source, size_t out_bytes,
              std::function<peer_convert(size2)> make) {
  add_case(peer_name(conv, id, s), {case_kind::peer, conv, "", s.str(), "", label, ""},
           [s, source, out_bytes, make](benchmark::State& st) {
             const buffer& src = source(s);
             buffer dst(out_bytes);
             const peer_convert convert = make(s);
             // Only the setup is checked here; no trial conversion runs before timed_loop.
             if (!convert) {
               st.SkipWithError("the peer cannot be set up");
               return;
             }
             timed_loop(st, s.megapixels(), {}, [&] { return convert(src.data(), dst.data()); });
           });
}

}  // namespace bench
