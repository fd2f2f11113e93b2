/*
 * Turns an output frame into top-down RGB rows and packs such rows into a PNG held in memory.
 * picture_rgb visits the picture pixel by pixel, finds the samples where the format keeps them,
 * and passes YUV ones through put_yuv. encode_png takes rows in that same layout, with no padding
 * between them.
 */
#include "preview.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace tool {
namespace {

uint8_t clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Fixed point with 8 fraction bits: 298 / 256 stretches luma, and the 128 rounds before the shift.
// Y 235 with neutral chroma gives 298 * 219 + 128 = 65390, and 65390 >> 8 = 255.
void put_yuv(uint8_t* rgb, int y, int u, int v) {
  const int c = 298 * (y - 16) + 128, d = u - 128, e = v - 128;
  rgb[0] = clamp255((c + 409 * e) >> 8);
  rgb[1] = clamp255((c - 100 * d - 208 * e) >> 8);
  rgb[2] = clamp255((c + 516 * d) >> 8);
}

}  // namespace

std::vector<uint8_t> picture_rgb(Format f, const uint8_t* frame, uint32_t w, uint32_t h) {
  std::vector<uint8_t> rgb(size_t{w} * h * 3);
  const size_t n = size_t{w} * h;
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* out = rgb.data() + size_t{y} * w * 3;
    for (uint32_t x = 0; x < w; ++x, out += 3) {
      switch (f) {
        case Format::yuv420p: {
          // Planes at the library's offsets; an odd last line shares the chroma above it.
          const size_t plane = n / 4, cw = w / 2;
          size_t ci = size_t{std::min(y / 2, std::max(h / 2, 1u) - 1)} * cw + x / 2;
          const bool in_plane = ci < plane;
          put_yuv(out, frame[size_t{y} * w + x], in_plane ? frame[n + ci] : 128,
                  in_plane ? frame[n + plane + ci] : 128);
          break;
        }
        case Format::yuyv422:
        case Format::uyvy422: {
          // Two pixels share four bytes, so x is rounded down to even to find their chroma.
          const uint8_t* p = frame + (size_t{y} * w + (x & ~1u)) * 2;
          if (f == Format::yuyv422)
            put_yuv(out, p[(x & 1) * 2], p[1], p[3]);
          else
            put_yuv(out, p[1 + (x & 1) * 2], p[0], p[2]);
          break;
        }
        case Format::bgr24:
        case Format::bgra: {
          const size_t bpp = f == Format::bgr24 ? 3 : 4;
          const uint8_t* p = frame + (size_t{h - 1 - y} * w + x) * bpp;
          out[0] = p[2], out[1] = p[1], out[2] = p[0];
          break;
        }
        default:  // the Bayer mosaic: its samples as grey
          out[0] = out[1] = out[2] = frame[size_t{y} * w + x];
          break;
      }
    }
  }
  return rgb;
}

std::string encode_png(const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h,
                       std::vector<uint8_t>& png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGB;
  // The first call measures, the second writes.
  png_alloc_size_t bytes = 0;
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgb.data(), 0, nullptr))
    return image.message;
  png.resize(bytes);
  if (!png_image_write_to_memory(&image, png.data(), &bytes, 0, rgb.data(), 0, nullptr))
    return image.message;
  // The second call sets bytes to the length it wrote.
  png.resize(bytes);
  return {};
}

}  // namespace tool
