// Parsing the command line of orvelin-convert: syntax and number ranges only. Whether
// the library takes a value is the library's to say, when the value is set.
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace tool {

const char* const kYuvSizePairs =
    "    320 x 240          -> 320 x 240, or 160 x 120 (2:1)\n"
    "    480 x 480          -> 480 x 480, or 480 x 576 (96 black lines)\n"
    "    480 x 576          -> 480 x 576\n"
    "    640 x 480          -> 640 x 480, 320 x 240 (2:1), 160 x 120 (4:1), 1280 x 960 (1:2)\n"
    "    704 x 480 or 576   -> 704, 352 (2:1) or 176 (4:1) wide, from the scaled input\n"
    "                          height up to 1024 lines (the lines added are black)\n"
    "    720 x 480 or 576   -> 720 wide, from the input height up to 1024 lines (black)\n"
    "    1280 x 1024        -> 1280 x 1024\n";

namespace {
const char* const kUsageText =
    "usage: orvelin-convert [options]                   convert the embedded test chart\n"
    "       orvelin-convert [options] -s WxH -o OUT FRAME\n"
    "       orvelin-convert [options] -s WxH -o OUT EVEN ODD [PREV]   (interlaced fields)\n"
    "\n"
    "Converts a raw camera frame with the orvelin library and writes the result as a raw\n"
    "frame and as a PNG preview.\n"
    "\n"
    "Without an input file it synthesises a Bayer test chart (colour bars, a grey ramp,\n"
    "fine lines, a star of edges at every angle, a slanted square, a dark and a bright\n"
    "patch; 640 x 480 unless -s says otherwise), converts it at qualities 0 to 3 to\n"
    "yuv420p and bgr24 (-q and -t narrow this) and writes into the output directory:\n"
    "  chart-WxH.bayer_bggr8           the raw mosaic, and chart-WxH.png the picture it samples\n"
    "  chart-qN-WxH.FORMAT             each result, and chart-qN-WxH.FORMAT.png its preview\n"
    "printing what it wrote and the statistics of each quality.\n"
    "\n"
    "Input and output:\n"
    "  -f, --from FORMAT       input format (default bayer_bggr8)\n"
    "  -t, --to FORMAT         output format (default yuv420p; bgra from bgr24)\n"
    "  -s, --size WxH          input frame size; of the chart without an input file\n"
    "  -o, --output FILE       the raw output (needed with an input file)\n"
    "      --png FILE          the PNG preview (default: the output's name + \".png\")\n"
    "      --no-png            write no PNG preview\n"
    "  -d, --out-dir DIR       directory of the chart's files (default orvelin-out)\n"
    "      --scale R           1:1 (default), 2:1 (half size), 1:2 (double size),\n"
    "                          4:1 (quarter size, YUV input only)\n"
    "      --out-size WxH      YUV input: the output size (default: the input at --scale)\n"
    "      --black-lines N     YUV input: N black lines more than the picture, N / 2 above\n"
    "                          and the rest below it (the same as a taller --out-size)\n"
    "  -h, --help              this text\n"
    "\n"
    "Formats (raw files without header; the library's name in brackets):\n"
    "  bayer_bggr8  [Bayer]     in      one byte per sample; even rows B G B G ...,\n"
    "                                   odd rows G R G R ...\n"
    "  yuyv422      [YUYV]      in/out  packed 4:2:2, bytes Y0 U Y1 V\n"
    "  uyvy422      [UYVY]      in/out  packed 4:2:2, bytes U Y0 V Y1\n"
    "  yuyvyyyy     [YUYVYYYY]  in      packed 4:2:0, 12 bits per pixel: lines of\n"
    "  uyvyyyyy     [UYVYYYYY]  in      3 x width / 2 bytes\n"
    "  bgr24        [RGB24]     in/out  bytes B G R\n"
    "  yuv420p      [I420]      out     Y plane, then the U and the V plane of a quarter\n"
    "                                   of its size each\n"
    "  bgra, bgr0   [RGB32]     out     bytes B G R 0\n"
    "  RGB output rows run bottom-up: the file's first row is the picture's bottom line,\n"
    "  as the library writes them, so a raw-video viewer shows them upside down. Vertical\n"
    "  mirroring of Bayer input (--vflip) turns the picture over, and its rows then run\n"
    "  top-down in the file. The PNG preview reads RGB rows bottom-up like the library,\n"
    "  so it shows the picture upright, and turned over with --vflip as the YUV outputs.\n"
    "\n"
    "Conversions:\n"
    "  bayer_bggr8         -> yuv420p, yuyv422, uyvy422, bgr24, bgra    at 1:1, 2:1, 1:2\n"
    "  yuyv422, uyvy422    -> yuv420p, bgr24\n"
    "  yuyvyyyy, uyvyyyyy  -> yuv420p\n"
    "  bgr24               -> bgra\n"
    "  interlaced: two or three field files EVEN ODD [PREV] of w x h / 2 pixels each\n"
    "  (h / 2 lines of 2 x w bytes; -s gives the whole frame, w x h):\n"
    "  yuyv422             -> yuyv422, yuv420p, bgr24\n"
    "  uyvy422             -> uyvy422, yuyv422, yuv420p, bgr24\n"
    "  With PREV, the previous odd field, the odd field's chroma is tested for motion\n"
    "  against it and replaced where it moved; with two files or --no-motion it is taken\n"
    "  as read.\n"
    "\n"
    "Sizes the library accepts:\n"
    "  Bayer: width a multiple of 8 from 64 to 1280, even height from 12 to 1024.\n"
    "  YUV and bgr24 input, input -> output:\n"
    "%PAIRS%"
    "\n"
    "Controls (they act on Bayer input unless noted; values in the library's units):\n"
    "  -q, --quality N         0 (best, edge enhancement) to 3 (default, fastest);\n"
    "                          4 and 5 give the library's plain substitute frame\n"
    "      --hflip, --vflip    mirror the picture (Bayer input, and the progressive\n"
    "                          YUV -> yuv420p converters)\n"
    "      --gain R,G,B        white-balance gains, 8.8 fixed point (256 = 1), 0..2047\n"
    "      --offset R,G,B      white-balance offsets added after the gains, in levels,\n"
    "                          -32768..32767\n"
    "      --gamma N           gamma index, -32..32 (0: the default curve)\n"
    "      --saturation N      8.8 fixed point (256 = unchanged), 0..512\n"
    "      --hue DEG           hue rotation in degrees\n"
    "      --contrast C        -127..127\n"
    "      --edge-threshold N  edge enhancement (quality 0): threshold, 0..1530 (100)\n"
    "      --edge-factor N     edge enhancement: factor, 8.8 fixed point, 0..256 (32)\n"
    "      --motion-threshold N  interlaced input: threshold of the motion test,\n"
    "                          0..765 (50)\n"
    "      --no-motion         interlaced input: no motion test\n"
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
    "Exit status: 0 converted and written; 1 a bad command line, input file or size;\n"
    "2 an output that cannot be written; 3 the library returned 0: it converted nothing\n"
    "(nothing is written), or wrote its substitute frame (written as the output).\n";
}  // namespace

namespace {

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

bool parse_int(const std::string& s, int64_t lo, int64_t hi, int64_t& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool parse_size(const std::string& s, Size& out) {
  const size_t x = s.find_first_of("xX");
  if (x == std::string::npos) return false;
  int64_t w = 0, h = 0;
  // Digits only: a sign or a space has no place in a size.
  for (char ch : s)
    if (ch != 'x' && ch != 'X' && (ch < '0' || ch > '9')) return false;
  if (!parse_int(s.substr(0, x), 0, 1 << 20, w) || !parse_int(s.substr(x + 1), 0, 1 << 20, h))
    return false;
  out = {static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
  return true;
}

bool parse_triple(const std::string& s, int64_t lo, int64_t hi, std::array<int32_t, 3>& out) {
  size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t comma = s.find(',', start);
    if ((i < 2) != (comma != std::string::npos)) return false;
    int64_t v = 0;
    if (!parse_int(s.substr(start, i < 2 ? comma - start : std::string::npos), lo, hi, v))
      return false;
    out[static_cast<size_t>(i)] = static_cast<int32_t>(v);
    start = comma + 1;
  }
  return true;
}

}  // namespace

std::string usage() {
  std::string u = kUsageText;
  const std::string mark = "%PAIRS%";
  u.replace(u.find(mark), mark.size(), kYuvSizePairs);
  return u;
}

std::string parse_options(int argc, char** argv, Options& o) {
  constexpr int64_t i32_min = std::numeric_limits<int32_t>::min();
  constexpr int64_t i32_max = std::numeric_limits<int32_t>::max();
  opterr = 0;  // the messages below say more than getopt's
  optind = 1;
  int id = 0;
  while ((id = getopt_long(argc, argv, ":f:t:s:o:d:q:h", kLongOptions, nullptr)) != -1) {
    const std::string arg = optarg ? optarg : "";
    const std::string name = option_name(id);
    // A number in [lo, hi] into dst, or the message that says why not.
    auto number = [&](auto& dst, int64_t lo, int64_t hi, const char* what) -> std::string {
      int64_t v = 0;
      if (!parse_int(arg, lo, hi, v)) return name + ": '" + arg + "' is not " + what;
      dst = static_cast<typename std::remove_reference_t<decltype(dst)>::value_type>(v);
      return {};
    };
    constexpr int64_t u32_max = std::numeric_limits<uint32_t>::max();
    std::string err;
    switch (id) {
      case 'f':
      case 't': {
        const std::optional<Format> f = format_from_name(arg);
        if (!f)
          return "unknown " + std::string(id == 'f' ? "input" : "output") + " format '" + arg +
                 "' (formats: " + format_names() + ")";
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
        if (arg == "1:1")
          o.scale = Scale::full;
        else if (arg == "2:1")
          o.scale = Scale::half;
        else if (arg == "4:1")
          o.scale = Scale::quarter;
        else if (arg == "1:2")
          o.scale = Scale::twice;
        else
          return name + ": '" + arg + "' is not one of 1:1, 2:1, 4:1, 1:2";
        break;
      case opt_black_lines:
        err = number(o.black_lines, 0, 2048, "a line count 0..2048");
        break;
      case 'q':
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
        o.help = true;
        break;
      case ':':
        return "option " + std::string(argv[optind - 1]) + " needs a value";
      default:
        if (optopt > 255) return "option " + option_name(optopt) + " takes no value";
        if (optopt) return "unknown option '-" + std::string(1, static_cast<char>(optopt)) + "'";
        return "unknown option '" + std::string(argv[optind - 1]) + "'";
    }
    if (!err.empty()) return err;
  }
  for (int i = optind; i < argc; ++i) o.inputs.emplace_back(argv[i]);
  return {};
}

}  // namespace tool
