// The frame formats of orvelin-convert, by the names users of video tools know.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace tool {

enum class Format { bayer_bggr8, yuyv422, uyvy422, yuyvyyyy, uyvyyyyy, bgr24, yuv420p, bgra };

struct FormatInfo {
  Format format;
  const char* name;
};

inline constexpr FormatInfo kFormats[] = {
    {Format::bayer_bggr8, "bayer_bggr8"}, {Format::yuyv422, "yuyv422"},
    {Format::uyvy422, "uyvy422"},         {Format::yuyvyyyy, "yuyvyyyy"},
    {Format::uyvyyyyy, "uyvyyyyy"},       {Format::bgr24, "bgr24"},
    {Format::yuv420p, "yuv420p"},         {Format::bgra, "bgra"},
    {Format::bgra, "bgr0"},  // the same bytes: the fourth one is 0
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

// Every name, separated by spaces.
inline std::string format_names() {
  std::string names;
  for (const FormatInfo& i : kFormats) names += (names.empty() ? "" : " ") + std::string(i.name);
  return names;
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

}  // namespace tool
