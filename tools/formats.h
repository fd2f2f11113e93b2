// The frame formats of orvelin-convert, by the names users of video tools know, and the
// sizes and scales of its frames.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tool {

enum class Format { bayer_bggr8, yuyv422, uyvy422, yuyvyyyy, uyvyyyyy, bgr24, yuv420p, bgra };

struct FormatInfo {
  Format format;
  const char* name;
  const char* library_name;  // empty for a second name
  const char* layout;        // lines after the first are continued below it
};

inline constexpr FormatInfo kFormats[] = {
    {Format::bayer_bggr8, "bayer_bggr8", "Bayer",
     "one byte per sample; even rows B G B G ...,\nodd rows G R G R ..."},
    {Format::yuyv422, "yuyv422", "YUYV", "packed 4:2:2, bytes Y0 U Y1 V"},
    {Format::uyvy422, "uyvy422", "UYVY", "packed 4:2:2, bytes U Y0 V Y1"},
    {Format::yuyvyyyy, "yuyvyyyy", "YUYVYYYY",
     "packed 4:2:0, 12 bits per pixel: lines of\n3 x width / 2 bytes"},
    {Format::uyvyyyyy, "uyvyyyyy", "UYVYYYYY", "the same layout as yuyvyyyy"},
    {Format::bgr24, "bgr24", "RGB24", "bytes B G R"},
    {Format::yuv420p, "yuv420p", "I420",
     "Y plane, then the U and the V plane of a quarter\nof its size each"},
    {Format::bgra, "bgra", "RGB32", "bytes B G R 0"},
    {Format::bgra, "bgr0", "", ""},  // the same bytes: the fourth one is 0
};

// The first name of a format: bgra, not bgr0.
inline const char* format_name(Format f) {
  for (const FormatInfo& i : kFormats)
    if (i.format == f) return i.name;
  return "?";
}

inline std::optional<Format> format_from_name(const std::string& name) {
  for (const FormatInfo& i : kFormats)
    if (name == i.name) return i.format;
  return std::nullopt;
}

// Bytes of a whole progressive frame of this format and size.
inline uint64_t frame_bytes(Format f, uint32_t w, uint32_t h) {
  const uint64_t n = uint64_t{w} * h;
  switch (f) {
    case Format::bayer_bggr8:
      return n;
    case Format::yuyv422:
    case Format::uyvy422:
      return 2 * n;
    case Format::yuyvyyyy:
    case Format::uyvyyyyy:
      return uint64_t{h} * (3 * uint64_t{w} / 2);
    case Format::bgr24:
      return 3 * n;
    case Format::yuv420p:
      return n + 2 * (n / 4);  // the library's plane offsets
    case Format::bgra:
      return 4 * n;
  }
  return 0;
}

// Bytes of one field of an interlaced frame of w x h: h / 2 lines of packed 4:2:2.
inline uint64_t field_bytes(uint32_t w, uint32_t h) { return uint64_t{h / 2} * 2 * w; }

struct Size {
  uint32_t w = 0, h = 0;
};

inline std::string size_text(Size s) { return std::to_string(s.w) + " x " + std::to_string(s.h); }

// Output scale: 1:1, 2:1 (half size), 4:1 (quarter size), 1:2 (double size).
enum class Scale { full, half, quarter, twice };
inline constexpr int kScales = 4;
inline constexpr Scale kAllScales[kScales] = {Scale::full, Scale::half, Scale::quarter,
                                              Scale::twice};

inline const char* scale_name(Scale s) {
  static const char* const names[kScales] = {"1:1", "2:1", "4:1", "1:2"};
  return names[static_cast<int>(s)];
}

// A frame size at a scale.
inline Size scaled(Size in, Scale s) {
  switch (s) {
    case Scale::half:
      return {in.w / 2, in.h / 2};
    case Scale::quarter:
      return {in.w / 4, in.h / 4};
    case Scale::twice:
      return {in.w * 2, in.h * 2};
    case Scale::full:
      break;
  }
  return in;
}

}  // namespace tool
