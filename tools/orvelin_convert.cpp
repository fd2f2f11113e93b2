// orvelin-convert: converts a raw camera frame, or an embedded Bayer test chart, with the
// orvelin library and writes the raw results, PNG previews and the frame statistics.
// A user of the library: it reaches it through orvelin.h alone.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats.h"
#include "options.h"
#include "orvelin/orvelin.h"
#include "preview.h"

namespace tool {
namespace {

enum Status { ok = 0, bad_input = 1, cannot_write = 2, library_zero = 3 };

struct Failure {
  int status;
  std::string message;
};

[[noreturn]] void fail(int status, const std::string& message) { throw Failure{status, message}; }

void note(const std::string& message) {
  std::fflush(stdout);  // keep the messages in order with what was printed before them
  std::fprintf(stderr, "orvelin-convert: %s\n", message.c_str());
}

std::string size_text(uint32_t w, uint32_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

// ---- buffers and files -----------------------------------------------------------------

// A zeroed frame buffer, 16-byte aligned so that the 16-pixel path can run (the
// converters refuse anything below 8).
class Buffer {
 public:
  explicit Buffer(uint64_t bytes) : size_(static_cast<size_t>(bytes)) {
    const size_t rounded = (size_ + 15) / 16 * 16 + 16;
    data_.reset(static_cast<uint8_t*>(std::aligned_alloc(16, rounded)));
    if (!data_) fail(bad_input, "out of memory for a frame of " + std::to_string(size_) + " bytes");
    std::memset(data_.get(), 0, rounded);
  }
  uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }
  bool all_zero() const {
    return std::all_of(data(), data() + size_, [](uint8_t b) { return b == 0; });
  }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  size_t size_;
  std::unique_ptr<uint8_t, Free> data_;
};

// Reads the first `bytes` bytes of a file into a frame buffer.
Buffer read_frame(const std::string& path, uint64_t bytes, const std::string& what) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) fail(bad_input, "cannot read '" + path + "': " + std::strerror(errno));
  Buffer b(bytes);
  const size_t got = std::fread(b.data(), 1, b.size(), f);
  const bool more = got == b.size() && std::fgetc(f) != EOF;
  const bool error = std::ferror(f) != 0;
  std::fclose(f);
  if (error) fail(bad_input, "cannot read '" + path + "'");
  if (got < b.size())
    fail(bad_input, "'" + path + "' holds " + std::to_string(got) + " bytes; " + what + " needs " +
                        std::to_string(bytes));
  if (more)
    note("'" + path + "' holds more than " + what + " (" + std::to_string(bytes) +
         " bytes): converting its first one");
  return b;
}

// An output file, opened before the conversion so that an unwritable path fails early;
// removed again unless it is finished.
class OutFile {
 public:
  explicit OutFile(std::string path) : path_(std::move(path)) {
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) fail(cannot_write, "cannot write '" + path_ + "': " + std::strerror(errno));
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() {
    if (file_) {
      std::fclose(file_);
      std::remove(path_.c_str());
    }
  }
  std::FILE* file() const { return file_; }
  const std::string& path() const { return path_; }
  void finish() {
    const bool bad = std::ferror(file_) != 0;
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (bad || closed != 0) {
      std::remove(path_.c_str());
      fail(cannot_write, "cannot write '" + path_ + "'");
    }
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

void write_raw(OutFile& out, const uint8_t* data, size_t bytes) {
  if (std::fwrite(data, 1, bytes, out.file()) != bytes)
    fail(cannot_write, "cannot write '" + out.path() + "': " + std::strerror(errno));
  out.finish();
}

void write_preview(OutFile& out, const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h) {
  const std::string e = write_png(out.file(), rgb, w, h);
  if (!e.empty()) fail(cannot_write, "cannot write '" + out.path() + "': " + e);
  out.finish();
}

// ---- the library -----------------------------------------------------------------------

class Context {
 public:
  Context() : ctx_(ppl_init()) {
    if (!ctx_) fail(bad_input, "the library has no free context");
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context() { ppl_free(ctx_); }
  ppl_context* get() const { return ctx_; }

 private:
  ppl_context* ctx_;
};

void refused(const std::string& what, const std::string& accepted) {
  fail(bad_input, "the library refused " + what + " (it accepts " + accepted + ")");
}

std::string triple(const std::array<int32_t, 3>& v) {
  return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]);
}

void apply_controls(ppl_context* c, const Options& o) {
  if (o.quality && !ppl_set_quality(c, static_cast<uint32_t>(*o.quality)))
    refused("--quality " + std::to_string(*o.quality), "0..5");
  if ((o.hflip && !ppl_set_h_mirror(c, 1)) || (o.vflip && !ppl_set_v_mirror(c, 1)))
    fail(bad_input, "the library refused a mirror: it could not save the floating-point state");
  if (o.eight_pixel_path) ppl_set_P3_only(c, 1);
  if (o.gain && !ppl_set_rgb_gain(c, (*o.gain)[0], (*o.gain)[1], (*o.gain)[2]))
    refused("--gain " + triple(*o.gain), "gains 0..2047 each, 256 = 1");
  if (o.offset && !ppl_set_rgb_delta(c, (*o.offset)[0], (*o.offset)[1], (*o.offset)[2]))
    refused("--offset " + triple(*o.offset), "offsets -32768..32767 each");
  if (o.gamma && !ppl_set_gamma(c, *o.gamma))
    refused("--gamma " + std::to_string(*o.gamma), "gamma indices -32..32");
  // Contrast first: the library checks saturation and hue against the contrast in force.
  if (o.contrast && !ppl_set_contrast_c(c, *o.contrast, nullptr, nullptr))
    refused("--contrast " + std::to_string(*o.contrast),
            "-127..127, where the colour matrices stay in range");
  if (o.saturation || o.hue) {
    const uint32_t sat = o.saturation.value_or(ppl_nf88_sat(c));
    const int32_t hue = o.hue.value_or(static_cast<int32_t>(ppl_hue_degree(c)));
    if (!ppl_set_sat_hue(c, sat, hue)) {
      std::string what = o.saturation ? "--saturation " + std::to_string(sat) : "";
      if (o.hue) what += (what.empty() ? "" : " ") + std::string("--hue ") + std::to_string(hue);
      if (o.contrast) what += " with --contrast " + std::to_string(*o.contrast);
      refused(what, "a saturation 0..512 and any hue, where the colour matrices stay in range");
    }
  }
  if (o.edge_threshold && !ppl_set_edge_threshold(c, *o.edge_threshold))
    refused("--edge-threshold " + std::to_string(*o.edge_threshold), "0..1530");
  if (o.edge_factor && !ppl_set_nf88_edge_enhance_factor(c, *o.edge_factor))
    refused("--edge-factor " + std::to_string(*o.edge_factor), "0..256");
  if (o.motion_threshold && !ppl_set_intl_3T_threshold(c, *o.motion_threshold))
    refused("--motion-threshold " + std::to_string(*o.motion_threshold), "0..765");
}

using BayerFn = uint8_t (*)(PPL_BAYER_ARGS);
using ProgFn = uint8_t (*)(PPL_PROG_ARGS);
using IntlFn = uint8_t (*)(PPL_INTL_ARGS);

struct BayerConverter {
  Format to;
  BayerFn fn[3];  // 1:1, 2:1, 1:2
  const char* name[3];
};
#define PPL_BAYER(to, base)                                 \
  {                                                         \
    Format::to, {base, base##_deci_2_1, base##_intp_1_2}, { \
#base, #base "_deci_2_1", #base "_intp_1_2"           \
    }                                                       \
  }
const BayerConverter kBayer[] = {
    PPL_BAYER(yuv420p, BaylorToI420MMX), PPL_BAYER(yuyv422, BaylorToYUYVMMX),
    PPL_BAYER(uyvy422, BaylorToUYVYMMX), PPL_BAYER(bgr24, BaylorToRGB24MMX),
    PPL_BAYER(bgra, BaylorToRGB32MMX),
};
#undef PPL_BAYER

struct ProgConverter {
  Format from, to;
  ProgFn fn;
  const char* name;
};
#define PPL_PROG(from, to, fn) \
  { Format::from, Format::to, fn, #fn }
const ProgConverter kProg[] = {
    PPL_PROG(yuyv422, yuv420p, YUYVToI420MMX),      PPL_PROG(uyvy422, yuv420p, UYVYToI420MMX),
    PPL_PROG(yuyv422, bgr24, YUYVToRGB24MMX),       PPL_PROG(uyvy422, bgr24, UYVYToRGB24MMX),
    PPL_PROG(yuyvyyyy, yuv420p, YUYVYYYYToI420MMX), PPL_PROG(uyvyyyyy, yuv420p, UYVYYYYYToI420MMX),
    PPL_PROG(bgr24, bgra, RGB24ToRGB32MMX),
};
#undef PPL_PROG

struct IntlConverter {
  Format from, to;
  IntlFn motion, still;
  const char *motion_name, *still_name;
};
#define PPL_INTL(from, to, base) \
  { Format::from, Format::to, base, base##_no_motion, #base, #base "_no_motion" }
const IntlConverter kIntl[] = {
    PPL_INTL(yuyv422, yuyv422, IntlYUYVToYUYVMMX), PPL_INTL(yuyv422, yuv420p, IntlYUYVToI420MMX),
    PPL_INTL(yuyv422, bgr24, IntlYUYVToRGB24MMX),  PPL_INTL(uyvy422, uyvy422, IntlUYVYToUYVYMMX),
    PPL_INTL(uyvy422, yuyv422, IntlUYVYToYUYVMMX), PPL_INTL(uyvy422, yuv420p, IntlUYVYToI420MMX),
    PPL_INTL(uyvy422, bgr24, IntlUYVYToRGB24MMX),
};
#undef PPL_INTL

[[noreturn]] void cannot_convert(Format from, Format to, bool interlaced) {
  fail(bad_input, std::string("cannot convert ") + (interlaced ? "interlaced " : "") +
                      format_name(from) + " to " + format_name(to) +
                      " (--help lists the conversions)");
}

void check_bayer_size(ppl_context* c, Size s) {
  if (!ppl_new_frame_size(c, s.w, s.h))
    fail(bad_input, "the library refuses a " + size_text(s.w, s.h) +
                        " Bayer frame: its width must be a multiple of 8 from 64 to 1280 and "
                        "its height even from 12 to 1024");
}

void check_yuv_sizes(ppl_context* c, Size in, Size out) {
  if (!ppl_new_frame_sizes(c, in.w, in.h, out.w, out.h))
    fail(bad_input,
         "the library refuses " + size_text(in.w, in.h) + " -> " + size_text(out.w, out.h) +
             " for YUV input; it accepts these input -> output sizes:\n" +
             std::string(kYuvSizePairs, std::strlen(kYuvSizePairs) - 1));
}

// ---- statistics --------------------------------------------------------------------

void print_means(const char* label, const uint32_t* m) {
  std::printf("  %-22s R %6.2f  G %6.2f  B %6.2f\n", label, m[0] / 256.0, m[1] / 256.0,
              m[2] / 256.0);
}

void print_stats(ppl_context* c) {
  const uint32_t quality = ppl_quality(c);
  // The centre-weighted and four-point accessors share module-wide buffers: copy at once.
  auto copy = [](const uint32_t* m) { return std::array<uint32_t, 3>{m[0], m[1], m[2]}; };
  const auto c4 = copy(ppl_rgb_means_whole_frame_central4(c));
  const auto c8 = copy(ppl_rgb_means_whole_frame_central8(c));
  const auto c16 = copy(ppl_rgb_means_whole_frame_central16(c));
  const auto p4 = copy(ppl_rgb_means_whole_frame_4pts(c));

  std::printf("statistics of the frame (quality %u), means in levels:\n", quality);
  print_means("whole frame", ppl_rgb_means_whole_frame(c));
  print_means("all windows", ppl_rgb_means_all_sub_windows(c));
  print_means("outside the windows", ppl_rgb_means_outside_all_sub_windows(c));
  print_means("centre-weighted 4", c4.data());
  print_means("centre-weighted 8", c8.data());
  print_means("centre-weighted 16", c16.data());
  print_means("four points", p4.data());
  const std::string qual = "qual (" + std::to_string(ppl_n_qual_2x2_whole_frame(c)) + " 2x2)";
  const std::string qae = "qAE (" + std::to_string(ppl_n_qAE_2x2_whole_frame(c)) + " 2x2)";
  print_means(qual.c_str(), ppl_qual_rgb_means_whole_frame(c));
  print_means(qae.c_str(), ppl_qAE_rgb_means_whole_frame(c));

  uint32_t cols = 0, rows = 0;
  ppl_n_sub_windows(c, &cols, &rows);
  if (quality >= 3) {
    std::printf(
        "  windows: not gathered at quality 3 (centre-weighted and four-point means "
        "are the whole frame's)\n");
  } else {
    const uint32_t* win = ppl_rgb_means_sub_windows(c);
    std::printf("  %u x %u windows, mean levels of R | G | B:\n", cols, rows);
    for (uint32_t y = 0; y < rows; ++y) {
      std::printf("   ");
      for (uint32_t ch = 0; ch < 3; ++ch) {
        for (uint32_t x = 0; x < cols; ++x)
          std::printf(" %3u", (win[(y * cols + x) * 3 + ch] + 128) / 256);
        std::printf(ch < 2 ? "  |" : "\n");
      }
    }
  }

  std::printf("  histograms, 16 bins of 16 levels (0-15 .. 240-255), %% of the samples:\n");
  const uint32_t* hist[3] = {ppl_r_histogram(c), ppl_g_histogram(c), ppl_b_histogram(c)};
  const char* names = "RGB";
  for (int ch = 0; ch < 3; ++ch) {
    uint64_t bins[16] = {}, total = 0, top = 0;
    for (int i = 0; i < 256; ++i) bins[i / 16] += hist[ch][i];
    for (uint64_t b : bins) total += b, top = std::max(top, b);
    std::printf("    %c ", names[ch]);
    for (uint64_t b : bins)
      std::printf(" %3u", total ? static_cast<unsigned>((b * 100 + total / 2) / total) : 0u);
    // A bar per bin, scaled to the fullest one.
    static const char ramp[] = " .:-=+*#%@";
    std::printf("  |");
    for (uint64_t b : bins) std::putchar(top ? ramp[(b * 9 + top - 1) / top] : ' ');
    std::printf("|\n");
  }
}

// ---- one conversion ----------------------------------------------------------------

struct Target {
  Format format;
  Size size;
  std::string raw, png;  // png empty: no preview
};

// Runs a converter on zeroed output and reports its result: writes the frame and its
// preview, or says why not. Returns the exit status of this conversion.
template <class Convert>
int convert_and_write(ppl_context* c, const char* name, const Target& t, bool bayer,
                      Convert convert) {
  OutFile raw(t.raw);
  std::unique_ptr<OutFile> png = t.png.empty() ? nullptr : std::make_unique<OutFile>(t.png);
  Buffer out(frame_bytes(t.format, t.size.w, t.size.h));
  const uint8_t r = convert(out.data());
  if (r == 0 && out.all_zero()) {
    note(std::string(name) +
         " returned 0 and wrote nothing: the library converted nothing (the "
         "converter may not be built yet, or not convert at this scale); " +
         t.raw + " not written");
    return library_zero;
  }
  write_raw(raw, out.data(), out.size());
  if (png)
    write_preview(*png, picture_rgb(t.format, out.data(), t.size.w, t.size.h), t.size.w, t.size.h);
  std::printf("wrote %s (%s %s, %zu bytes)%s%s\n", t.raw.c_str(), format_name(t.format),
              size_text(t.size.w, t.size.h).c_str(), out.size(), png ? " and " : "",
              png ? t.png.c_str() : "");
  if (r == 0) {
    note(std::string(name) +
         " returned 0: the library wrote its substitute frame in place of "
         "a conversion (qualities 4 and 5 give one, as does a processor without the vector "
         "instructions); written as it is");
    return library_zero;
  }
  if (bayer) print_stats(c);
  return ok;
}

// A frame size at --scale (Bayer input is refused 4:1 before it gets here).
Size scaled(Size in, Scale s) {
  if (s == Scale::half) return {in.w / 2, in.h / 2};
  if (s == Scale::quarter) return {in.w / 4, in.h / 4};
  if (s == Scale::twice) return {in.w * 2, in.h * 2};
  return in;
}

int scale_index(Scale s) { return s == Scale::half ? 1 : s == Scale::twice ? 2 : 0; }

// The YUV or RGB24 converter of `table` for from -> to.
template <class Converter, size_t N>
const Converter& converter(const Converter (&table)[N], Format from, Format to, bool interlaced) {
  for (const Converter& c : table)
    if (c.from == from && c.to == to) return c;
  cannot_convert(from, to, interlaced);
}

const BayerConverter& bayer_converter(Format to) {
  for (const BayerConverter& b : kBayer)
    if (b.to == to) return b;
  cannot_convert(Format::bayer_bggr8, to, false);
}

void check_bayer_options(const Options& o) {
  if (o.out_size || o.black_lines)
    fail(bad_input,
         "--out-size and --black-lines are for YUV input; the output size of a "
         "Bayer frame follows --scale");
  if (o.scale == Scale::quarter)
    fail(bad_input, "Bayer input converts at 1:1, 2:1 and 1:2; 4:1 is for YUV input");
}

std::string png_path(const Options& o) {
  if (o.no_png) return {};
  return o.png.empty() ? o.output + ".png" : o.png;
}

// ---- an input file -----------------------------------------------------------------

Size yuv_out_size(const Options& o, Size in) {
  if (o.out_size) {
    if (o.black_lines || o.scale != Scale::full)
      fail(bad_input, "give --out-size, or --scale and --black-lines, not both");
    return *o.out_size;
  }
  Size s = scaled(in, o.scale);
  s.h += static_cast<uint32_t>(o.black_lines.value_or(0));
  return s;
}

int run_file(ppl_context* c, const Options& o) {
  const Format from = o.from.value_or(Format::bayer_bggr8);
  const Format to = o.to.value_or(from == Format::bgr24 ? Format::bgra : Format::yuv420p);
  if (!o.size) fail(bad_input, "give the input frame's size with -s WxH");
  if (o.output.empty()) fail(bad_input, "give the output file with -o FILE");
  const size_t files = o.inputs.size();
  if (files > 3)
    fail(bad_input, "too many input files: give one frame, or the fields EVEN ODD [PREV]");
  const bool interlaced = files > 1;
  if (interlaced && from != Format::yuyv422 && from != Format::uyvy422)
    fail(bad_input, std::string(format_name(from)) + " input is one file; only yuyv422 and " +
                        "uyvy422 come as two or three fields (EVEN ODD [PREV])");
  const Size in = *o.size;
  const std::string frame_what = "a " + size_text(in.w, in.h) + " " + format_name(from) + " frame";

  if (from == Format::bayer_bggr8) {
    check_bayer_options(o);
    const BayerConverter& b = bayer_converter(to);
    check_bayer_size(c, in);
    Buffer src = read_frame(o.inputs[0], frame_bytes(from, in.w, in.h), frame_what);
    const int k = scale_index(o.scale);
    const Target t{to, scaled(in, o.scale), o.output, png_path(o)};
    return convert_and_write(c, b.name[k], t, true, [&](uint8_t* dst) {
      return b.fn[k](c, src.data(), dst, in.w, in.h);
    });
  }

  const Size out = yuv_out_size(o, in);
  const Target t{to, out, o.output, png_path(o)};
  if (!interlaced) {
    const ProgConverter& p = converter(kProg, from, to, false);
    check_yuv_sizes(c, in, out);
    Buffer src = read_frame(o.inputs[0], frame_bytes(from, in.w, in.h), frame_what);
    return convert_and_write(c, p.name, t, false, [&](uint8_t* dst) {
      return p.fn(c, src.data(), dst, in.w, in.h, out.w, out.h);
    });
  }

  const IntlConverter& p = converter(kIntl, from, to, true);
  check_yuv_sizes(c, in, out);
  const uint64_t field = field_bytes(in.w, in.h);
  const std::string field_what = "a field of a " + size_text(in.w, in.h) + " interlaced frame";
  Buffer even = read_frame(o.inputs[0], field, field_what);
  Buffer odd = read_frame(o.inputs[1], field, field_what);
  const bool motion = files == 3 && !o.no_motion;
  // Without motion the previous field is not read; the odd one stands in for the pointer.
  Buffer prev = files == 3 ? read_frame(o.inputs[2], field, field_what) : Buffer(0);
  const uint8_t* prev_data = files == 3 ? prev.data() : odd.data();
  const IntlFn fn = motion ? p.motion : p.still;
  return convert_and_write(c, motion ? p.motion_name : p.still_name, t, false,
                           [&](uint8_t* dst) {
                             return fn(c, prev_data, even.data(), odd.data(), dst, in.w, in.h,
                                       out.w, out.h);
                           });
}

// ---- the embedded test chart -------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  int r, g, b;
};

// The chart's picture at (x, y): colour bars, a grey ramp, fine lines, a star of edges, and
// a band with a dark patch, a bright patch and a slanted square.
Rgb chart_pixel(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  const int lo = 16, hi = 235;
  if (y < h / 4) {
    // 75% colour bars: white, yellow, cyan, green, magenta, red, blue, black.
    static const Rgb bars[8] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};
    return bars[std::min<uint32_t>(x * 8 / w, 7)];
  }
  if (y < h * 3 / 8) {
    const int v = w > 1 ? static_cast<int>(x * 255 / (w - 1)) : 0;
    return {v, v, v};
  }
  if (y < h * 3 / 4) {
    if (x < w / 2) {
      // Four strips of lines: vertical one and two pixels wide, horizontal, diagonal.
      const uint32_t strip = x * 8 / w;
      const bool on = strip == 0   ? x % 2 == 0
                      : strip == 1 ? x % 4 < 2
                      : strip == 2 ? y % 2 == 0
                                   : (x + y) % 4 < 2;
      const int v = on ? hi : lo;
      return {v, v, v};
    }
    // A star of 24 sectors: edges at every angle, finer towards the centre.
    const double cx = w * 0.75, cy = (h * 3 / 8 + h * 3 / 4) / 2.0;
    const double radius = std::min(w / 4.0, (h * 3 / 4 - h * 3 / 8) / 2.0) - 1;
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    if (dx * dx + dy * dy > radius * radius) return {128, 128, 128};
    const double turn = (std::atan2(dy, dx) + kPi) / (2 * kPi);
    const int v = static_cast<int>(turn * 24) % 2 ? hi : lo;
    return {v, v, v};
  }
  // The bottom band: a dark and a bright patch, and a square turned by 10 degrees.
  const uint32_t top = h * 3 / 4, band = h - top, margin = band / 6;
  if (y >= top + margin && y < h - margin) {
    if (x >= w / 16 && x < w * 5 / 16) return {8, 8, 8};
    if (x >= w * 6 / 16 && x < w * 10 / 16) return {250, 250, 250};
  }
  const double cx = w * 13 / 16.0, cy = top + band / 2.0, half = band / 3.0;
  const double a = 10 * kPi / 180, dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
  if (std::fabs(u) < half && std::fabs(v) < half) return {40, 40, 40};
  return {128, 128, 128};
}

// The chart as the picture (RGB rows) and as the mosaic a sensor would give.
void make_chart(uint32_t w, uint32_t h, std::vector<uint8_t>& rgb, std::vector<uint8_t>& mosaic) {
  rgb.resize(size_t{w} * h * 3);
  mosaic.resize(size_t{w} * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const Rgb p = chart_pixel(x, y, w, h);
      const size_t i = size_t{y} * w + x;
      rgb[3 * i] = static_cast<uint8_t>(p.r);
      rgb[3 * i + 1] = static_cast<uint8_t>(p.g);
      rgb[3 * i + 2] = static_cast<uint8_t>(p.b);
      // Even rows B G B G, odd rows G R G R.
      const bool odd_row = y % 2, odd_col = x % 2;
      mosaic[i] = static_cast<uint8_t>(odd_row == odd_col ? (odd_row ? p.r : p.b) : p.g);
    }
}

int run_chart(ppl_context* c, const Options& o) {
  if (o.from && *o.from != Format::bayer_bggr8)
    fail(bad_input, "the embedded chart is a bayer_bggr8 frame; -f needs an input file");
  if (!o.output.empty() || !o.png.empty())
    fail(bad_input, "-o and --png name the output of an input file; the chart's go into -d DIR");
  check_bayer_options(o);
  const Size in = o.size.value_or(Size{640, 480});
  check_bayer_size(c, in);
  std::vector<Format> formats = {Format::yuv420p, Format::bgr24};
  if (o.to) formats = {*o.to};
  for (Format f : formats) bayer_converter(f);
  std::vector<uint32_t> qualities = {0, 1, 2, 3};
  if (o.quality) qualities = {static_cast<uint32_t>(*o.quality)};

  std::error_code ec;
  std::filesystem::create_directories(o.out_dir, ec);
  if (ec) fail(cannot_write, "cannot create the directory '" + o.out_dir + "': " + ec.message());
  const std::string dir = o.out_dir + "/";
  const std::string wxh = std::to_string(in.w) + "x" + std::to_string(in.h);

  std::vector<uint8_t> picture, mosaic;
  make_chart(in.w, in.h, picture, mosaic);
  {
    OutFile raw(dir + "chart-" + wxh + ".bayer_bggr8");
    std::unique_ptr<OutFile> png =
        o.no_png ? nullptr : std::make_unique<OutFile>(dir + "chart-" + wxh + ".png");
    write_raw(raw, mosaic.data(), mosaic.size());
    if (png) write_preview(*png, picture, in.w, in.h);
    std::printf("wrote %s (the chart's mosaic)%s\n", raw.path().c_str(),
                png ? (" and " + png->path() + " (its picture)").c_str() : "");
  }

  const Size out = scaled(in, o.scale);
  const std::string out_wxh = std::to_string(out.w) + "x" + std::to_string(out.h);
  const int k = scale_index(o.scale);
  Buffer src(mosaic.size());
  int status = ok;
  int converted = 0, tried = 0;
  for (uint32_t q : qualities) {
    if (!ppl_set_quality(c, q)) refused("--quality " + std::to_string(q), "0..5");
    std::printf("\nquality %u:\n", q);
    bool stats_shown = false;
    for (Format f : formats) {
      const BayerConverter& b = bayer_converter(f);
      const std::string name =
          dir + "chart-q" + std::to_string(q) + "-" + out_wxh + "." + format_name(f);
      const Target t{f, out, name, o.no_png ? "" : name + ".png"};
      // The converter corrects its source in place: every run starts from the pristine chart.
      std::memcpy(src.data(), mosaic.data(), mosaic.size());
      const int s = convert_and_write(c, b.name[k], t, false, [&](uint8_t* dst) {
        return b.fn[k](c, src.data(), dst, in.w, in.h);
      });
      if (s == ok && !stats_shown) {
        print_stats(c);
        stats_shown = true;
      }
      ++tried;
      converted += s == ok;
      status = std::max(status, s);
    }
  }
  // The chart shows what the library converts: conversions it does not offer are
  // reported above but do not fail the run.
  std::printf("\n%d of %d conversions written to %s\n", converted, tried, o.out_dir.c_str());
  if (status == library_zero && converted > 0) status = ok;
  return status;
}

}  // namespace
}  // namespace tool

int main(int argc, char** argv) {
  using namespace tool;
  try {
    Options o;
    const std::string e = parse_options(argc, argv, o);
    if (!e.empty()) fail(bad_input, e + " (see --help)");
    if (o.help) {
      std::fputs(usage().c_str(), stdout);
      return ok;
    }
    Context ctx;
    apply_controls(ctx.get(), o);
    const int status = o.inputs.empty() ? run_chart(ctx.get(), o) : run_file(ctx.get(), o);
    if (std::fflush(stdout) != 0) return cannot_write;
    return status;
  } catch (const Failure& f) {
    std::fflush(stdout);
    note(f.message);
    return f.status;
  }
}
