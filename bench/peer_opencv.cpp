// OpenCV's cvtColor: Bayer to BGR and BGRA (bilinear and edge-aware), then BGR to I420; YUY2 and
// UYVY to BGR. OpenCV's Bayer names count from the second row: our mosaic (even rows
// B G, odd rows G R) is its BGGR, COLOR_BayerRG2BGR.
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>

#include "peers.h"

namespace bench {
namespace {

int demosaic_code(bool edge_aware) {
  return edge_aware ? cv::COLOR_BayerBGGR2BGR_EA : cv::COLOR_BayerBGGR2BGR;
}

peer_convert bayer_to_bgr(size2 s, bool edge_aware) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  return [w, h, edge_aware](const uint8_t* src, uint8_t* dst) {
    const cv::Mat in(h, w, CV_8UC1, const_cast<uint8_t*>(src));
    cv::Mat out(h, w, CV_8UC3, dst);
    cv::cvtColor(in, out, demosaic_code(edge_aware));
    return out.data == dst;
  };
}

// Bilinear demosaics to BGRA in one call; the edge-aware demosaic has no BGRA form and
// goes through BGR.
peer_convert bayer_to_bgra(size2 s, bool edge_aware) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  auto bgr = std::make_shared<cv::Mat>();
  if (edge_aware) bgr->create(h, w, CV_8UC3);
  return [w, h, edge_aware, bgr](const uint8_t* src, uint8_t* dst) {
    const cv::Mat in(h, w, CV_8UC1, const_cast<uint8_t*>(src));
    cv::Mat out(h, w, CV_8UC4, dst);
    if (edge_aware) {
      cv::cvtColor(in, *bgr, demosaic_code(true));
      cv::cvtColor(*bgr, out, cv::COLOR_BGR2BGRA);
    } else {
      cv::cvtColor(in, out, cv::COLOR_BayerBGGR2BGRA);
    }
    return out.data == dst;
  };
}

peer_convert bayer_to_i420(size2 s, bool edge_aware) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  auto bgr = std::make_shared<cv::Mat>(h, w, CV_8UC3);
  return [w, h, edge_aware, bgr](const uint8_t* src, uint8_t* dst) {
    const cv::Mat in(h, w, CV_8UC1, const_cast<uint8_t*>(src));
    cv::Mat out(h * 3 / 2, w, CV_8UC1, dst);
    cv::cvtColor(in, *bgr, demosaic_code(edge_aware));
    cv::cvtColor(*bgr, out, cv::COLOR_BGR2YUV_I420);
    return out.data == dst;
  };
}

peer_convert packed_to_bgr(size2 s, bool uyvy) {
  const int w = static_cast<int>(s.w), h = static_cast<int>(s.h);
  return [w, h, uyvy](const uint8_t* src, uint8_t* dst) {
    const cv::Mat in(h, w, CV_8UC2, const_cast<uint8_t*>(src));
    cv::Mat out(h, w, CV_8UC3, dst);
    cv::cvtColor(in, out, uyvy ? cv::COLOR_YUV2BGR_UYVY : cv::COLOR_YUV2BGR_YUY2);
    return out.data == dst;
  };
}

}  // namespace

void register_opencv() {
  cv::setNumThreads(0);  // OpenCV's own threads off: every case runs on one thread
  peer_versions().emplace_back("OpenCV", cv::getVersionString());
  for (size2 s : bayer_sizes()) {
    const size_t n = size_t{s.w} * s.h;
    for (bool ea : {false, true}) {
      const std::string id = ea ? "opencv-ea" : "opencv-bilinear";
      const std::string kind = ea ? "OpenCV edge-aware" : "OpenCV bilinear";
      add_bayer_peer("bayer_i420", id, kind + " + BGR to I420", s, 3 * n / 2, out_order::i420,
                     [ea](size2 z) { return bayer_to_i420(z, ea); });
      add_bayer_peer("bayer_rgb24", id, kind, s, 3 * n, out_order::bgr,
                     [ea](size2 z) { return bayer_to_bgr(z, ea); });
      add_bayer_peer("bayer_rgb32", id, ea ? kind + " + BGR to BGRA" : kind, s, 4 * n,
                     out_order::bgra, [ea](size2 z) { return bayer_to_bgra(z, ea); });
    }
  }
  for (size2 s : yuv_sizes()) {
    const size_t n = size_t{s.w} * s.h;
    add_peer("yuyv_rgb24", "opencv", "OpenCV", s, yuyv_frame, 3 * n,
             [](size2 z) { return packed_to_bgr(z, false); });
    add_peer("uyvy_rgb24", "opencv", "OpenCV", s, uyvy_frame, 3 * n,
             [](size2 z) { return packed_to_bgr(z, true); });
  }
}

}  // namespace bench
