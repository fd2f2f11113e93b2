// orvelin-convert run as a user runs it: its output bytes against the library called
// directly, its previews, its test chart, and a clear message with a non-zero exit for
// every kind of bad input.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "conversions.h"
#include "formats.h"
#include "orvelin/orvelin.h"
#include "preview.h"

namespace fs = std::filesystem;
using tool::Format;

namespace {

// What one run left behind: its exit status, or -1 when the shell did not exit normally, and the
// text of its two output streams.
struct ToolRun {
  int status;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a missing output shows up as a
// mismatch in size or content, not as an error of its own.
std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The stream closes when the function returns, so the bytes are in the file before a later
// run_tool starts the tool.
void spill(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Frames of repeatable noise: every conversion sees varied samples.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  // The same n and seed give the same bytes on every run, and each input file gets its own seed,
  // so a tool that mixed up its fields would produce different output. Only the top 8 bits of the
  // state are used, since the low bits of such a generator repeat after short cycles.
  uint32_t s = seed * 2654435761u + 1;
  for (uint8_t& b : v) {
    s = s * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(s >> 24);
  }
  return v;
}

// A directory of its own for each test (CTest runs them in parallel), kept when it failed.
struct TestDir {
  // The name joins suite and test name, and for a parameterised test both contain a slash, which
  // would make nested directories; hence the replacement. What an earlier failed run left is
  // removed first, because some tests compare the whole directory listing.
  TestDir() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    path = fs::path(testing::TempDir()) / ("orvelin-convert-" + name);
    fs::remove_all(path);
    fs::create_directories(path);
  }
  // HasFailure looks at the running test, so the object must live inside the test body. It is
  // declared before the checks there, and so is destroyed after them, also when an ASSERT returns
  // early.
  ~TestDir() {
    if (!testing::Test::HasFailure()) fs::remove_all(path);
  }
  fs::path path;
};

// The shell changes into dir first, so the file names in args and the two redirections are
// relative to it. args is left unquoted for the shell to split into words. When stdout_to names
// something else, such as /dev/full, no stdout.txt is created and `out` comes back empty.
ToolRun run_tool(const fs::path& dir, const std::string& args,
                 const std::string& stdout_to = "stdout.txt") {
  const std::string cmd = "cd '" + dir.string() + "' && '" ORVELIN_CONVERT "' " + args + " > " +
                          stdout_to + " 2> stderr.txt";
  const int rc = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code: an exit with 3 has to be unpacked by
  // WEXITSTATUS before it compares equal to 3.
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(dir / "stdout.txt"),
          slurp(dir / "stderr.txt")};
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A 16-byte aligned copy of a frame, as the tool gives the library.
struct Aligned {
  // The delegated constructor allocates and zeroes the buffer; the copy then covers the first
  // v.size() bytes and leaves the spare ones at zero.
  explicit Aligned(const std::vector<uint8_t>& v) : Aligned(v.size()) {
    std::memcpy(data.get(), v.data(), v.size());
  }
  // aligned_alloc wants a size that is a multiple of the alignment. The expression rounds n up to
  // 16 and adds 16 more: n = 10 gives 41 / 16 * 16 = 32, and n = 2304 gives 2320. The zero fill
  // matters to the tests, which take a buffer still all zero after a call as one the library did
  // not write.
  explicit Aligned(size_t n)
      : size(n), data(static_cast<uint8_t*>(std::aligned_alloc(16, (n + 31) / 16 * 16))) {
    std::memset(data.get(), 0, (n + 31) / 16 * 16);
  }
  // Only the first `size` bytes: the spare tail is no part of the frame and must not enter a
  // comparison with the tool's file.
  std::vector<uint8_t> bytes() const { return {data.get(), data.get() + size}; }
  size_t size;
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // Memory from aligned_alloc goes back through std::free, not delete. The unique_ptr also makes
  // Aligned movable but not copyable, so a vector of them can grow without the buffers moving.
  std::unique_ptr<uint8_t, Free> data;
};

// A decoded picture as tightly packed RGB rows, top line first. Width and height of 0 mean that
// the file could not be read.
struct Png {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
};

// w and h are filled in only after the pixels have been decoded, so a missing, truncated or
// corrupt file fails the callers' checks of the size.
Png read_png(const fs::path& p) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Png out;
  if (!png_image_begin_read_from_file(&image, p.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE is computed from image.format, so the format has to be chosen before this line;
  // otherwise the buffer would be sized for the layout found in the file.
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  out.w = image.width;
  out.h = image.height;
  return out;
}

// Rebuilds the line the tool prints, for a search in its output; label width, spacing and decimals
// must match the tool's own text exactly. The means carry 8 fraction bits: 32640 prints as 127.50.
std::string means_line(const char* label, const uint32_t* m) {
  char line[128];
  std::snprintf(line, sizeof line, "  %-22s R %6.2f  G %6.2f  B %6.2f\n", label, m[0] / 256.0,
                m[1] / 256.0, m[2] / 256.0);
  return line;
}

// ---- the tool against the library -------------------------------------------------------

using Inputs = std::vector<Aligned>;

// One case told twice: `args` for the tool and `direct` for the library. Each option in args that
// changes the pixels needs its setter in direct, or the two outputs differ for a reason that is no
// fault of the tool.
struct Conversion {
  const char* name;
  std::string args;                 // the tool's options, without its files
  // The order is that of the files on the command line. The sizes also set how many files are
  // made, so three entries mean a PREV field is given.
  std::vector<size_t> input_bytes;  // one frame, or the fields EVEN ODD [PREV]
  Format to;
  // Written out by hand, not worked out from args, so that they also check the size the tool
  // chooses. They size the expected buffer, and the preview must have them too.
  uint32_t out_w, out_h;
  bool bayer;
  // The same conversion, called directly on a fresh context.
  std::function<uint8_t(ppl_context*, Inputs&, uint8_t*)> direct;
};

constexpr size_t kBayer = 96 * 24;
// Two bytes for each pixel: 320 * 240 * 2 = 153600.
constexpr size_t kYuyv320 = 320 * 240 * 2;
// A field holds every second line at two bytes a pixel, so its byte count equals the frame's pixel
// count: 320 * 120 * 2 = 76800 = 320 * 240.
constexpr size_t kField320 = 320 * 240, kField640 = 640 * 480, kField704 = 704 * 480;

// The names become test names, so they may hold only letters, digits and underscores. Cases
// without -t also pin yuv420p as the tool's default output, and those without -q expect the tool
// to behave like a context whose quality was never set.
const Conversion kCases[] = {
    {"bayer_yuv420p_q0", "-s 96x24 -t yuv420p -q 0 --gain 300,256,280 --offset 2,-3,0",
     {kBayer}, Format::yuv420p, 96, 24, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 0);
       ppl_set_rgb_gain(c, 300, 256, 280);
       ppl_set_rgb_delta(c, 2, -3, 0);
       return BaylorToI420MMX(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_half_vflip", "-s 96x24 --scale 2:1 --vflip",
     {kBayer}, Format::yuv420p, 48, 12, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_v_mirror(c, 1);
       return BaylorToI420MMX_deci_2_1(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_double_colour",
     "-s 96x24 -t yuv420p --scale 1:2 -q 1 --hflip --gamma 4 --saturation 300 --hue 15",
     {kBayer}, Format::yuv420p, 192, 48, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 1);
       ppl_set_h_mirror(c, 1);
       ppl_set_gamma(c, 4);
       ppl_set_sat_hue(c, 300, 15);
       return BaylorToI420MMX_intp_1_2(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_8_pixel_path", "-s 96x24 -q 2 --8-pixel-path --contrast 20",
     {kBayer}, Format::yuv420p, 96, 24, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 2);
       ppl_set_P3_only(c, 1);
       ppl_set_contrast_c(c, 20, nullptr, nullptr);
       return BaylorToI420MMX(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_edges", "-s 96x24 -q 0 --edge-threshold 40 --edge-factor 64",
     {kBayer}, Format::yuv420p, 96, 24, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 0);
       ppl_set_edge_threshold(c, 40);
       ppl_set_nf88_edge_enhance_factor(c, 64);
       return BaylorToI420MMX(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_substitute_q4", "-s 96x24 -q 4",
     {kBayer}, Format::yuv420p, 96, 24, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       // The library answers this quality with result 0 and still fills the frame. The test body
       // then expects exit status 3 together with a complete output file.
       ppl_set_quality(c, 4);
       return BaylorToI420MMX(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_substitute_q5_double", "-s 96x24 -q 5 --scale 1:2",
     {kBayer}, Format::yuv420p, 192, 48, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 5);
       return BaylorToI420MMX_intp_1_2(c, in[0].data.get(), out, 96, 24);
     }},
    {"yuyv422_yuv420p_hflip", "-f yuyv422 -s 320x240 --hflip",
     {kYuyv320}, Format::yuv420p, 320, 240, false,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_h_mirror(c, 1);
       return YUYVToI420MMX(c, in[0].data.get(), out, 320, 240, 320, 240);
     }},
    {"uyvy422_bgr24", "-f uyvy422 -t bgr24 -s 320x240",
     {kYuyv320}, Format::bgr24, 320, 240, false,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       return UYVYToRGB24MMX(c, in[0].data.get(), out, 320, 240, 320, 240);
     }},
    {"yuyvyyyy_yuv420p", "-f yuyvyyyy -s 320x240",
     {320 * 240 * 3 / 2}, Format::yuv420p, 320, 240, false,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       return YUYVYYYYToI420MMX(c, in[0].data.get(), out, 320, 240, 320, 240);
     }},
    {"interlaced_yuyv422_motion", "-f yuyv422 -s 320x240 --motion-threshold 30",
     {kField320, kField320, kField320}, Format::yuv420p, 320, 240, false,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       // The files come as EVEN ODD PREV, but the library takes the previous field first: in[2],
       // then in[0] and in[1].
       ppl_set_intl_3T_threshold(c, 30);
       return IntlYUYVToI420MMX(c, in[2].data.get(), in[0].data.get(), in[1].data.get(), out,
                                320, 240, 320, 240);
     }},
    {"interlaced_uyvy422_black_lines", "-f uyvy422 -t uyvy422 -s 704x480 --black-lines 7",
     {kField704, kField704}, Format::uyvy422, 704, 487, false,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       // With no PREV file the odd field also stands in the previous field's place. The output
       // height is 480 + 7 = 487, the added lines being the black ones.
       return IntlUYVYToUYVYMMX_no_motion(c, in[1].data.get(), in[0].data.get(),
                                          in[1].data.get(), out, 704, 480, 704, 487);
     }},
    {"interlaced_no_motion_ignores_prev", "-f yuyv422 -t bgr24 -s 640x480 --scale 4:1 --no-motion",
     {kField640, kField640, 10}, Format::bgr24, 160, 120, false,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       // The PREV file here has 10 bytes, far less than a field. The run can succeed only if
       // --no-motion keeps the tool from demanding a whole field there, and the direct call does
       // not use in[2] either.
       return IntlYUYVToRGB24MMX_no_motion(c, in[1].data.get(), in[0].data.get(),
                                           in[1].data.get(), out, 640, 480, 160, 120);
     }},
};

// GoogleTest finds this by argument lookup and prints the name; without it a failure would show
// the parameter as raw bytes.
void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

class ToolMatchesLibrary : public testing::TestWithParam<Conversion> {};

// Runs the tool and the library on the same noise and compares exit status, messages, frame bytes,
// preview and printed means. The library's answer decides which of three outcomes is due: a
// conversion, a substitute frame (result 0 but bytes written), or nothing at all.
TEST_P(ToolMatchesLibrary, OutputBytesPreviewAndStatistics) {
  const Conversion& cv = GetParam();
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  std::string files;
  std::vector<std::vector<uint8_t>> inputs;
  for (size_t i = 0; i < cv.input_bytes.size(); ++i) {
    inputs.push_back(noise(cv.input_bytes[i], static_cast<uint32_t>(i + 1)));
    spill(dir / ("in" + std::to_string(i) + ".raw"), inputs.back());
    // The names are collected in index order, which is the order EVEN ODD PREV that the tool gives
    // meaning to.
    files += " in" + std::to_string(i) + ".raw";
  }
  const ToolRun run = run_tool(dir, cv.args + " -o out.raw" + files);

  Inputs in;
  for (const auto& v : inputs) in.emplace_back(v);
  Aligned expected(tool::frame_bytes(cv.to, cv.out_w, cv.out_h));
  ppl_context* c = ppl_init();
  ASSERT_NE(c, nullptr);
  const uint8_t result = cv.direct(c, in, expected.data.get());
  // The means belong to the context, so they are turned into text after the conversion has filled
  // them and before ppl_free.
  const std::string whole = means_line("whole frame", ppl_rgb_means_whole_frame(c));
  ppl_free(c);
  const std::vector<uint8_t> want = expected.bytes();
  // Works because the buffer started as zeros and was written by this one call: a single non-zero
  // byte proves that the library produced something.
  const bool written = std::any_of(want.begin(), want.end(), [](uint8_t b) { return b != 0; });

  SCOPED_TRACE(run.err);
  // Result 0 with an untouched buffer means there is no frame to show, so the tool must leave
  // neither the output nor its preview. The checks below would need files that do not exist, hence
  // the return.
  if (result == 0 && !written) {
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(contains(run.err, "returned 0 and wrote nothing"));
    EXPECT_FALSE(fs::exists(dir / "out.raw"));
    EXPECT_FALSE(fs::exists(dir / "out.raw.png"));
    return;
  }
  EXPECT_EQ(run.status, result ? 0 : 3);
  // One message says what was written: a conversion on the standard output, a substitute
  // frame as the library's result 0 on the error output.
  EXPECT_EQ(contains(run.out, "wrote out.raw"), result != 0) << run.out;
  EXPECT_EQ(contains(run.err, "returned 0: wrote out.raw"), result == 0);
  const std::string got = slurp(dir / "out.raw");
  // Fatal, because std::equal below takes its length from `want` alone and would read past the end
  // of a shorter `got`.
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin(),
                         [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));

  const Png png = read_png(dir / "out.raw.png");
  EXPECT_EQ(png.w, cv.out_w);
  EXPECT_EQ(png.h, cv.out_h);
  // The height check keeps the loop away from png.rgb when the preview could not be read, since
  // the vector is then empty.
  if (cv.to == Format::bgr24 && png.h == cv.out_h) {
    // RGB rows are bottom-up: the preview's top line is the file's last row.
    const uint8_t* last = want.data() + size_t{cv.out_h - 1} * cv.out_w * 3;
    // Red is the third byte of a BGR pixel and the first of an RGB one, hence last[3 * x + 2]
    // against png.rgb[3 * x].
    for (uint32_t x = 0; x < cv.out_w; ++x)
      ASSERT_EQ(png.rgb[3 * x], last[3 * x + 2]) << "pixel " << x;
  }
  // The means are looked for only after a successful Bayer conversion; YUV input and substitute
  // frames are not held to that line.
  if (cv.bayer && result) {
    EXPECT_TRUE(contains(run.out, whole)) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Conversions, ToolMatchesLibrary, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Conversion>& i) { return i.param.name; });

// ---- the tool's table against the library ----------------------------------------------

// A size pair of each scale for YUV input, and the Bayer frame the tests convert.
struct Sizes {
  tool::Size in, out;
};

// Bayer sizes are worked out from one fixed frame, so half scale gives 96x24 -> 48x12. YUV sizes
// cannot be worked out, since the library takes listed pairs only; the first pair of that scale is
// used, and a scale with no pair gives zero sizes.
Sizes sizes_at(const tool::Conversion& cv, tool::Scale s) {
  if (cv.kind == tool::Kind::bayer) return {{96, 24}, tool::scaled({96, 24}, s)};
  for (const tool::SizePair& p : tool::kYuvSizePairs)
    if (p.scale == s) return {p.in, {p.out_w, p.out_h}};
  return {};
}

// One call of a library converter on noise; the output, or nothing when the result was 0.
std::vector<uint8_t> convert_noise(const tool::Converter& fn, Sizes z, int mirror) {
  // Room for any input format: the converters read what their size pair needs.
  const size_t n = size_t{4} * z.in.w * z.in.h;
  // Four bytes a pixel also hold bgra, the largest output format. The output starts as zeros,
  // which lets the caller tell a written frame from an untouched one.
  Aligned a(n), b(n), c(n), out(size_t{4} * z.out.w * z.out.h);
  uint32_t seed = 1;
  for (Aligned* f : {&a, &b, &c}) {
    const std::vector<uint8_t> v = noise(n, seed++);
    std::memcpy(f->data.get(), v.data(), n);
  }
  ppl_context* ctx = ppl_init();
  // mirror is 0 for none, 1 for horizontal and 2 for vertical. The noise is the same in each call,
  // so two results for one converter and size can differ only through the mirror setting.
  if (mirror == 1) ppl_set_h_mirror(ctx, 1);
  if (mirror == 2) ppl_set_v_mirror(ctx, 1);
  // The four pointers are source frame, previous field, even field and odd field. Bayer and
  // progressive input comes from `a`; the fields are b and c, with `a` as the previous one, so the
  // three fields differ and a motion test has something to find.
  const uint8_t r = fn.convert(ctx, {a.data.get(), a.data.get(), b.data.get(), c.data.get()},
                               z.in, z.out, out.data.get());
  ppl_free(ctx);
  return r ? out.bytes() : std::vector<uint8_t>();
}

// Every converter the library exports, as the kind of conversion it would be a row of.
struct Exported {
  // The kind selects the sizes to try and narrows the search for a row in the tool's table. A
  // function and its _no_motion form are therefore two entries, of kinds fields and fields_still.
  tool::Kind kind;
  tool::Converter fn;
  tool::Format to;  // for its sizes only
};

// One Bayer converter and its two scaled forms. #fn makes the name as text and ## joins the suffix
// to the function, so the name that is compared and the function that is called cannot drift
// apart.
#define BAYER3(to, fn)                                                         \
  {tool::Kind::bayer, {#fn, fn}, Format::to},                                 \
      {tool::Kind::bayer, {#fn "_deci_2_1", fn##_deci_2_1}, Format::to},      \
  {                                                                            \
    tool::Kind::bayer, {#fn "_intp_1_2", fn##_intp_1_2}, Format::to            \
  }
// The nullptr skips the Bayer slot of Converter: after the name come the pointers for Bayer,
// progressive and field input, in that order. The slot has to fit the kind given beside it.
#define PROG(to, fn) \
  { tool::Kind::progressive, {#fn, nullptr, fn}, Format::to }
// Two nullptrs, so that the function lands in the third slot, the one for fields.
#define INTL2(to, fn)                                                                   \
  {tool::Kind::fields, {#fn, nullptr, nullptr, fn}, Format::to}, {                     \
    tool::Kind::fields_still, {#fn "_no_motion", nullptr, nullptr, fn##_no_motion},    \
        Format::to                                                                      \
  }
// Has to name each exported converter once; the test below compares the sorted names with the
// library's export list. A new export is added here first, and the test then tells whether the
// tool's table needs a row as well.
const Exported kExported[] = {
    BAYER3(yuv420p, BaylorToI420MMX),  BAYER3(yuyv422, BaylorToYUYVMMX),
    BAYER3(uyvy422, BaylorToUYVYMMX),  BAYER3(bgr24, BaylorToRGB24MMX),
    BAYER3(bgra, BaylorToRGB32MMX),    PROG(yuv420p, YUYVToI420MMX),
    PROG(yuv420p, UYVYToI420MMX),      PROG(bgr24, YUYVToRGB24MMX),
    PROG(bgr24, UYVYToRGB24MMX),       PROG(yuv420p, YUYVYYYYToI420MMX),
    PROG(yuv420p, UYVYYYYYToI420MMX),  PROG(bgra, RGB24ToRGB32MMX),
    INTL2(yuyv422, IntlYUYVToYUYVMMX), INTL2(uyvy422, IntlUYVYToUYVYMMX),
    INTL2(yuyv422, IntlUYVYToYUYVMMX), INTL2(yuv420p, IntlYUYVToI420MMX),
    INTL2(yuv420p, IntlUYVYToI420MMX), INTL2(bgr24, IntlYUYVToRGB24MMX),
    INTL2(bgr24, IntlUYVYToRGB24MMX),
};
#undef BAYER3
#undef PROG
#undef INTL2

// The scales a Bayer converter's name stands for; a YUV one takes them all.
bool named_for(const char* name, tool::Scale s) {
  // A Bayer function has its scale fixed by its suffix: BaylorToI420MMX runs at full size only,
  // its _deci_2_1 form only at half and its _intp_1_2 form only at twice. No Bayer name stands for
  // a quarter, so that scale gives false.
  const std::string n = name;
  const bool half = contains(n, "_deci_2_1"), twice = contains(n, "_intp_1_2");
  if (n.rfind("Baylor", 0) != 0) return true;
  return s == tool::Scale::half ? half : s == tool::Scale::twice ? twice
                                       : s == tool::Scale::full && !half && !twice;
}

// First proves that kExported is complete, then tries each converter at each scale its name
// allows. A row in the tool's table and a frame that is really written must go together, so both a
// forgotten row and a wrong one fail.
TEST(ConversionTable, ListsEveryExportedConverterExactlyWhereItWritesAFrame) {
  // The list above is every converter of the exports.
  std::vector<std::string> exported, listed;
  std::ifstream exports(ORVELIN_EXPORTS);
  // Lines are compared whole with the names, so the export file has to hold one bare name per
  // line. Exports without MMX in the name, such as the setters, are left out.
  for (std::string line; std::getline(exports, line);)
    if (contains(line, "MMX")) exported.push_back(line);
  for (const Exported& e : kExported) listed.push_back(e.fn.name);
  // Sorting both sides makes the order of kExported and of the export file irrelevant, while a
  // duplicate or a missing name still fails.
  std::sort(exported.begin(), exported.end());
  std::sort(listed.begin(), listed.end());
  ASSERT_EQ(listed, exported);

  for (const Exported& e : kExported)
    for (tool::Scale s : tool::kAllScales) {
      if (!named_for(e.fn.name, s)) continue;
      const tool::Conversion* row = nullptr;
      // `at` has one entry per scale, and a null name marks a scale the row does not convert at.
      // The null test must come first, because building a std::string from a null pointer is
      // undefined.
      for (const tool::Conversion& cv : tool::kConversions)
        if (cv.kind == e.kind && cv.at[static_cast<int>(s)].name &&
            std::string(cv.at[static_cast<int>(s)].name) == e.fn.name)
          row = &cv;
      // Only the kind matters to sizes_at; the other fields are there to complete the aggregate,
      // so the Bayer source format stands here even for YUV converters.
      const tool::Conversion probe{e.kind, Format::bayer_bggr8, e.to, {}, false};
      const Sizes z = sizes_at(probe, s);
      const std::vector<uint8_t> plain = convert_noise(e.fn, z, 0);
      // False both for the empty vector of a call that returned 0 and for a frame that stayed all
      // zero. A converter that reports success without writing is thus counted as not converting.
      const bool writes = std::any_of(plain.begin(), plain.end(), [](uint8_t b) { return b; });
      SCOPED_TRACE(std::string(e.fn.name) + " at " + tool::scale_name(s));
      EXPECT_EQ(row != nullptr, writes)
          << (writes ? "writes a frame: add it to the table in tools/conversions.cpp"
                     : "writes nothing, but the table lists it");
      // Without a row there is no mirrors flag to check, and without a frame there is nothing for
      // a mirror to change.
      if (!row || !writes) continue;
      // The table says whether the mirrors act: each of them changes the frame.
      EXPECT_EQ(convert_noise(e.fn, z, 1) != plain, row->mirrors) << "--hflip";
      EXPECT_EQ(convert_noise(e.fn, z, 2) != plain, row->mirrors) << "--vflip";
    }
}

// Asks the library about a dense grid of output sizes around each listed input and wants the same
// yes or no from the table. Each input is tried with five widths and 2100 heights, 10500 pairs.
// The last width, such as 320 / 2 + 1 = 161, is a near miss that both sides have to judge alike.
TEST(ConversionTable, SizePairsAreExactlyTheLibrarys) {
  for (const tool::SizePair& p : tool::kYuvSizePairs)
    for (uint32_t ow : {p.in.w * 2, p.in.w, p.in.w / 2, p.in.w / 4, p.in.w / 2 + 1})
      for (uint32_t oh = 1; oh <= 2100; ++oh) {
        const bool listed = std::any_of(
            tool::kYuvSizePairs.begin(), tool::kYuvSizePairs.end(),
            [&](const tool::SizePair& q) { return q.takes(p.in, {ow, oh}); });
        // A fresh context each time, as the tool has: no geometry left from the last pair.
        ppl_context* c = ppl_init();
        // Fatal, as is the comparison below: one wrong rule would otherwise fail for thousands of
        // heights in turn.
        ASSERT_NE(c, nullptr);
        const bool accepted = ppl_new_frame_sizes(c, p.in.w, p.in.h, ow, oh) != 0;
        ppl_free(c);
        ASSERT_EQ(accepted, listed) << tool::size_text(p.in) << " -> " << tool::size_text({ow, oh});
      }
}

// Points into tool::kConversions without owning the row, so the table must keep its storage for as
// long as the tests run.
struct TableCase {
  const tool::Conversion* row;
  tool::Scale scale;
};

// One case for each row and each scale it converts at. A row added to the table is tested through
// the tool without a change here.
std::vector<TableCase> table_cases() {
  std::vector<TableCase> cases;
  for (const tool::Conversion& cv : tool::kConversions)
    for (tool::Scale s : tool::kAllScales)
      if (cv.converts_at(s)) cases.push_back({&cv, s});
  return cases;
}

void PrintTo(const TableCase& t, std::ostream* os) { *os << t.row->at[static_cast<int>(t.scale)].name; }

// Builds names such as bayer_bayer_bggr8_yuv420p_2_1. GoogleTest wants them unique and made of
// letters, digits and underscores, which is why kind, both formats and scale all take part.
std::string table_case_name(const testing::TestParamInfo<TableCase>& i) {
  // Indexed by the value of tool::Kind, so the order must follow that enum; a new kind needs its
  // entry here.
  static const char* const kinds[] = {"bayer", "progressive", "fields", "fields_still"};
  std::string scale = tool::scale_name(i.param.scale);
  // Scale names have the form 2:1, with the colon at index 1, and a colon is not allowed in a test
  // name.
  scale[1] = '_';
  return std::string(kinds[static_cast<int>(i.param.row->kind)]) + "_" +
         tool::format_name(i.param.row->from) + "_" + tool::format_name(i.param.row->to) + "_" +
         scale;
}

class EveryConversion : public testing::TestWithParam<TableCase> {};

// Every row that --help lists converts through the tool, as the library converts it.
TEST_P(EveryConversion, ConvertsThroughTheTool) {
  const tool::Conversion& cv = *GetParam().row;
  const tool::Scale scale = GetParam().scale;
  const Sizes z = sizes_at(cv, scale);
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  const bool fields = cv.kind == tool::Kind::fields || cv.kind == tool::Kind::fields_still;
  // The motion test needs EVEN, ODD and PREV, the still weave only EVEN and ODD, and any other
  // input is a single file. The number of files is also how the tool tells these kinds apart, as
  // the command line carries no option for it.
  const size_t files = cv.kind == tool::Kind::fields ? 3 : fields ? 2 : 1;
  const uint64_t bytes = fields ? tool::field_bytes(z.in.w, z.in.h)
                                : tool::frame_bytes(cv.from, z.in.w, z.in.h);
  // The command is spelled from the table row with the tool's own format and scale names. --scale
  // selects the output size, and --no-png leaves out the previews, which other tests cover.
  std::string args = std::string("-f ") + tool::format_name(cv.from) + " -t " +
                     tool::format_name(cv.to) + " -s " + std::to_string(z.in.w) + "x" +
                     std::to_string(z.in.h) + " --scale " + tool::scale_name(scale) +
                     " --no-png -o out.raw";
  Inputs in;
  for (size_t i = 0; i < files; ++i) {
    const std::vector<uint8_t> v = noise(bytes, static_cast<uint32_t>(i + 1));
    spill(dir / ("in" + std::to_string(i)), v);
    args += " in" + std::to_string(i);
    in.emplace_back(v);
  }
  const ToolRun run = run_tool(dir, args);
  SCOPED_TRACE(run.err);
  EXPECT_EQ(run.status, 0);

  const tool::Converter& fn = cv.at[static_cast<int>(scale)];
  Aligned want(tool::frame_bytes(cv.to, z.out.w, z.out.h));
  ppl_context* c = ppl_init();
  ASSERT_NE(c, nullptr);
  // The third file is the previous field when there is one. Without it the odd field takes its
  // place, as in the direct calls of kCases, and single-file input has neither field.
  const uint8_t* prev = files == 3 ? in[2].data.get() : fields ? in[1].data.get() : nullptr;
  const uint8_t* odd = fields ? in[1].data.get() : nullptr;
  const uint8_t r =
      fn.convert(c, {in[0].data.get(), prev, in[0].data.get(), odd}, z.in, z.out, want.data.get());
  ppl_free(c);
  EXPECT_EQ(r, 1);
  const std::vector<uint8_t> bytes_want = want.bytes();
  // A missing output reads as an empty string and so fails here as well. The comparison covers the
  // length, so extra bytes after the frame are caught too.
  EXPECT_EQ(slurp(dir / "out.raw"), std::string(bytes_want.begin(), bytes_want.end()));
}

INSTANTIATE_TEST_SUITE_P(Table, EveryConversion, testing::ValuesIn(table_cases()), table_case_name);

// The README's tool section repeats the conversions and sizes of --help, which come from
// the table: it lists no more and no less than the tool converts.
TEST(Help, TheReadmeListsTheConversionsOfTheTable) {
  std::string block;
  const std::string help = tool::conversions_help();
  // Takes the help text apart at its newlines and indents each line by four spaces, the form of a
  // Markdown code block. Empty lines stay empty, with no trailing blanks, so the README must hold
  // them that way. Text after the last newline would not be included.
  for (size_t start = 0, nl; (nl = help.find('\n', start)) != std::string::npos; start = nl + 1) {
    const std::string line = help.substr(start, nl - start);
    block += (line.empty() ? "" : "    " + line) + "\n";
  }
  // On a mismatch the message prints the finished block, ready to be copied into the README.
  EXPECT_TRUE(contains(slurp(ORVELIN_README), block))
      << "README.md's tool section differs from --help; its block should read:\n\n"
      << block;
}

// ---- the embedded chart ---------------------------------------------------------------

TEST(Chart, WritesTheMosaicAndEveryConversionOfTheTableFromAPristineCopy) {
  // Checks a few samples of the mosaic against known values, then uses the written mosaic as the
  // source for direct library calls, whose results must equal the tool's other files.
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  const ToolRun run = run_tool(dir, "-s 64x12 -d charts");
  SCOPED_TRACE(run.err);
  EXPECT_EQ(run.status, 0);

  const std::string mosaic = slurp(dir / "charts/chart-64x12.bayer_bggr8");
  ASSERT_EQ(mosaic.size(), 64u * 12);
  // std::string holds char, which may be signed: 191 would come out as -65 without the cast.
  auto at = [&](int x, int y) { return static_cast<uint8_t>(mosaic[size_t(y) * 64 + size_t(x)]); };
  // The white bar first, then the red bar at x 40..47: B G on even rows, G R on odd rows.
  EXPECT_EQ(at(0, 0), 191);
  EXPECT_EQ(at(40, 0), 0);    // B
  EXPECT_EQ(at(41, 0), 0);    // G
  EXPECT_EQ(at(41, 1), 191);  // R
  const Png picture = read_png(dir / "charts/chart-64x12.png");
  EXPECT_EQ(picture.w, 64u);
  EXPECT_EQ(picture.h, 12u);

  // Every Bayer conversion of the table, at each of its scales and qualities 0 to 3.
  const std::vector<uint8_t> pristine(mosaic.begin(), mosaic.end());
  int expected = 0;
  for (const tool::Conversion& cv : tool::kConversions)
    for (tool::Scale scale : tool::kAllScales) {
      if (cv.kind != tool::Kind::bayer || !cv.converts_at(scale)) continue;
      const tool::Size out = tool::scaled({64, 12}, scale);
      // `expected` is advanced together with q, so it counts the files that should exist, four for
      // each row and scale, for the summary check at the end.
      for (uint32_t q = 0; q < 4; ++q, ++expected) {
        const std::string name = "chart-q" + std::to_string(q) + "-" + std::to_string(out.w) +
                                 "x" + std::to_string(out.h) + "." + tool::format_name(cv.to);
        SCOPED_TRACE(name);
        // The source is copied anew for each conversion, so nothing a converter might do to its
        // input reaches the next one. The tool's files match only if it also starts from an
        // unchanged mosaic each time.
        Aligned src(pristine), want(tool::frame_bytes(cv.to, out.w, out.h));
        ppl_context* c = ppl_init();
        ASSERT_NE(c, nullptr);
        ppl_set_quality(c, q);
        EXPECT_EQ(cv.at[static_cast<int>(scale)].bayer(c, src.data.get(), want.data.get(), 64, 12), 1);
        ppl_free(c);
        const std::vector<uint8_t> bytes = want.bytes();
        EXPECT_EQ(slurp(dir / "charts" / name), std::string(bytes.begin(), bytes.end()));
        // A preview that is missing or does not decode has width 0, so this one check covers its
        // existence as well.
        EXPECT_EQ(read_png(dir / "charts" / (name + ".png")).w, out.w);
      }
    }
  // The summary must give the same number twice: as many conversions written as were tried.
  EXPECT_TRUE(contains(run.out, std::to_string(expected) + " of " + std::to_string(expected) +
                                    " conversions written"))
      << run.out;
}

// The three options leave one conversion: yuv420p at quality 1, with 64x12 halved to 32x6. The
// mosaic is written all the same, and --no-png drops its preview too.
TEST(Chart, NarrowedToOneScaleAndQualityWritesOnlyThose) {
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  const ToolRun run = run_tool(dir, "-s 64x12 -d charts -t yuv420p --scale 2:1 -q 1 --no-png");
  SCOPED_TRACE(run.err);
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "charts")) names.push_back(e.path().filename());
  // Directory order is unspecified, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"chart-64x12.bayer_bggr8", "chart-q1-32x6.yuv420p"}));
}

// At quality 4 the library returns 0 for each Bayer row but fills the frame. The files must exist,
// yet the run ends with status 3 and its summary counts none of them as converted.
TEST(Chart, ASubstituteFrameIsNoConversion) {
  const TestDir scratch;
  const ToolRun run = run_tool(scratch.path, "-s 64x12 -d charts -q 4 --scale 1:1");
  SCOPED_TRACE(run.err);
  EXPECT_EQ(run.status, 3);
  // Each frame is written and reported once, as a substitute frame, never as converted.
  int n = 0;
  // n is counted from the table, so a new Bayer row changes the expected summary by itself. The
  // scale is fixed at 1:1, which gives one file for each row.
  for (const tool::Conversion& cv : tool::kConversions) {
    if (cv.kind != tool::Kind::bayer) continue;
    const std::string name = std::string("charts/chart-q4-64x12.") + tool::format_name(cv.to);
    EXPECT_TRUE(fs::exists(scratch.path / name)) << name;
    EXPECT_TRUE(contains(run.err, "returned 0: wrote " + name)) << name;
    ++n;
  }
  EXPECT_FALSE(contains(run.out, "wrote charts/chart-q4")) << run.out;
  EXPECT_TRUE(contains(run.out, "0 of " + std::to_string(n) + " conversions written to charts, " +
                                    std::to_string(n) + " substitute frames in place of the others"))
      << run.out;
}

// ---- the previews ---------------------------------------------------------------------

TEST(Preview, ReadsRgbBottomUpAndYuvAsStudioRange) {
  // Two rows of bgr24: the file's first row is the picture's bottom line.
  const uint8_t bgr[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // The second stored row, 7 8 9 and 10 11 12, becomes the top line, and each pixel is turned from
  // BGR to RGB: 9 8 7, then 12 11 10.
  EXPECT_EQ(tool::picture_rgb(Format::bgr24, bgr, 2, 2),
            (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
  // One pixel wide and two high: the fourth byte of each pixel is left out, and the rows change
  // places here as well.
  const uint8_t bgra[] = {1, 2, 3, 0, 4, 5, 6, 0};
  EXPECT_EQ(tool::picture_rgb(Format::bgra, bgra, 1, 2), (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));

  // yuv420p of 2 x 2: white and black luma under neutral chroma.
  const uint8_t i420[] = {235, 16, 16, 235, 128, 128};
  EXPECT_EQ(tool::picture_rgb(Format::yuv420p, i420, 2, 2),
            (std::vector<uint8_t>{255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255}));
  // An odd height (black lines can make one): the last line takes the chroma row above.
  const uint8_t odd[] = {235, 235, 16, 16, 235, 235, 128, 128};
  EXPECT_EQ(tool::picture_rgb(Format::yuv420p, odd, 2, 3),
            (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255,
                                  255, 255, 255}));
  // Studio-range red, in yuyv422 and uyvy422 byte orders.
  const uint8_t yuyv[] = {81, 90, 81, 240}, uyvy[] = {90, 81, 240, 81};
  // Both arrays hold the same two pixels, Y 81, U 90, V 240, in different byte orders, so one set
  // of bounds serves both.
  for (const auto& [f, frame] :
       {std::pair{Format::yuyv422, yuyv}, std::pair{Format::uyvy422, uyvy}}) {
    const std::vector<uint8_t> p = tool::picture_rgb(f, frame, 2, 1);
    // By the arithmetic of picture_rgb, red is (298 * 65 + 128 + 409 * 112) >> 8 = 65306 >> 8 =
    // 255, while green and blue come to 0 after clamping. The bounds leave a little room for other
    // rounding.
    EXPECT_GE(p[0], 250);
    EXPECT_LE(p[1], 4);
    EXPECT_LE(p[2], 4);
    // Both pixels share one chroma pair and have equal luma, so they must come out alike; a wrong
    // offset for the second luma sample would show here.
    EXPECT_EQ(p[3], p[0]);
  }
}

TEST(Preview, EncodesAPngThatReadsBack) {
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  // A row of 5 pixels takes 15 bytes, not a multiple of 4, so row padding added by either the
  // encoder or the reader would shift the pixels and fail the comparison.
  const std::vector<uint8_t> rgb = noise(5 * 3 * 3, 7);
  std::vector<uint8_t> encoded;
  EXPECT_EQ(tool::encode_png(rgb, 5, 3, encoded), "");
  spill(dir / "p.png", encoded);
  const Png png = read_png(dir / "p.png");
  EXPECT_EQ(png.w, 5u);
  EXPECT_EQ(png.h, 3u);
  EXPECT_EQ(png.rgb, rgb);
}

// ---- bad input ------------------------------------------------------------------------

struct BadInput {
  const char* name;
  std::string args;
  // In this table, 1 stands for a command line or input that is turned down, unreadable input
  // files included, and 2 for output that cannot be written.
  int status;
  // Searched for as a part of the error output, so a case may quote just the telling words of a
  // longer message.
  std::string message;
  // The default suits nearly all cases; the one that fills the standard output sends it to
  // /dev/full instead.
  const char* stdout_to = "stdout.txt";
};

// Run in a directory holding frame.raw (a 64 x 12 Bayer frame), short.raw, bgr.raw and the
// directory adir.
const BadInput kBadInputs[] = {
    // The command line.
    {"unknown_option", "--bogus", 1, "unknown option '--bogus'"},
    {"option_without_value", "-s", 1, "option -s needs a value"},
    {"output_format_as_input", "-f yuv420p -s 64x12 -o out frame.raw", 1,
     "unknown input format 'yuv420p' (input formats: bayer_bggr8 yuyv422 uyvy422 yuyvyyyy "
     "uyvyyyyy) (see --help)"},
    {"input_only_format_as_output", "-t yuyvyyyy -s 64x12 -o out frame.raw", 1,
     "unknown output format 'yuyvyyyy' (output formats: yuyv422 uyvy422 bgr24 yuv420p"},
    {"unknown_output_format", "-t nv12 -s 64x12 -o out frame.raw", 1,
     "unknown output format 'nv12'"},
    {"bad_number", "-q high -s 64x12 -o out frame.raw", 1, "'high' is not a quality"},
    {"bad_size", "-s 64by12 -o out frame.raw", 1, "'64by12' is not a size"},
    {"missing_size", "-o out frame.raw", 1, "give the input frame's size with -s WxH"},
    {"missing_output", "-s 64x12 frame.raw", 1, "give the output file with -o FILE"},
    {"same_output_and_preview", "-s 64x12 -o out --png out frame.raw", 1,
     "-o and --png name the same file"},
    // What the library refuses.
    {"refused_quality", "-q 9 -s 64x12 -o out frame.raw", 1,
     "refused --quality 9 (it accepts 0..5)"},
    {"refused_saturation", "--saturation 600 -s 64x12 -o out frame.raw", 1, "saturation 0..512"},
    {"refused_gain", "--gain 3000,256,256 -s 64x12 -o out frame.raw", 1, "gains 0..2047"},
    {"refused_bayer_size", "-s 100x50 -o out frame.raw", 1,
     "refuses a 100 x 50 Bayer frame (it takes width a multiple of 8 from 64 to 1280, even "
     "height from 12 to 1024)"},
    {"refused_yuv_sizes", "-f yuyv422 -s 640x480 --out-size 352x240 -o out frame.raw", 1,
     "no conversion takes 640 x 480 -> 352 x 240 for YUV input; the sizes are:\n"
     "  YUV, input -> output (scale):\n"
     "    320 x 240   -> 320 x 240 (1:1), 160 x 120 (2:1)\n"},
    // Conversions the library does not offer.
    {"unsupported_conversion", "-f yuyvyyyy -t bgr24 -s 320x240 -o out bgr.raw", 1,
     "cannot convert yuyvyyyy to bgr24 (--help lists the conversions)"},
    {"unsupported_interlaced", "-f uyvy422 -t yuyv422 -s 320x240 -o out bgr.raw bgr.raw bgr.raw",
     1, "cannot convert interlaced uyvy422 to yuyv422 (--help lists the conversions)"},
    {"fields_of_bayer", "-s 64x12 -o out frame.raw frame.raw", 1,
     "bayer_bggr8 input is one file; interlaced fields EVEN ODD [PREV] come as yuyv422 uyvy422"},
    {"quarter_bayer", "--scale 4:1 -s 64x12 -o out frame.raw", 1,
     "bayer_bggr8 -> yuv420p converts at 1:1, 2:1, 1:2 only"},
    {"progressive_at_half", "-f yuyv422 -s 640x480 --scale 2:1 -o out frame.raw", 1,
     "yuyv422 -> yuv420p converts at 1:1 only; 640 x 480 -> 320 x 240 is 2:1"},
    {"still_weave_at_double", "-f uyvy422 -s 640x480 --scale 1:2 -o out frame.raw frame.raw", 1,
     "interlaced uyvy422 -> yuv420p without the motion test converts at 1:1, 2:1, 4:1 only"},
    // Options that would have no effect on the conversion.
    {"motion_threshold_on_bayer", "--motion-threshold 30 -s 64x12 -o out frame.raw", 1,
     "--motion-threshold has no effect on bayer_bggr8 -> yuv420p"},
    {"motion_threshold_without_prev",
     "-f yuyv422 -s 320x240 --motion-threshold 30 -o out bgr.raw bgr.raw", 1,
     "--motion-threshold has no effect on interlaced yuyv422 -> yuv420p without the motion test"},
    {"motion_threshold_with_no_motion",
     "-f yuyv422 -s 320x240 --motion-threshold 30 --no-motion -o out bgr.raw bgr.raw bgr.raw", 1,
     "--motion-threshold has no effect on interlaced yuyv422 -> yuv420p without the motion test"},
    {"no_motion_on_progressive", "-f yuyv422 -s 320x240 --no-motion -o out bgr.raw", 1,
     "--no-motion has no effect on yuyv422 -> yuv420p"},
    {"hflip_on_rgb24", "-f uyvy422 -t bgr24 -s 320x240 --hflip -o out bgr.raw", 1,
     "--hflip has no effect on uyvy422 -> bgr24: the library does not mirror it"},
    {"vflip_on_fields", "-f yuyv422 -s 320x240 --vflip -o out bgr.raw bgr.raw bgr.raw", 1,
     "--vflip has no effect on interlaced yuyv422 -> yuv420p: the library does not mirror it"},
    {"quality_on_yuv", "-q 0 -f yuyv422 -s 320x240 -o out bgr.raw", 1,
     "--quality has no effect on yuyv422 -> yuv420p: it acts on Bayer input"},
    {"gain_on_yuv", "--gain 300,256,256 -f yuyv422 -s 320x240 -o out bgr.raw", 1,
     "--gain has no effect on yuyv422 -> yuv420p: it acts on Bayer input"},
    {"edges_without_quality_0", "--edge-threshold 40 -s 64x12 -o out frame.raw", 1,
     "--edge-threshold has no effect on bayer_bggr8 -> yuv420p: edge enhancement runs at "
     "quality 0 only"},
    {"mirror_on_substitute", "-q 5 --hflip -s 64x12 -o out frame.raw", 1,
     "--hflip has no effect on bayer_bggr8 -> yuv420p: quality 5 gives the library's "
     "substitute frame"},
    {"out_size_on_bayer", "--out-size 64x12 -s 64x12 -o out frame.raw", 1,
     "--out-size has no effect on bayer_bggr8 -> yuv420p"},
    {"out_dir_with_a_file", "-d charts -s 64x12 -o out frame.raw", 1,
     "-d has no effect on an input file"},
    {"png_with_no_png", "--png out.png --no-png -s 64x12 -o out frame.raw", 1,
     "--png has no effect with --no-png"},
    {"chart_edges_without_quality_0", "-q 2 --edge-factor 40 -s 64x12 -d charts", 1,
     "--edge-factor has no effect on bayer_bggr8 -> yuv420p"},
    // Files: each error names the file and the system's reason.
    {"short_file", "-s 64x12 -o out short.raw", 1,
     "'short.raw' holds 10 bytes; a 64 x 12 bayer_bggr8 frame needs 768"},
    {"short_field", "-f yuyv422 -s 320x240 -o out bgr.raw short.raw", 1,
     "'short.raw' holds 10 bytes; a field of a 320 x 240 interlaced frame needs 76800"},
    {"missing_file", "-s 64x12 -o out nothere.raw", 1,
     "cannot read 'nothere.raw': No such file or directory"},
    {"directory_as_input", "-s 64x12 -o out ../", 1, "cannot read '../': Is a directory"},
    {"unwritable_output", "-s 64x12 -o no/such/dir/out frame.raw", 2,
     "cannot write 'no/such/dir/out': No such file or directory"},
    {"directory_as_output", "-s 64x12 -o adir frame.raw", 2, "cannot write 'adir': Is a directory"},
    {"full_output", "-s 64x12 -o /dev/full --no-png frame.raw", 2,
     "cannot write '/dev/full': No space left on device"},
    {"full_preview", "-s 64x12 -o out --png /dev/full frame.raw", 2,
     "cannot write '/dev/full': No space left on device"},
    {"preview_in_a_missing_folder", "-s 64x12 -o out --png no/such/out.png frame.raw", 2,
     "cannot write 'no/such/out.png': No such file or directory"},
    {"preview_under_a_file", "-s 64x12 -o out --png frame.raw/out.png frame.raw", 2,
     "cannot write 'frame.raw/out.png': Not a directory"},
    {"chart_preview_full", "-s 64x12 -d adir --scale 1:1 -q 3", 2,
     "cannot write 'adir/chart-q3-64x12.yuv420p.png': No space left on device"},
    {"unwritable_out_dir", "-s 64x12 -d frame.raw/charts", 2,
     "cannot create the directory 'frame.raw/charts': Not a directory"},
    {"full_standard_output", "--help", 2,
     "cannot write the standard output: No space left on device", "/dev/full"},
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class ToolRejects : public testing::TestWithParam<BadInput> {};

// Each case runs against the same small set of files and must end with its status and message. It
// must also leave the directory as it was, which shows that a failed run removes whatever it had
// begun.
TEST_P(ToolRejects, WithAMessageAndAStatusAndLeavesNoFile) {
  const BadInput& b = GetParam();
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  // 64 * 12 = 768 bytes, exactly one Bayer frame, so that a case using it fails for its own reason
  // and not for a short file.
  spill(dir / "frame.raw", noise(64 * 12, 1));
  spill(dir / "short.raw", noise(10, 2));
  // 320 * 240 * 3 = 230400 bytes, more than a yuyv422 frame (153600) or a field (76800) of that
  // size needs, so one file serves as any YUV input in the table.
  spill(dir / "bgr.raw", noise(320 * 240 * 3, 3));
  fs::create_directory(dir / "adir");
  // A preview that the chart cannot finish: its name is taken by a full device.
  std::error_code ec;
  // This overload reports a failure through ec and does not throw. Writing through the link
  // reaches /dev/full, where each write fails for lack of space.
  fs::create_symlink("/dev/full", dir / "adir/chart-q3-64x12.yuv420p.png", ec);
  const ToolRun run = run_tool(dir, b.args, b.stdout_to);
  EXPECT_EQ(run.status, b.status);
  // rfind with position 0 can match only at the very start, so the first thing on the error output
  // has to be the program's name.
  EXPECT_EQ(run.err.rfind("orvelin-convert: ", 0), 0u) << run.err;
  EXPECT_TRUE(contains(run.err, b.message)) << run.err;
  // Nothing written, not even in part: only the fixtures and what the run printed. The
  // chart's mosaic comes before its conversions, and stays.
  std::vector<std::string> left;
  // Recursive, so that a stray file inside adir is found as well; the paths are made relative to
  // compare with the plain names below.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    left.push_back(e.path().lexically_relative(dir).string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> fixtures = {"adir", "adir/chart-q3-64x12.yuv420p.png", "bgr.raw",
                                       "frame.raw", "short.raw", "stderr.txt"};
  // The redirection creates stdout.txt even when the run prints nothing, but not when the output
  // went to /dev/full.
  if (std::string(b.stdout_to) == "stdout.txt") fixtures.push_back("stdout.txt");
  // This case fails at a later preview, after the mosaic and its own preview were finished, so
  // those two files are expected to stay.
  if (std::string(b.name) == "chart_preview_full")
    fixtures.insert(fixtures.end(), {"adir/chart-64x12.bayer_bggr8", "adir/chart-64x12.png"});
  std::sort(fixtures.begin(), fixtures.end());
  EXPECT_EQ(left, fixtures);
}

INSTANTIATE_TEST_SUITE_P(BadInputs, ToolRejects, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput>& i) { return i.param.name; });

// A failed write keeps the file that the output would have replaced.
TEST(ToolOutput, AFailedWriteKeepsTheFileItWouldReplace) {
  // Runs the tool twice over an existing `out`: once with a preview that cannot be written, once
  // without a preview.
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  spill(dir / "frame.raw", noise(64 * 12, 1));
  spill(dir / "out", {1, 2, 3});
  // 0640 differs from the usual mode of a new file, so a replacement that lost the old permissions
  // would be noticed.
  fs::permissions(dir / "out", fs::perms(0640));
  // The frame itself could be written here; only the preview fails. The old `out` survives only if
  // the tool holds the new frame back until the preview has succeeded too.
  EXPECT_EQ(run_tool(dir, "-s 64x12 -o out --png /dev/full frame.raw").status, 2);
  EXPECT_EQ(slurp(dir / "out"), "\x01\x02\x03");
  // A finished one replaces it, with the old file's permissions.
  EXPECT_EQ(run_tool(dir, "-s 64x12 -o out --no-png frame.raw").status, 0);
  // A 64 x 12 yuv420p frame has 768 luma bytes and half as many chroma bytes: 1152.
  EXPECT_EQ(slurp(dir / "out").size(), 64u * 12 * 3 / 2);
  // The mask keeps the nine read, write and execute bits and drops the special mode bits from the
  // comparison.
  EXPECT_EQ(fs::status(dir / "out").permissions() & fs::perms::all, fs::perms(0640));
}

}  // namespace
