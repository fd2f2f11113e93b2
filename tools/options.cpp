// Parsing the command line of orvelin-convert: syntax, number ranges and the format names
// of each direction. Whether the library takes a value is the library's to say, when the
// value is set.
#include "options.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "conversions.h"

namespace tool {

namespace {

// Turns argv into an Options value and builds the help text. The parser lets getopt_long walk the
// words, converts each value with a small helper that returns false on bad input, and returns the
// first problem as a message instead of printing or exiting. Values land in optionals, so the
// caller can tell an absent option from one given its default. The help text joins fixed blocks
// with tables generated from kFormats and the conversion list. The numeric ranges in the fixed
// text are typed by hand and repeated in the parser's messages, so a change has to touch both.
const char* const kUsageHead =
    "usage: orvelin-convert [options]                   convert the embedded test chart\n"
    "       orvelin-convert [options] -s WxH -o OUT FRAME\n"
    "       orvelin-convert [options] -s WxH -o OUT EVEN ODD [PREV]   (interlaced fields)\n"
    "\n"
    "Converts a raw camera frame with the orvelin library and writes the result as a raw\n"
    "frame and as a PNG preview.\n"
    "\n"
    "Without an input file it synthesises a Bayer test chart (colour bars, a grey ramp,\n"
    "fine lines, a star of edges at every angle, a slanted square, a dark and a bright\n"
    "patch; 640 x 480 unless -s says otherwise) and converts it with every conversion of\n"
    "bayer_bggr8 below, at each of its scales and at qualities 0 to 3 (-t, --scale and -q\n"
    "narrow this). It writes into the output directory:\n"
    "  chart-WxH.bayer_bggr8           the raw mosaic, and chart-WxH.png the picture it samples\n"
    "  chart-qN-WxH.FORMAT             each result at its size, and chart-qN-WxH.FORMAT.png\n"
    "                                  its preview\n"
    "printing what it wrote and the statistics of each quality, and exits 0 only when it\n"
    "wrote them all.\n"
    "\n"
    "Input and output:\n"
    "  -f, --from FORMAT       input format (default bayer_bggr8)\n"
    "  -t, --to FORMAT         output format (default: the first of its input's, below)\n"
    "  -s, --size WxH          input frame size; of the chart without an input file\n"
    "  -o, --output FILE       the raw output (needed with an input file)\n"
    "      --png FILE          the PNG preview (default: the output's name + \".png\")\n"
    "      --no-png            write no PNG preview\n"
    "  -d, --out-dir DIR       directory of the chart's files (default orvelin-out)\n"
    "      --scale R           1:1 (default), 2:1 (half size), 4:1 (quarter size),\n"
    "                          1:2 (double size), where the conversion has it (below)\n"
    "      --out-size WxH      YUV input: the output size (default: the input at --scale)\n"
    "      --black-lines N     YUV input: N black lines more than the picture, N / 2 above\n"
    "                          and the rest below it (the same as a taller --out-size)\n"
    "  -h, --help              this text\n"
    "  An output is written whole or not at all: a file that cannot be finished is\n"
    "  removed, and a file it replaces is kept until then.\n"
    "\n";

// Printed between the format table and the conversion list. It ends with an empty line, which
// separates it from the text of conversions_help().
const char* const kUsageFormatsNote =
    "  RGB output rows run bottom-up: the file's first row is the picture's bottom line,\n"
    "  as the library writes them, so a raw-video viewer shows them upside down. Vertical\n"
    "  mirroring of Bayer input (--vflip) turns the picture over, and its rows then run\n"
    "  top-down in the file. The PNG preview reads RGB rows bottom-up like the library,\n"
    "  so it shows the picture upright, and turned over with --vflip as the YUV outputs.\n"
    "\n";

// Starts with an empty line to set it off from the conversion list before it. The exit statuses
// described at its end are the values of the Status enum in orvelin_convert.cpp and have to change
// with them.
const char* const kUsageTail =
    "\n"
    "Controls (values in the library's units). Each acts on some conversions only, as\n"
    "noted; one that would have no effect on the conversion asked for is refused:\n"
    "  -q, --quality N         Bayer input: 0 (quality 1 with edge enhancement added) to 3\n"
    "                          (default, fastest); 4 and 5 give the library's plain\n"
    "                          substitute frame (exit status 3), and take no other control\n"
    "      --hflip, --vflip    mirror the picture: the conversions marked \"mirrors\"\n"
    "      --gain R,G,B        Bayer input: white-balance gains, 8.8 fixed point (256 = 1),\n"
    "                          0..2047\n"
    "      --offset R,G,B      Bayer input: white-balance offsets added after the gains, in\n"
    "                          levels, -32768..32767\n"
    "      --gamma N           Bayer input: gamma index, -32..32 (0: the default curve)\n"
    "      --saturation N      Bayer input: 8.8 fixed point (256 = unchanged), 0..512\n"
    "      --hue DEG           Bayer input: hue rotation in degrees\n"
    "      --contrast C        Bayer input: -127..127\n"
    "      --edge-threshold N  edge enhancement (Bayer input, quality 0): threshold,\n"
    "                          0..1530 (100)\n"
    "      --edge-factor N     edge enhancement: factor, 8.8 fixed point, 0..256 (32)\n"
    "      --motion-threshold N  interlaced input with the motion test: its threshold,\n"
    "                          0..765 (50)\n"
    "      --no-motion         interlaced input: no motion test, PREV is not read\n"
    "      --8-pixel-path      force the 8-pixel path; otherwise the 16-pixel path runs\n"
    "                          wherever the frame allows it (the pixels are the same)\n"
    "  The library refuses a saturation, hue and contrast whose colour matrices would\n"
    "  leave their range; contrast is set first.\n"
    "\n"
    "After a Bayer frame it prints the frame's statistics: the whole-frame, all-windows,\n"
    "outside-windows, centre-weighted (4, 8, 16) and four-point means, the qual and qAE\n"
    "means and counts, the means of the 8 x 6 windows and the three histograms in 16 bins.\n"
    "Means are in levels (the library's 8.8 values / 256).\n"
    "\n"
    "Exit status: 0 converted and written; 1 a bad command line, input file or size, or a\n"
    "conversion or option that the library does not offer; 2 an output that cannot be\n"
    "written; 3 the library returned 0: it converted nothing (nothing is written), or\n"
    "wrote its substitute frame (written as the output).\n";

// The formats that the conversions read or write, with their direction and layout.
std::string formats_text() {
  const std::vector<Format> in = input_formats(), out = output_formats();
  // Linear search is enough here: the lists hold a handful of formats.
  auto has = [](const std::vector<Format>& v, Format f) {
    return std::find(v.begin(), v.end(), f) != v.end();
  };
  std::string text = "Formats (raw files without header; the library's name in brackets):\n";
  for (const FormatInfo& i : kFormats) {
    const bool r = has(in, i.format), w = has(out, i.format);
    // Skips entries with an empty library name, which are second names printed on the row of their
    // first one, and formats that no conversion reads or writes.
    if (!*i.library_name || (!r && !w)) continue;
    std::string names = i.name;
    // Collects the second names from the whole table, so a row can read "bgra, bgr0" wherever the
    // alias stands in kFormats.
    for (const FormatInfo& alias : kFormats)
      if (alias.format == i.format && !*alias.library_name) names += ", " + std::string(alias.name);
    std::string line = "  " + names;
    // resize() pads a short line with spaces but cuts a long one. The columns start at 15, 27 and
    // 35, so a new entry has to fit: "  bayer_bggr8" takes 13 of the first 15, and "[YUYVYYYY]"
    // ends at 25 of 27.
    line.resize(15, ' ');
    line += "[" + std::string(i.library_name) + "]";
    line.resize(27, ' ');
    // The skip above leaves at least one direction set, so a format that is not read must be
    // written.
    line += r && w ? "in/out" : r ? "in" : "out";
    line.resize(35, ' ');
    std::string layout = i.layout;
    // Prints each piece of the layout that ends in a newline, then replaces the row's start by 35
    // spaces so that the next piece lines up below it. For bayer_bggr8 the first pass prints the
    // even rows' text, and the line after the loop prints "odd rows G R G R ..." indented. A
    // layout without a newline skips the loop.
    for (size_t nl; (nl = layout.find('\n')) != std::string::npos;) {
      text += line + layout.substr(0, nl) + "\n";
      line = std::string(35, ' ');
      layout.erase(0, nl + 1);
    }
    text += line + layout + "\n";
  }
  return text;
}

}  // namespace

namespace {

// Ids of the options that have no short letter. They start at 256, above every character code, so
// they cannot collide with a letter such as 'q'; the parser's test of optopt against 255 depends
// on this too.
enum OptId {
  opt_png = 256,
  opt_no_png,
  opt_scale,
  opt_out_size,
  opt_black_lines,
  opt_hflip,
  opt_vflip,
  opt_gain,
  opt_offset,
  opt_gamma,
  opt_saturation,
  opt_hue,
  opt_contrast,
  opt_edge_threshold,
  opt_edge_factor,
  opt_motion_threshold,
  opt_no_motion,
  opt_8_pixel_path,
};

// The null third field makes getopt_long return the fourth one. Where that is a letter, the long
// and the short form reach the same case of the switch. The entry of zeros at the end is required:
// it tells getopt_long where the table stops.
const option kLongOptions[] = {
    {"from", required_argument, nullptr, 'f'},
    {"to", required_argument, nullptr, 't'},
    {"size", required_argument, nullptr, 's'},
    {"output", required_argument, nullptr, 'o'},
    {"png", required_argument, nullptr, opt_png},
    {"no-png", no_argument, nullptr, opt_no_png},
    {"out-dir", required_argument, nullptr, 'd'},
    {"scale", required_argument, nullptr, opt_scale},
    {"out-size", required_argument, nullptr, opt_out_size},
    {"black-lines", required_argument, nullptr, opt_black_lines},
    {"quality", required_argument, nullptr, 'q'},
    {"hflip", no_argument, nullptr, opt_hflip},
    {"vflip", no_argument, nullptr, opt_vflip},
    {"gain", required_argument, nullptr, opt_gain},
    {"offset", required_argument, nullptr, opt_offset},
    {"gamma", required_argument, nullptr, opt_gamma},
    {"saturation", required_argument, nullptr, opt_saturation},
    {"hue", required_argument, nullptr, opt_hue},
    {"contrast", required_argument, nullptr, opt_contrast},
    {"edge-threshold", required_argument, nullptr, opt_edge_threshold},
    {"edge-factor", required_argument, nullptr, opt_edge_factor},
    {"motion-threshold", required_argument, nullptr, opt_motion_threshold},
    {"no-motion", no_argument, nullptr, opt_no_motion},
    {"8-pixel-path", no_argument, nullptr, opt_8_pixel_path},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

std::string option_name(int id) {
  for (const option& o : kLongOptions)
    if (o.name && o.val == id) return std::string("--") + o.name;
  return std::string("-") + static_cast<char>(id);
}

// Accepts a decimal number only if the whole string is used and the value lies in [lo, hi];
// otherwise `out` keeps its value. strtoll itself lets leading white space and a sign through,
// which is why parse_size checks its characters first.
bool parse_int(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  // Without this test an empty string would pass as 0: strtoll would stop at once, on the
  // terminating null.
  if (s.empty()) return false;
  char* end = nullptr;
  // strtoll reports overflow only through errno and does not clear it on success, so an old error
  // would otherwise look like a new one.
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

// Splits at the first x or X: "640x480" gives 640 and 480. A missing side fails as an empty
// number, and "640x480x2" fails because the second part, "480x2", is not used up by parse_int.
// Zero is accepted here.
bool parse_size(const std::string& s, Size& out) {
  const size_t x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  int64_t w = 0, h = 0;
  // Digits only: a sign or a space has no place in a size.
  for (char ch : s)
    if (ch != 'x' && ch != 'X' && (ch < '0' || ch > '9')) return false;
  // The limit of 1048576 per side keeps later 32-bit arithmetic in range: doubled for scale 1:2 it
  // is 2097152, which still leaves room for the added black lines.
  if (!parse_int(s.substr(0, x), 0, 1 << 20, w) || !parse_int(s.substr(x + 1), 0, 1 << 20, h))
    return false;
  out = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
  return true;
}

// Reads exactly three comma-separated integers. A failure may leave the first elements of `out`
// already changed, so the caller passes a temporary array.
bool parse_triple(const std::string& s, int64_t lo, int64_t hi, std::array<int32_t, 3>& out) {
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = s.find(',', start);
    // The first two numbers must be followed by a comma and the third must not: "1,2" fails at the
    // second number and "1,2,3,4" at the third.
    if ((i < 2) != (comma != std::string::npos)) return false;
    int64_t v = 0;
    // For "256,300,256" the pieces start at 0, 4 and 8; the last one runs to the end of the
    // string.
    if (!parse_int(s.substr(start, i < 2 ? comma - start : std::string::npos), lo, hi, v))
      return false;
    out[static_cast<size_t>(i)] = static_cast<int32_t>(v);
    start = comma + 1;
  }
  return true;
}

}  // namespace

// The order matters: the head refers to the formats and conversions as "below".
std::string usage() {
  return kUsageHead + formats_text() + kUsageFormatsNote + conversions_help() + kUsageTail;
}

// Stops at the first error, and `o` then holds whatever was set before it, so a caller should use
// it only after an empty result. A repeated option overwrites its earlier value. getopt_long keeps
// its state in process-wide variables, so two calls must not run at once.
std::string parse_options(int argc, char** argv, Options& o) {
  constexpr int64_t i32_min = std::numeric_limits<int32_t>::min();
  constexpr int64_t i32_max = std::numeric_limits<int32_t>::max();
  opterr = 0;  // the messages below say more than getopt's
  optind = 1;
  int id = 0;
  // The leading ':' makes a missing value come back as ':' instead of '?', which gives it a
  // message of its own. A letter followed by ':' takes a value.
  while ((id = getopt_long(argc, argv, ":f:t:s:o:d:q:h", kLongOptions, nullptr)) != -1) {
    // optarg is null for an option without a value, and a std::string must not be built from a
    // null pointer.
    const std::string arg = optarg ? optarg : "";
    const std::string name = option_name(id);
    // A number in [lo, hi] into dst, or the message that says why not.
    auto number = [&](auto& dst, int64_t lo, int64_t hi, const char* what) -> std::string {
      int64_t v = 0;
      if (!parse_int(arg, lo, hi, v)) return name + ": '" + arg + "' is not " + what;
      // dst is one of the optionals of Options and value_type its integer type. The cast does not
      // check anything, so lo and hi must lie within that type.
      dst = static_cast<typename std::remove_reference_t<decltype(dst)>::value_type>(v);
      return {};
    };
    constexpr int64_t u32_max = std::numeric_limits<uint32_t>::max();
    std::string err;
    switch (id) {
      case 'f':
      case 't': {
        // Each direction knows the formats that some conversion reads, or writes.
        const std::vector<Format> known = id == 'f' ? input_formats() : output_formats();
        const std::optional<Format> f = format_from_name(arg);
        const char* side = id == 'f' ? "input" : "output";
        // A format that exists but is not used in this direction is refused like an unknown name;
        // the message lists those that are.
        if (!f || std::find(known.begin(), known.end(), *f) == known.end())
          return "unknown " + std::string(side) + " format '" + arg + "' (" + side +
                 " formats: " + names_of(known) + ")";
        (id == 'f' ? o.from : o.to) = f;
        break;
      }
      case 's':
      case opt_out_size: {
        Size s;
        if (!parse_size(arg, s)) return name + ": '" + arg + "' is not a size WxH, e.g. 640x480";
        (id == 's' ? o.size : o.out_size) = s;
        break;
      }
      case 'o':
        o.output = arg;
        break;
      case opt_png:
        o.png = arg;
        break;
      case opt_no_png:
        o.no_png = true;
        break;
      case 'd':
        o.out_dir = arg;
        break;
      case opt_scale:
        for (Scale sc : kAllScales)
          if (arg == scale_name(sc)) o.scale = sc;
        // The loop leaves o.scale alone when nothing matches, so having a value is not proof of a
        // match: after "--scale 2:1 --scale 9:9" it still holds 2:1. Comparing the name with the
        // argument catches this.
        if (!o.scale || arg != scale_name(*o.scale))
          return name + ": '" + arg + "' is not one of 1:1, 2:1, 4:1, 1:2";
        break;
      case opt_black_lines:
        err = number(o.black_lines, 0, 2048, "a line count 0..2048");
        break;
      case 'q':
        // Only the type's range is enforced, though the message names the narrower one. A quality
        // of 7 parses and is refused when ppl_set_quality is called; -1 or "fast" fails here. The
        // other numeric controls below work the same way.
        err = number(o.quality, 0, i32_max, "a quality 0..5");
        break;
      case opt_hflip:
        o.hflip = true;
        break;
      case opt_vflip:
        o.vflip = true;
        break;
      case opt_gain:
      case opt_offset: {
        // Parsed into a local array, so that a bad triple leaves the option unset.
        std::array<int32_t, 3> v{};
        if (!parse_triple(arg, i32_min, i32_max, v))
          return name + ": '" + arg + "' is not three integers R,G,B";
        (id == opt_gain ? o.gain : o.offset) = v;
        break;
      }
      case opt_gamma:
        err = number(o.gamma, i32_min, i32_max, "a gamma index -32..32");
        break;
      case opt_saturation:
        err = number(o.saturation, 0, u32_max, "a saturation 0..512");
        break;
      case opt_hue:
        err = number(o.hue, i32_min, i32_max, "an angle in degrees");
        break;
      case opt_contrast:
        err = number(o.contrast, i32_min, i32_max, "a contrast -127..127");
        break;
      case opt_edge_threshold:
        err = number(o.edge_threshold, 0, u32_max, "a threshold 0..1530");
        break;
      case opt_edge_factor:
        err = number(o.edge_factor, 0, u32_max, "a factor 0..256");
        break;
      case opt_motion_threshold:
        err = number(o.motion_threshold, 0, u32_max, "a threshold 0..765");
        break;
      case opt_no_motion:
        o.no_motion = true;
        break;
      case opt_8_pixel_path:
        o.eight_pixel_path = true;
        break;
      case 'h':
        // Parsing goes on after --help, so an error in a later option is still returned, and main
        // reports it in place of the help.
        o.help = true;
        break;
      case ':':
        // optind has already moved past the option, so the word before it is the one that lacks
        // its value.
        return "option " + std::string(argv[optind - 1]) + " needs a value";
      default:
        // An id above 255 in optopt means a long option without a value was written with one, as
        // in --no-png=x.
        if (optopt > 255) return "option " + option_name(optopt) + " takes no value";
        if (optopt) return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
        // For an unknown long option optopt is 0, so the message quotes the whole word from argv.
        return "unknown option '" + std::string(argv[optind - 1]) + "'";
    }
    if (!err.empty()) return err;
  }
  // What remains from optind on are the file names. Their order is kept, because run_file tells
  // EVEN, ODD and PREV apart by position; with none, main converts the chart.
  for (int i = optind; i < argc; ++i) o.inputs.emplace_back(argv[i]);
  return {};
}

}  // namespace tool
