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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "conversions.h"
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

// The message of a failed call on a file: the file and the system's reason.
std::string file_error(const char* verb, const std::string& path, int error) {
  return std::string("cannot ") + verb + " '" + path + "': " + std::strerror(error);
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

// A file descriptor, closed when it goes.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now; returns 0, or the error of the close.
  int close() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// Reads up to n bytes; returns the count, or -1 with errno set.
ssize_t read_fully(int fd, uint8_t* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

// Reads the first `bytes` bytes of a file into a frame buffer.
Buffer read_frame(const std::string& path, uint64_t bytes, const std::string& what) {
  Fd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.get() < 0) fail(bad_input, file_error("read", path, errno));
  Buffer b(bytes);
  const ssize_t got = read_fully(f.get(), b.data(), b.size());
  uint8_t next = 0;
  const ssize_t more = got == static_cast<ssize_t>(b.size()) ? read_fully(f.get(), &next, 1) : 0;
  if (got < 0 || more < 0) fail(bad_input, file_error("read", path, errno));
  if (static_cast<size_t>(got) < b.size())
    fail(bad_input, "'" + path + "' holds " + std::to_string(got) + " bytes; " + what +
                        " needs " + std::to_string(bytes));
  if (more)
    note("'" + path + "' holds more than " + what + " (" + std::to_string(bytes) +
         " bytes): converting its first one");
  return b;
}

mode_t process_umask() {
  const mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// An output file, opened before the conversion so that an unwritable path fails early.
// It is written into a temporary file beside it and renamed into place by commit(), so
// that a failure leaves no partial file behind and keeps the file it would replace. A
// path that is no regular file (/dev/null, a pipe) is written in place.
class OutFile {
 public:
  explicit OutFile(std::string path) : path_(std::move(path)), fd_(-1) {
    struct stat st;
    const bool exists = ::stat(path_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) fail(cannot_write, file_error("write", path_, EISDIR));
    if (exists && !S_ISREG(st.st_mode)) {
      fd_.reset(::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
      if (fd_.get() < 0) fail(cannot_write, file_error("write", path_, errno));
      return;
    }
    // The rename replaces a symbolic link itself: write beside the file it names.
    std::error_code ec;
    const std::filesystem::path target =
        exists ? std::filesystem::canonical(path_, ec) : std::filesystem::path(path_);
    target_ = ec ? path_ : target.string();
    const std::filesystem::path t(target_);
    temp_ = (t.parent_path() / ("." + t.filename().string() + ".XXXXXX")).string();
    fd_.reset(::mkstemp(temp_.data()));
    if (fd_.get() < 0) {
      const int e = errno;
      temp_.clear();
      fail(cannot_write, file_error("write", path_, e));
    }
    const mode_t mode = exists ? st.st_mode & 07777 : 0666 & ~process_umask();
    if (::fchmod(fd_.get(), mode) != 0) fail(cannot_write, file_error("write", path_, errno));
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  const std::string& path() const { return path_; }

  // Writes the whole file and closes it.
  void write(const uint8_t* data, size_t n) {
    for (size_t done = 0; done < n;) {
      const ssize_t r = ::write(fd_.get(), data + done, n - done);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) fail(cannot_write, file_error("write", path_, errno));
      done += static_cast<size_t>(r);
    }
    if (const int e = fd_.close()) fail(cannot_write, file_error("write", path_, e));
  }
  // Puts the written file in place of the path.
  void commit() {
    if (temp_.empty()) return;
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
      fail(cannot_write, file_error("write", path_, errno));
    temp_.clear();
  }

 private:
  std::string path_, target_, temp_;  // temp_ empty: written in place, or committed
  Fd fd_;
};

// Writes a raw frame and its preview, and puts both in place only when both are whole.
void write_outputs(OutFile& raw, const uint8_t* data, size_t bytes, OutFile* png,
                   const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h) {
  raw.write(data, bytes);
  if (png) {
    std::vector<uint8_t> encoded;
    const std::string e = encode_png(rgb, w, h, encoded);
    if (!e.empty()) fail(cannot_write, "cannot write '" + png->path() + "': " + e);
    png->write(encoded.data(), encoded.size());
  }
  raw.commit();
  if (png) png->commit();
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

std::string describe(const Conversion& c) {
  return kind_name(c.kind) + format_name(c.from) + " -> " + format_name(c.to) +
         (c.kind == Kind::fields_still ? " without the motion test" : "");
}

[[noreturn]] void cannot_convert(Kind kind, Format from, Format to) {
  fail(bad_input, "cannot convert " + kind_name(kind) + format_name(from) + " to " +
                      format_name(to) +
                      (kind == Kind::fields_still ? " without the motion test" : "") +
                      " (--help lists the conversions)");
}

const Conversion& conversion(Kind kind, Format from, Format to) {
  const Conversion* c = find_conversion(kind, from, to);
  if (!c) cannot_convert(kind, from, to);
  return *c;
}

void check_scale(const Conversion& c, Scale s, const std::string& sizes) {
  if (!c.converts_at(s))
    fail(bad_input, describe(c) + " converts at " + scale_names(c) + " only" + sizes +
                        " (--help lists the conversions)");
}

// Refuses the options that would have no effect on conversion c at these qualities: a
// control that is silently ignored would make its user believe it acted.
void check_options(const Options& o, const Conversion& c, const std::vector<uint32_t>& qualities) {
  auto refuse = [&](const std::string& option, const std::string& why) {
    fail(bad_input, option + " has no effect on " + describe(c) + ": " + why);
  };
  const char* mirror = o.hflip ? "--hflip" : o.vflip ? "--vflip" : nullptr;
  // The controls of the Bayer pipeline; the substitute frame skips them and the mirrors.
  const std::pair<bool, const char*> controls[] = {
      {o.gain.has_value(), "--gain"},
      {o.offset.has_value(), "--offset"},
      {o.gamma.has_value(), "--gamma"},
      {o.saturation.has_value(), "--saturation"},
      {o.hue.has_value(), "--hue"},
      {o.contrast.has_value(), "--contrast"},
      {o.edge_threshold.has_value(), "--edge-threshold"},
      {o.edge_factor.has_value(), "--edge-factor"},
  };
  const char* control = nullptr;
  for (const auto& [given, name] : controls)
    if (given && !control) control = name;

  if (c.kind != Kind::bayer) {
    if (o.quality) refuse("--quality", "it acts on Bayer input");
    if (control) refuse(control, "it acts on Bayer input");
  } else {
    if (o.out_size) refuse("--out-size", "the output size of a Bayer frame follows --scale");
    if (o.black_lines) refuse("--black-lines", "the output size of a Bayer frame follows --scale");
    const bool demosaics =
        std::any_of(qualities.begin(), qualities.end(), [](uint32_t q) { return q <= 3; });
    if (!demosaics && (control || mirror))
      refuse(control ? control : mirror, "quality " + std::to_string(qualities[0]) +
                                             " gives the library's substitute frame of raw samples");
    const bool q0 = std::find(qualities.begin(), qualities.end(), 0u) != qualities.end();
    if (!q0 && (o.edge_threshold || o.edge_factor))
      refuse(o.edge_threshold ? "--edge-threshold" : "--edge-factor",
             "edge enhancement runs at quality 0 only (-q 0)");
  }
  if (mirror && !c.mirrors)
    refuse(mirror, "the library does not mirror it (--help marks the conversions that mirror)");
  if (o.motion_threshold && c.kind != Kind::fields)
    refuse("--motion-threshold", c.kind == Kind::fields_still
                                     ? "it sets the motion test, which takes PREV and no --no-motion"
                                     : "it acts on interlaced fields with the motion test");
  if (o.no_motion && c.kind != Kind::fields_still)
    refuse("--no-motion", "it acts on interlaced fields");
}

void check_bayer_size(ppl_context* c, Size s) {
  if (!ppl_new_frame_size(c, s.w, s.h))
    fail(bad_input, "the library refuses a " + size_text(s) + " Bayer frame (it takes " +
                        kBayerSizes + ")");
}

// The scale of a YUV size pair: the table's, which the library confirms.
Scale yuv_scale(ppl_context* c, Size in, Size out) {
  for (const SizePair& p : kYuvSizePairs)
    if (p.takes(in, out)) {
      if (!ppl_new_frame_sizes(c, in.w, in.h, out.w, out.h))
        fail(bad_input, "the library refuses " + size_text(in) + " -> " + size_text(out));
      return p.scale;
    }
  std::string sizes = conversions_help();
  sizes.erase(0, sizes.find("  YUV, "));
  fail(bad_input, "no conversion takes " + size_text(in) + " -> " + size_text(out) +
                      " for YUV input; the sizes are:\n" + sizes.substr(0, sizes.size() - 1));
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

// A library converter with its context, sizes and input.
struct Call {
  const Converter& conv;
  ppl_context* c;
  Size in, out;
  Frames frames;

  uint8_t operator()(uint8_t* dst) const { return conv.convert(c, frames, in, out, dst); }
};

// What a conversion left: a converted frame, the library's substitute frame in its place,
// or nothing. Each is written, or not, and reported in one message.
enum class Outcome { converted, substitute, nothing };

int status_of(Outcome o) { return o == Outcome::converted ? ok : library_zero; }

// Runs a converter on zeroed output and reports its result: writes the frame and its
// preview, or says why not.
Outcome convert_and_write(const Call& call, const Target& t, bool stats) {
  OutFile raw(t.raw);
  std::unique_ptr<OutFile> png = t.png.empty() ? nullptr : std::make_unique<OutFile>(t.png);
  Buffer out(frame_bytes(t.format, t.size.w, t.size.h));
  const uint8_t r = call(out.data());
  const std::string name = call.conv.name;
  if (r == 0 && out.all_zero()) {
    note(name + " returned 0 and wrote nothing: the library converted nothing; " + t.raw +
         " not written");
    return Outcome::nothing;
  }
  const std::vector<uint8_t> rgb =
      png ? picture_rgb(t.format, out.data(), t.size.w, t.size.h) : std::vector<uint8_t>();
  write_outputs(raw, out.data(), out.size(), png.get(), rgb, t.size.w, t.size.h);
  const std::string what = t.raw + " (" + format_name(t.format) + " " + size_text(t.size) +
                           ", " + std::to_string(out.size()) + " bytes)" +
                           (png ? " and " + t.png : "");
  if (r == 0) {
    note(name + " returned 0: wrote " + what +
         ", the library's substitute frame in place of a conversion (qualities 4 and 5 give "
         "one, as does a processor without the vector instructions)");
    return Outcome::substitute;
  }
  std::printf("wrote %s\n", what.c_str());
  if (stats) print_stats(call.c);
  return Outcome::converted;
}

// ---- an input file -----------------------------------------------------------------

Size yuv_out_size(const Options& o, Size in) {
  if (o.out_size) {
    if (o.black_lines || o.scale)
      fail(bad_input, "give --out-size, or --scale and --black-lines, not both");
    return *o.out_size;
  }
  Size s = scaled(in, o.scale.value_or(Scale::full));
  s.h += static_cast<uint32_t>(o.black_lines.value_or(0));
  return s;
}

// The input formats of a kind of conversion.
std::vector<Format> inputs_of(Kind kind) {
  std::vector<Format> from;
  for (const Conversion& c : kConversions)
    if (c.kind == kind) from.push_back(c.from);
  return from;
}

int run_file(ppl_context* c, const Options& o) {
  const Format from = o.from.value_or(Format::bayer_bggr8);
  const Format to = o.to.value_or(default_output(from));
  if (!o.size) fail(bad_input, "give the input frame's size with -s WxH");
  if (o.output.empty()) fail(bad_input, "give the output file with -o FILE");
  if (o.out_dir) fail(bad_input, "-d has no effect on an input file: -o and --png name its output");
  if (o.no_png && !o.png.empty()) fail(bad_input, "--png has no effect with --no-png");
  if (!o.png.empty() && o.png == o.output) fail(bad_input, "-o and --png name the same file");
  const size_t files = o.inputs.size();
  if (files > 3)
    fail(bad_input, "too many input files: give one frame, or the fields EVEN ODD [PREV]");
  const Kind kind = from == Format::bayer_bggr8 ? Kind::bayer
                    : files == 1                ? Kind::progressive
                    : files == 3 && !o.no_motion ? Kind::fields
                                                 : Kind::fields_still;
  const std::vector<Format> woven = inputs_of(Kind::fields);
  if (files > 1 && std::find(woven.begin(), woven.end(), from) == woven.end())
    fail(bad_input, std::string(format_name(from)) + " input is one file; interlaced fields " +
                        "EVEN ODD [PREV] come as " + names_of(woven));
  const Conversion& conv = conversion(kind, from, to);
  const Size in = *o.size;
  const std::string frame_what = "a " + size_text(in) + " " + format_name(from) + " frame";

  check_options(o, conv, {o.quality ? static_cast<uint32_t>(*o.quality) : ppl_quality(c)});
  apply_controls(c, o);
  const Target t0{to, {}, o.output, o.no_png ? "" : o.png.empty() ? o.output + ".png" : o.png};

  if (kind == Kind::bayer) {
    const Scale scale = o.scale.value_or(Scale::full);
    check_scale(conv, scale, "");
    check_bayer_size(c, in);
    Buffer src = read_frame(o.inputs[0], frame_bytes(from, in.w, in.h), frame_what);
    Target t = t0;
    t.size = scaled(in, scale);
    const Converter& fn = conv.at[static_cast<int>(scale)];
    return status_of(convert_and_write({fn, c, in, t.size, {src.data()}}, t, true));
  }

  Target t = t0;
  t.size = yuv_out_size(o, in);
  const Scale scale = yuv_scale(c, in, t.size);
  check_scale(conv, scale,
              "; " + size_text(in) + " -> " + size_text(t.size) + " is " + scale_name(scale));
  const Converter& fn = conv.at[static_cast<int>(scale)];
  if (kind == Kind::progressive) {
    Buffer src = read_frame(o.inputs[0], frame_bytes(from, in.w, in.h), frame_what);
    return status_of(convert_and_write({fn, c, in, t.size, {src.data()}}, t, false));
  }

  const uint64_t field = field_bytes(in.w, in.h);
  const std::string field_what = "a field of a " + size_text(in) + " interlaced frame";
  Buffer even = read_frame(o.inputs[0], field, field_what);
  Buffer odd = read_frame(o.inputs[1], field, field_what);
  // Without the motion test the previous field is not read: the odd one stands in for
  // the pointer.
  Buffer prev = kind == Kind::fields ? read_frame(o.inputs[2], field, field_what) : Buffer(0);
  const uint8_t* prev_data = kind == Kind::fields ? prev.data() : odd.data();
  return status_of(convert_and_write(
      {fn, c, in, t.size, {nullptr, prev_data, even.data(), odd.data()}}, t, false));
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
  // Every Bayer conversion the library offers, at each of its scales, unless -t and
  // --scale narrow them.
  std::vector<const Conversion*> convs;
  for (const Conversion& conv : kConversions)
    if (conv.kind == Kind::bayer && (!o.to || conv.to == *o.to)) convs.push_back(&conv);
  if (convs.empty()) cannot_convert(Kind::bayer, Format::bayer_bggr8, *o.to);
  std::vector<uint32_t> qualities = {0, 1, 2, 3};
  if (o.quality) qualities = {static_cast<uint32_t>(*o.quality)};
  for (const Conversion* conv : convs) {
    if (o.scale) check_scale(*conv, *o.scale, "");
    check_options(o, *conv, qualities);
  }
  apply_controls(c, o);
  const Size in = o.size.value_or(Size{640, 480});
  check_bayer_size(c, in);

  const std::string out_dir = o.out_dir.value_or("orvelin-out");
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  if (ec) fail(cannot_write, "cannot create the directory '" + out_dir + "': " + ec.message());
  const std::string dir = out_dir + "/";
  auto wxh = [](Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); };

  std::vector<uint8_t> picture, mosaic;
  make_chart(in.w, in.h, picture, mosaic);
  {
    OutFile raw(dir + "chart-" + wxh(in) + ".bayer_bggr8");
    std::unique_ptr<OutFile> png =
        o.no_png ? nullptr : std::make_unique<OutFile>(dir + "chart-" + wxh(in) + ".png");
    write_outputs(raw, mosaic.data(), mosaic.size(), png.get(), picture, in.w, in.h);
    std::printf("wrote %s (the chart's mosaic)%s\n", raw.path().c_str(),
                png ? (" and " + png->path() + " (its picture)").c_str() : "");
  }

  Buffer src(mosaic.size());
  int status = ok;
  int converted = 0, substitutes = 0, tried = 0;
  for (uint32_t q : qualities) {
    if (!ppl_set_quality(c, q)) refused("--quality " + std::to_string(q), "0..5");
    std::printf("\nquality %u:\n", q);
    bool stats_shown = false;  // the statistics are the same at every scale and output
    for (Scale scale : kAllScales) {
      if (o.scale && scale != *o.scale) continue;
      const Size out = scaled(in, scale);
      for (const Conversion* conv : convs) {
        if (!conv->converts_at(scale)) continue;
        const std::string name =
            dir + "chart-q" + std::to_string(q) + "-" + wxh(out) + "." + format_name(conv->to);
        const Target t{conv->to, out, name, o.no_png ? "" : name + ".png"};
        // The converter corrects its source in place: every run starts from the pristine
        // chart.
        std::memcpy(src.data(), mosaic.data(), mosaic.size());
        const Call call{conv->at[static_cast<int>(scale)], c, in, out, {src.data()}};
        const Outcome r = convert_and_write(call, t, !stats_shown);
        stats_shown = stats_shown || r == Outcome::converted;
        ++tried;
        converted += r == Outcome::converted;
        substitutes += r == Outcome::substitute;
        status = std::max(status, status_of(r));
      }
    }
  }
  std::printf("\n%d of %d conversions written to %s", converted, tried, out_dir.c_str());
  if (substitutes) std::printf(", %d substitute frames in place of the others", substitutes);
  std::printf("\n");
  return status;
}

// Flushes the standard output: what it printed is part of the result.
int finish(int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "orvelin-convert: cannot write the standard output: %s\n",
                 std::strerror(errno));
    return cannot_write;
  }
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
      return finish(ok);
    }
    Context ctx;
    return finish(o.inputs.empty() ? run_chart(ctx.get(), o) : run_file(ctx.get(), o));
  } catch (const Failure& f) {
    std::fflush(stdout);
    note(f.message);
    return f.status;
  }
}
