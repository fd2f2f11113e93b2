// libdc1394's Bayer decoding: bilinear, HQ linear and edge sense, for our pattern
// (DC1394_COLOR_FILTER_BGGR), into 24-bit RGB in R, G, B byte order.
#include <dc1394/conversions.h>

#include "peers.h"

#ifndef ORVELIN_PEER_DC1394_VERSION
#define ORVELIN_PEER_DC1394_VERSION "unknown"
#endif

namespace bench {
namespace {

peer_convert decode(size2 s, dc1394bayer_method_t method) {
  return [s, method](const uint8_t* src, uint8_t* dst) {
    return dc1394_bayer_decoding_8bit(src, dst, s.w, s.h, DC1394_COLOR_FILTER_BGGR, method) ==
           DC1394_SUCCESS;
  };
}

}  // namespace

void register_dc1394() {
  peer_versions().emplace_back("libdc1394", ORVELIN_PEER_DC1394_VERSION);
  struct method {
    const char* id;
    const char* label;
    dc1394bayer_method_t m;
  };
  const method methods[] = {{"dc1394-bilinear", "libdc1394 bilinear", DC1394_BAYER_METHOD_BILINEAR},
                            {"dc1394-hqlinear", "libdc1394 HQ linear", DC1394_BAYER_METHOD_HQLINEAR},
                            {"dc1394-edgesense", "libdc1394 edge sense", DC1394_BAYER_METHOD_EDGESENSE}};
  for (size2 s : bayer_sizes())
    for (const method& m : methods)
      add_bayer_peer("bayer_rgb24", m.id, m.label, s, size_t{3} * s.w * s.h, out_order::rgb,
                     [m](size2 z) { return decode(z, m.m); });
}

}  // namespace bench
