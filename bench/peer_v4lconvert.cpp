// libv4lconvert: Bayer (V4L2_PIX_FMT_SBGGR8, our pattern) to 24-bit RGB and to YUV420.
// It converts for a device; a stand-in device that answers only the capability query
// keeps it from applying any device quirk or software processing.
#include <libv4l-plugin.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "peers.h"

#ifndef ORVELIN_PEER_V4LCONVERT_VERSION
#define ORVELIN_PEER_V4LCONVERT_VERSION "unknown"
#endif

namespace bench {
namespace {

int standin_ioctl(void*, int, unsigned long request, void* arg) {
  if (request == VIDIOC_QUERYCAP) {
    auto* cap = static_cast<v4l2_capability*>(arg);
    std::memset(cap, 0, sizeof *cap);
    // With its terminator the name takes 14 bytes, which fits the 16 of driver and the 32 of card.
    std::strcpy(reinterpret_cast<char*>(cap->driver), "orvelin-bench");
    std::strcpy(reinterpret_cast<char*>(cap->card), "orvelin-bench");
    cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_DEVICE_CAPS;
    cap->device_caps = V4L2_CAP_VIDEO_CAPTURE;
    return 0;
  }
  errno = EINVAL;
  return -1;
}

// The table is static, so the pointer handed to the library stays valid for later conversions;
// value initialisation leaves the other operations null.
const libv4l_dev_ops* standin_ops() {
  static const libv4l_dev_ops ops = [] {
    libv4l_dev_ops o{};
    o.ioctl = standin_ioctl;
    return o;
  }();
  return &ops;
}

struct converter {
  v4lconvert_data* data = nullptr;
  v4l2_format from{}, to{};
  ~converter() {
    if (data) v4lconvert_destroy(data);
  }
};

peer_convert bayer_to(size2 s, uint32_t pixelformat, uint32_t bytes_per_line, uint32_t size) {
  auto c = std::make_shared<converter>();
  c->data = v4lconvert_create_with_dev_ops(-1, nullptr, standin_ops());
  if (!c->data) return {};
  c->from.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  c->from.fmt.pix.width = s.w;
  c->from.fmt.pix.height = s.h;
  c->from.fmt.pix.pixelformat = V4L2_PIX_FMT_SBGGR8;
  c->from.fmt.pix.field = V4L2_FIELD_NONE;
  c->from.fmt.pix.bytesperline = s.w;
  c->from.fmt.pix.sizeimage = s.w * s.h;
  // The copy carries over type, width, height and field, so source and target differ in pixel
  // layout and byte sizes alone.
  c->to = c->from;
  c->to.fmt.pix.pixelformat = pixelformat;
  c->to.fmt.pix.bytesperline = bytes_per_line;
  c->to.fmt.pix.sizeimage = size;
  return [c](const uint8_t* src, uint8_t* dst) {
    const int r = v4lconvert_convert(c->data, &c->from, &c->to, const_cast<uint8_t*>(src),
                                     static_cast<int>(c->from.fmt.pix.sizeimage), dst,
                                     static_cast<int>(c->to.fmt.pix.sizeimage));
    // Success needs the full output size, 1152 bytes for a 64 x 12 I420 frame; a negative or short
    // result counts as a failure.
    return r == static_cast<int>(c->to.fmt.pix.sizeimage);
  };
}

}  // namespace

void register_v4lconvert() {
  peer_versions().emplace_back("libv4lconvert", ORVELIN_PEER_V4LCONVERT_VERSION);
  for (size2 s : bayer_sizes()) {
    const uint32_t n = s.w * s.h;
    // BGR24 is the byte order of our RGB24; it costs libv4lconvert the same as RGB24.
    add_bayer_peer("bayer_rgb24", "v4lconvert", "libv4lconvert", s, 3 * n, out_order::bgr,
                   [](size2 z) { return bayer_to(z, V4L2_PIX_FMT_BGR24, 3 * z.w, 3 * z.w * z.h); });
    add_bayer_peer("bayer_i420", "v4lconvert", "libv4lconvert", s, 3 * n / 2, out_order::i420,
                   [](size2 z) { return bayer_to(z, V4L2_PIX_FMT_YUV420, z.w, 3 * z.w * z.h / 2); });
  }
}

}  // namespace bench
