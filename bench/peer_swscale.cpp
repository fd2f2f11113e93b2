// swscale: Bayer (AV_PIX_FMT_BAYER_BGGR8, our pattern) to YUV420P and to BGR24, at the
// same size, on one thread.
extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

#include "peers.h"

namespace bench {
namespace {

// Registers swscale cases that turn a Bayer frame into I420 and into BGR24 at each benchmark size.
// The maker initialises a scaler context once and returns a closure that calls sws_scale on a
// whole frame. This struct owns the context and the closure holds it through a shared_ptr, so it
// is freed with the last copy of the closure.
struct context {
  SwsContext* c = nullptr;
  ~context() {
    if (c) sws_freeContext(c);
  }
};

peer_convert bayer_to(size2 s, AVPixelFormat to) {
  auto ctx = std::make_shared<context>();
  ctx->c = sws_alloc_context();
  if (!ctx->c) return {};
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  SwsContext* c = ctx->c;
  // Options go in before sws_init_context, which builds the scaler from them. On a failure the
  // caller gets an empty function and ctx frees the context.
  if (av_opt_set_int(c, "srcw", w, 0) < 0 || av_opt_set_int(c, "srch", h, 0) < 0 ||
      av_opt_set_int(c, "src_format", AV_PIX_FMT_BAYER_BGGR8, 0) < 0 ||
      av_opt_set_int(c, "dstw", w, 0) < 0 || av_opt_set_int(c, "dsth", h, 0) < 0 ||
      av_opt_set_int(c, "dst_format", to, 0) < 0 ||
      av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0) < 0 ||
      av_opt_set_int(c, "threads", 1, 0) < 0 || sws_init_context(c, nullptr, nullptr) < 0)
    return {};
  const bool planar = to == AV_PIX_FMT_YUV420P;
  return [ctx, w, h, planar](const uint8_t* src, uint8_t* dst) {
    const uint8_t* in[4] = {src, nullptr, nullptr, nullptr};
    const int in_stride[4] = {w, 0, 0, 0};
    const size_t n = size_t(w) * h;
    // The planes lie back to back: for 64 x 12, n is 768, so U starts at 768 and V at 960. BGR24
    // uses the first pointer alone.
    uint8_t* out[4] = {dst, planar ? dst + n : nullptr, planar ? dst + n + n / 4 : nullptr,
                       nullptr};
    const int out_stride[4] = {planar ? w : 3 * w, planar ? w / 2 : 0, planar ? w / 2 : 0, 0};
    return sws_scale(ctx->c, in, in_stride, 0, h, out, out_stride) == h;
  };
}

// Minor and micro take the two low bytes and major the bits above: 0x080364 reads 8.3.100.
std::string version_of(unsigned v) {
  return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xff) + "." +
         std::to_string(v & 0xff);
}

}  // namespace

void register_swscale() {
  peer_versions().emplace_back("swscale", version_of(swscale_version()));
  for (size2 s : bayer_sizes()) {
    const size_t n = size_t{s.w} * s.h;
    add_bayer_peer("bayer_i420", "swscale", "swscale", s, 3 * n / 2, out_order::i420,
                   [](size2 z) { return bayer_to(z, AV_PIX_FMT_YUV420P); });
    add_bayer_peer("bayer_rgb24", "swscale", "swscale", s, 3 * n, out_order::bgr,
                   [](size2 z) { return bayer_to(z, AV_PIX_FMT_BGR24); });
  }
}

}  // namespace bench
