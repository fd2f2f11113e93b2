// The command line of orvelin-convert.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats.h"

namespace tool {

struct Size {
  uint32_t w = 0, h = 0;
};

// Output scale: 1:1, 2:1 (half size), 4:1 (quarter size), 1:2 (double size).
enum class Scale { full, half, quarter, twice };

struct Options {
  bool help = false;
  std::vector<std::string> inputs;  // none: the embedded test chart
  std::optional<Format> from, to;
  std::optional<Size> size, out_size;
  std::optional<int32_t> black_lines;
  Scale scale = Scale::full;
  std::string output, png;
  bool no_png = false;
  std::string out_dir = "orvelin-out";

  // Controls: set on the context only when given.
  std::optional<int32_t> quality;
  bool hflip = false, vflip = false, eight_pixel_path = false, no_motion = false;
  std::optional<std::array<int32_t, 3>> gain, offset;
  std::optional<int32_t> gamma, hue, contrast;
  std::optional<uint32_t> saturation, edge_threshold, edge_factor, motion_threshold;
};

// Fills `o` from the command line; returns an error message, empty when it parsed.
std::string parse_options(int argc, char** argv, Options& o);

// The text of --help.
std::string usage();
// The input -> output sizes that the library accepts for YUV input, one per line.
extern const char* const kYuvSizePairs;

}  // namespace tool
