// The command line of orvelin-convert.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats.h"

namespace tool {

struct Options {
  bool help = false;
  std::vector<std::string> inputs;  // none: the embedded test chart
  std::optional<Format> from, to;
  std::optional<Size> size, out_size;
  std::optional<int32_t> black_lines;
  std::optional<Scale> scale;  // none: 1:1, or every scale for the chart
  std::string output, png;
  bool no_png = false;
  std::optional<std::string> out_dir;  // none: orvelin-out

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

}  // namespace tool
