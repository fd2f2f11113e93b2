// libyuv: YUY2 and UYVY to I420 and to ARGB (then ARGB to RGB24 for our RGB24 output),
// and RGB24 to ARGB. libyuv's RGB24 and ARGB name little-endian words: in memory they are
// B, G, R and B, G, R, A, the byte orders of our RGB24 and RGB32.
//
// libyuv picks AVX2 or AVX-512 rows where the processor has them; the cases marked
// "128-bit" hold it to the SSE2 to SSE4.2 rows, the vector width of our 16-pixel path.
#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/cpu_id.h>
#include <libyuv/version.h>

#include <memory>
#include <string>

#include "peers.h"

namespace bench {
namespace {

constexpr int vectors_128 = libyuv::kCpuInitialized | libyuv::kCpuHasX86 | libyuv::kCpuHasSSE2 |
                            libyuv::kCpuHasSSSE3 | libyuv::kCpuHasSSE41 |
                            libyuv::kCpuHasSSE42 | libyuv::kCpuHasERMS;

// Holds libyuv to the given instruction sets while a case runs.
struct cpu_mask {
  explicit cpu_mask(int flags) { libyuv::MaskCpuFlags(flags); }
  ~cpu_mask() { libyuv::MaskCpuFlags(-1); }
  cpu_mask(const cpu_mask&) = delete;
  cpu_mask& operator=(const cpu_mask&) = delete;
};

std::shared_ptr<cpu_mask> mask_for(bool narrow) {
  return std::make_shared<cpu_mask>(narrow ? vectors_128 : -1);
}

peer_convert packed_to_i420(size2 s, bool uyvy, bool narrow) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  auto mask = mask_for(narrow);
  return [w, h, uyvy, mask](const uint8_t* src, uint8_t* dst) {
    const size_t n = size_t(w) * h;
    uint8_t *y = dst, *u = dst + n, *v = dst + n + n / 4;
    return (uyvy ? libyuv::UYVYToI420 : libyuv::YUY2ToI420)(src, 2 * w, y, w, u, w / 2, v, w / 2,
                                                            w, h) == 0;
  };
}

peer_convert packed_to_argb(size2 s, bool uyvy) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  return [w, h, uyvy](const uint8_t* src, uint8_t* dst) {
    return (uyvy ? libyuv::UYVYToARGB : libyuv::YUY2ToARGB)(src, 2 * w, dst, 4 * w, w, h) == 0;
  };
}

peer_convert packed_to_rgb24(size2 s, bool uyvy, bool narrow) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  auto argb = std::make_shared<buffer>(size_t{4} * s.w * s.h);
  auto mask = mask_for(narrow);
  return [w, h, uyvy, argb, mask](const uint8_t* src, uint8_t* dst) {
    return (uyvy ? libyuv::UYVYToARGB : libyuv::YUY2ToARGB)(src, 2 * w, argb->data(), 4 * w, w,
                                                            h) == 0 &&
           libyuv::ARGBToRGB24(argb->data(), 4 * w, dst, 3 * w, w, h) == 0;
  };
}

peer_convert rgb24_to_argb(size2 s) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  return [w, h](const uint8_t* src, uint8_t* dst) {
    return libyuv::RGB24ToARGB(src, 3 * w, dst, 4 * w, w, h) == 0;
  };
}

}  // namespace

void register_libyuv() {
  peer_versions().emplace_back("libyuv", std::to_string(LIBYUV_VERSION));
  for (size2 s : yuv_sizes()) {
    const size_t n = size_t{s.w} * s.h;
    for (bool uyvy : {false, true}) {
      const std::string in = uyvy ? "uyvy" : "yuyv";
      const std::function<const buffer&(size2)> src = uyvy ? uyvy_frame : yuyv_frame;
      for (bool narrow : {false, true}) {
        const std::string id = narrow ? "libyuv-128" : "libyuv";
        const std::string tag = narrow ? ", 128-bit" : "";
        add_peer(in + "_i420", id, "libyuv" + tag, s, src, 3 * n / 2,
                 [uyvy, narrow](size2 z) { return packed_to_i420(z, uyvy, narrow); });
        add_peer(in + "_rgb24", id + "-argb-rgb24", "libyuv to ARGB to RGB24" + tag, s, src,
                 3 * n, [uyvy, narrow](size2 z) { return packed_to_rgb24(z, uyvy, narrow); });
      }
      add_peer(in + "_rgb24", "libyuv-argb", "libyuv to ARGB", s, src, 4 * n,
               [uyvy](size2 z) { return packed_to_argb(z, uyvy); });
    }
    add_peer("rgb24_rgb32", "libyuv", "libyuv", s, bgr24_frame, 4 * n, rgb24_to_argb);
  }
}

}  // namespace bench
