// OpenCV's demosaic followed by libyuv's packing: the fastest chains from Bayer to YUY2
// and UYVY that the two assemble. The bilinear demosaic goes straight to BGRA, which
// libyuv packs as ARGB; the edge-aware one gives BGR only, which reaches YUY2 and UYVY
// faster through libyuv's I420 than through ARGB. OpenCV's Bayer names count from the
// second row: our mosaic (even rows B G, odd rows G R) is its RG.
#include <libyuv/convert.h>
#include <libyuv/convert_from.h>
#include <libyuv/convert_from_argb.h>

#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>

#include "peers.h"

namespace bench {
namespace {

peer_convert bilinear_chain(size2 s, bool uyvy) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  auto bgra = std::make_shared<buffer>(size_t{4} * s.w * s.h);
  return [w, h, uyvy, bgra](const uint8_t* src, uint8_t* dst) {
    const cv::Mat in(h, w, CV_8UC1, const_cast<uint8_t*>(src));
    cv::Mat out(h, w, CV_8UC4, bgra->data());
    cv::cvtColor(in, out, cv::COLOR_BayerRG2BGRA);
    return out.data == bgra->data() &&
           (uyvy ? libyuv::ARGBToUYVY : libyuv::ARGBToYUY2)(bgra->data(), 4 * w, dst, 2 * w, w,
                                                             h) == 0;
  };
}

peer_convert edge_aware_chain(size2 s, bool uyvy) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  const size_t n = size_t{s.w} * s.h;
  auto bgr = std::make_shared<buffer>(3 * n);
  auto i420 = std::make_shared<buffer>(3 * n / 2);
  return [w, h, n, uyvy, bgr, i420](const uint8_t* src, uint8_t* dst) {
    const cv::Mat in(h, w, CV_8UC1, const_cast<uint8_t*>(src));
    cv::Mat out(h, w, CV_8UC3, bgr->data());
    cv::cvtColor(in, out, cv::COLOR_BayerRG2BGR_EA);
    uint8_t *y = i420->data(), *u = y + n, *v = u + n / 4;
    return out.data == bgr->data() &&
           libyuv::RGB24ToI420(bgr->data(), 3 * w, y, w, u, w / 2, v, w / 2, w, h) == 0 &&
           (uyvy ? libyuv::I420ToUYVY : libyuv::I420ToYUY2)(y, w, u, w / 2, v, w / 2, dst, 2 * w,
                                                             w, h) == 0;
  };
}

}  // namespace

void register_opencv_libyuv() {
  cv::setNumThreads(0);  // OpenCV's own threads off: every case runs on one thread
  for (size2 s : bayer_sizes())
    for (bool uyvy : {false, true}) {
      const std::string conv = uyvy ? "bayer_uyvy" : "bayer_yuyv";
      const out_order order = uyvy ? out_order::uyvy : out_order::yuyv;
      const size_t out = size_t{2} * s.w * s.h;
      add_bayer_peer(conv, "opencv-bilinear-libyuv", "OpenCV bilinear + libyuv", s, out, order,
                     [uyvy](size2 z) { return bilinear_chain(z, uyvy); });
      add_bayer_peer(conv, "opencv-ea-libyuv", "OpenCV edge-aware + libyuv", s, out, order,
                     [uyvy](size2 z) { return edge_aware_chain(z, uyvy); });
    }
}

}  // namespace bench
