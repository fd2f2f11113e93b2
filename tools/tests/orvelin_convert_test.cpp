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

#include "formats.h"
#include "orvelin/orvelin.h"
#include "preview.h"

namespace fs = std::filesystem;
using tool::Format;

namespace {

struct ToolRun {
  int status;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void spill(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Frames of repeatable noise: every conversion sees varied samples.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  uint32_t s = seed * 2654435761u + 1;
  for (uint8_t& b : v) {
    s = s * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(s >> 24);
  }
  return v;
}

// A directory of its own for each test (CTest runs them in parallel), kept when it failed.
struct TestDir {
  TestDir() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    path = fs::path(testing::TempDir()) / ("orvelin-convert-" + name);
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TestDir() {
    if (!testing::Test::HasFailure()) fs::remove_all(path);
  }
  fs::path path;
};

ToolRun run_tool(const fs::path& dir, const std::string& args) {
  const std::string cmd =
      "cd '" + dir.string() + "' && '" ORVELIN_CONVERT "' " + args + " > stdout.txt 2> stderr.txt";
  const int rc = std::system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(dir / "stdout.txt"),
          slurp(dir / "stderr.txt")};
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A 16-byte aligned copy of a frame, as the tool gives the library.
struct Aligned {
  explicit Aligned(const std::vector<uint8_t>& v) : Aligned(v.size()) {
    std::memcpy(data.get(), v.data(), v.size());
  }
  explicit Aligned(size_t n)
      : size(n), data(static_cast<uint8_t*>(std::aligned_alloc(16, (n + 31) / 16 * 16))) {
    std::memset(data.get(), 0, (n + 31) / 16 * 16);
  }
  std::vector<uint8_t> bytes() const { return {data.get(), data.get() + size}; }
  size_t size;
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> data;
};

struct Png {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
};

Png read_png(const fs::path& p) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Png out;
  if (!png_image_begin_read_from_file(&image, p.c_str())) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return {};
  out.w = image.width;
  out.h = image.height;
  return out;
}

std::string means_line(const char* label, const uint32_t* m) {
  char line[128];
  std::snprintf(line, sizeof line, "  %-22s R %6.2f  G %6.2f  B %6.2f\n", label, m[0] / 256.0,
                m[1] / 256.0, m[2] / 256.0);
  return line;
}

// ---- the tool against the library -------------------------------------------------------

using Inputs = std::vector<Aligned>;

struct Conversion {
  const char* name;
  std::string args;                 // the tool's options, without its files
  std::vector<size_t> input_bytes;  // one frame, or the fields EVEN ODD [PREV]
  Format to;
  uint32_t out_w, out_h;
  bool bayer;
  // The same conversion, called directly on a fresh context.
  std::function<uint8_t(ppl_context*, Inputs&, uint8_t*)> direct;
};

constexpr size_t kBayer = 96 * 24;
constexpr size_t kYuyv320 = 320 * 240 * 2;
constexpr size_t kField320 = 320 * 240, kField704 = 704 * 480;

const Conversion kConversions[] = {
    {"bayer_yuv420p_q0", "-s 96x24 -t yuv420p -q 0 --gain 300,256,280 --offset 2,-3,0",
     {kBayer}, Format::yuv420p, 96, 24, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 0);
       ppl_set_rgb_gain(c, 300, 256, 280);
       ppl_set_rgb_delta(c, 2, -3, 0);
       return BaylorToI420MMX(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_bgr24_half_vflip", "-s 96x24 -t bgr24 --scale 2:1 --vflip",
     {kBayer}, Format::bgr24, 48, 12, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_v_mirror(c, 1);
       return BaylorToRGB24MMX_deci_2_1(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_uyvy422_double",
     "-s 96x24 -t uyvy422 --scale 1:2 -q 1 --hflip --gamma 4 --saturation 300 --hue 15",
     {kBayer}, Format::uyvy422, 192, 48, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 1);
       ppl_set_h_mirror(c, 1);
       ppl_set_gamma(c, 4);
       ppl_set_sat_hue(c, 300, 15);
       return BaylorToUYVYMMX_intp_1_2(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_bgra_8_pixel_path", "-s 96x24 -t bgr0 -q 2 --8-pixel-path --contrast 20",
     {kBayer}, Format::bgra, 96, 24, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 2);
       ppl_set_P3_only(c, 1);
       ppl_set_contrast_c(c, 20, nullptr, nullptr);
       return BaylorToRGB32MMX(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_yuyv422_edges", "-s 96x24 -t yuyv422 -q 0 --edge-threshold 40 --edge-factor 64",
     {kBayer}, Format::yuyv422, 96, 24, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 0);
       ppl_set_edge_threshold(c, 40);
       ppl_set_nf88_edge_enhance_factor(c, 64);
       return BaylorToYUYVMMX(c, in[0].data.get(), out, 96, 24);
     }},
    {"bayer_substitute_q4", "-s 96x24 -q 4",
     {kBayer}, Format::yuv420p, 96, 24, true,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       ppl_set_quality(c, 4);
       return BaylorToI420MMX(c, in[0].data.get(), out, 96, 24);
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
       ppl_set_intl_3T_threshold(c, 30);
       return IntlYUYVToI420MMX(c, in[2].data.get(), in[0].data.get(), in[1].data.get(), out,
                                320, 240, 320, 240);
     }},
    {"interlaced_uyvy422_black_lines", "-f uyvy422 -t yuyv422 -s 704x480 --black-lines 7",
     {kField704, kField704}, Format::yuyv422, 704, 487, false,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       return IntlUYVYToYUYVMMX_no_motion(c, in[1].data.get(), in[0].data.get(),
                                          in[1].data.get(), out, 704, 480, 704, 487);
     }},
    {"bgr24_bgra", "-f bgr24 -s 320x240",
     {320 * 240 * 3}, Format::bgra, 320, 240, false,
     [](ppl_context* c, Inputs& in, uint8_t* out) {
       return RGB24ToRGB32MMX(c, in[0].data.get(), out, 320, 240, 320, 240);
     }},
};

void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

class ToolMatchesLibrary : public testing::TestWithParam<Conversion> {};

TEST_P(ToolMatchesLibrary, OutputBytesPreviewAndStatistics) {
  const Conversion& cv = GetParam();
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  std::string files;
  std::vector<std::vector<uint8_t>> inputs;
  for (size_t i = 0; i < cv.input_bytes.size(); ++i) {
    inputs.push_back(noise(cv.input_bytes[i], static_cast<uint32_t>(i + 1)));
    spill(dir / ("in" + std::to_string(i) + ".raw"), inputs.back());
    files += " in" + std::to_string(i) + ".raw";
  }
  const ToolRun run = run_tool(dir, cv.args + " -o out.raw" + files);

  Inputs in;
  for (const auto& v : inputs) in.emplace_back(v);
  Aligned expected(tool::frame_bytes(cv.to, cv.out_w, cv.out_h));
  ppl_context* c = ppl_init();
  ASSERT_NE(c, nullptr);
  const uint8_t result = cv.direct(c, in, expected.data.get());
  const std::string whole = means_line("whole frame", ppl_rgb_means_whole_frame(c));
  ppl_free(c);
  const std::vector<uint8_t> want = expected.bytes();
  const bool written = std::any_of(want.begin(), want.end(), [](uint8_t b) { return b != 0; });

  SCOPED_TRACE(run.err);
  if (result == 0 && !written) {
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(contains(run.err, "returned 0 and wrote nothing"));
    EXPECT_FALSE(fs::exists(dir / "out.raw"));
    EXPECT_FALSE(fs::exists(dir / "out.raw.png"));
    return;
  }
  EXPECT_EQ(run.status, result ? 0 : 3);
  const std::string got = slurp(dir / "out.raw");
  ASSERT_EQ(got.size(), want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin(),
                         [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));

  const Png png = read_png(dir / "out.raw.png");
  EXPECT_EQ(png.w, cv.out_w);
  EXPECT_EQ(png.h, cv.out_h);
  if (cv.to == Format::bgr24 && png.h == cv.out_h) {
    // RGB rows are bottom-up: the preview's top line is the file's last row.
    const uint8_t* last = want.data() + size_t{cv.out_h - 1} * cv.out_w * 3;
    for (uint32_t x = 0; x < cv.out_w; ++x)
      ASSERT_EQ(png.rgb[3 * x], last[3 * x + 2]) << "pixel " << x;
  }
  if (cv.bayer && result) {
    EXPECT_TRUE(contains(run.out, whole)) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Conversions, ToolMatchesLibrary, testing::ValuesIn(kConversions),
                         [](const testing::TestParamInfo<Conversion>& i) { return i.param.name; });

// ---- the embedded chart ---------------------------------------------------------------

TEST(Chart, WritesTheMosaicAndEveryQualityFromAPristineCopy) {
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  const ToolRun run = run_tool(dir, "-s 64x12 -d charts");
  SCOPED_TRACE(run.err);
  EXPECT_TRUE(run.status == 0 || run.status == 3) << run.status;

  const std::string mosaic = slurp(dir / "charts/chart-64x12.bayer_bggr8");
  ASSERT_EQ(mosaic.size(), 64u * 12);
  auto at = [&](int x, int y) { return static_cast<uint8_t>(mosaic[size_t(y) * 64 + size_t(x)]); };
  // The white bar first, then the red bar at x 40..47: B G on even rows, G R on odd rows.
  EXPECT_EQ(at(0, 0), 191);
  EXPECT_EQ(at(40, 0), 0);    // B
  EXPECT_EQ(at(41, 0), 0);    // G
  EXPECT_EQ(at(41, 1), 191);  // R
  const Png picture = read_png(dir / "charts/chart-64x12.png");
  EXPECT_EQ(picture.w, 64u);
  EXPECT_EQ(picture.h, 12u);

  const std::vector<uint8_t> pristine(mosaic.begin(), mosaic.end());
  for (uint32_t q = 0; q < 4; ++q)
    for (Format f : {Format::yuv420p, Format::bgr24}) {
      const std::string name = "chart-q" + std::to_string(q) + "-64x12." + tool::format_name(f);
      SCOPED_TRACE(name);
      Aligned src(pristine), out(tool::frame_bytes(f, 64, 12));
      ppl_context* c = ppl_init();
      ASSERT_NE(c, nullptr);
      ppl_set_quality(c, q);
      const uint8_t r = f == Format::yuv420p
                            ? BaylorToI420MMX(c, src.data.get(), out.data.get(), 64, 12)
                            : BaylorToRGB24MMX(c, src.data.get(), out.data.get(), 64, 12);
      ppl_free(c);
      if (r == 0) {
        EXPECT_FALSE(fs::exists(dir / "charts" / name));
        EXPECT_TRUE(contains(run.err, name + " not written"));
        continue;
      }
      const std::vector<uint8_t> want = out.bytes();
      EXPECT_EQ(slurp(dir / "charts" / name), std::string(want.begin(), want.end()));
      EXPECT_TRUE(fs::exists(dir / "charts" / (name + ".png")));
    }
}

// ---- the previews ---------------------------------------------------------------------

TEST(Preview, ReadsRgbBottomUpAndYuvAsStudioRange) {
  // Two rows of bgr24: the file's first row is the picture's bottom line.
  const uint8_t bgr[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  EXPECT_EQ(tool::picture_rgb(Format::bgr24, bgr, 2, 2),
            (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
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
  for (const auto& [f, frame] :
       {std::pair{Format::yuyv422, yuyv}, std::pair{Format::uyvy422, uyvy}}) {
    const std::vector<uint8_t> p = tool::picture_rgb(f, frame, 2, 1);
    EXPECT_GE(p[0], 250);
    EXPECT_LE(p[1], 4);
    EXPECT_LE(p[2], 4);
    EXPECT_EQ(p[3], p[0]);
  }
}

TEST(Preview, WritesAPngThatReadsBack) {
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  const std::vector<uint8_t> rgb = noise(5 * 3 * 3, 7);
  std::FILE* f = std::fopen((dir / "p.png").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(tool::write_png(f, rgb, 5, 3), "");
  std::fclose(f);
  const Png png = read_png(dir / "p.png");
  EXPECT_EQ(png.w, 5u);
  EXPECT_EQ(png.h, 3u);
  EXPECT_EQ(png.rgb, rgb);
}

// ---- bad input ------------------------------------------------------------------------

struct BadInput {
  const char* name;
  std::string args;
  int status;
  std::string message;
};

const BadInput kBadInputs[] = {
    {"unknown_option", "--bogus", 1, "unknown option '--bogus'"},
    {"option_without_value", "-s", 1, "option -s needs a value"},
    {"unknown_input_format", "-f rgb48 -s 64x12 -o out frame.raw", 1,
     "unknown input format 'rgb48'"},
    {"unknown_output_format", "-t nv12 -s 64x12 -o out frame.raw", 1,
     "unknown output format 'nv12'"},
    {"bad_number", "-q high -s 64x12 -o out frame.raw", 1, "'high' is not a quality"},
    {"bad_size", "-s 64by12 -o out frame.raw", 1, "'64by12' is not a size"},
    {"refused_quality", "-q 9 -s 64x12 -o out frame.raw", 1,
     "refused --quality 9 (it accepts 0..5)"},
    {"refused_saturation", "--saturation 600 -s 64x12 -o out frame.raw", 1, "saturation 0..512"},
    {"refused_gain", "--gain 3000,256,256 -s 64x12 -o out frame.raw", 1, "gains 0..2047"},
    {"refused_bayer_size", "-s 100x50 -o out frame.raw", 1,
     "refuses a 100 x 50 Bayer frame: its width must be a multiple of 8 from 64 to 1280 and its "
     "height even from 12 to 1024"},
    {"refused_yuv_sizes", "-f yuyv422 -s 640x480 --out-size 352x240 -o out frame.raw", 1,
     "640 x 480          -> 640 x 480, 320 x 240 (2:1), 160 x 120 (4:1), 1280 x 960 (1:2)"},
    {"short_file", "-s 64x12 -o out short.raw", 1,
     "'short.raw' holds 10 bytes; a 64 x 12 bayer_bggr8 frame needs 768"},
    {"short_field", "-f yuyv422 -s 320x240 -o out bgr.raw short.raw", 1,
     "'short.raw' holds 10 bytes; a field of a 320 x 240 interlaced frame needs 76800"},
    {"missing_file", "-s 64x12 -o out nothere.raw", 1, "cannot read 'nothere.raw'"},
    {"unwritable_output", "-s 64x12 -o no/such/dir/out frame.raw", 2,
     "cannot write 'no/such/dir/out'"},
    {"unwritable_out_dir", "-s 64x12 -d frame.raw/charts", 2,
     "cannot create the directory 'frame.raw/charts'"},
    {"unsupported_conversion", "-f bgr24 -t yuv420p -s 320x240 -o out bgr.raw", 1,
     "cannot convert bgr24 to yuv420p"},
    {"fields_of_bayer", "-s 64x12 -o out frame.raw frame.raw", 1, "only yuyv422 and uyvy422"},
    {"quarter_bayer", "--scale 4:1 -s 64x12 -o out frame.raw", 1, "4:1 is for YUV input"},
    {"missing_size", "-o out frame.raw", 1, "give the input frame's size with -s WxH"},
    {"missing_output", "-s 64x12 frame.raw", 1, "give the output file with -o FILE"},
    {"converted_nothing", "-f bgr24 -t bgra -s 320x240 -o out bgr.raw", 3,
     "RGB24ToRGB32MMX returned 0 and wrote nothing"},
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class ToolRejects : public testing::TestWithParam<BadInput> {};

TEST_P(ToolRejects, WithAMessageAndAStatus) {
  const BadInput& b = GetParam();
  const TestDir scratch;
  const fs::path& dir = scratch.path;
  spill(dir / "frame.raw", noise(64 * 12, 1));
  spill(dir / "short.raw", noise(10, 2));
  spill(dir / "bgr.raw", noise(320 * 240 * 3, 3));
  const ToolRun run = run_tool(dir, b.args);
  EXPECT_EQ(run.status, b.status);
  EXPECT_EQ(run.err.rfind("orvelin-convert: ", 0), 0u) << run.err;
  EXPECT_TRUE(contains(run.err, b.message)) << run.err;
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_FALSE(fs::exists(dir / "out.png"));
}

INSTANTIATE_TEST_SUITE_P(BadInputs, ToolRejects, testing::ValuesIn(kBadInputs),
                         [](const testing::TestParamInfo<BadInput>& i) { return i.param.name; });

}  // namespace
