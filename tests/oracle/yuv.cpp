// Scalar model of the YUV-input and interlaced converters; see yuv.h for the
// rules. Everything is built as whole lines of pixels first (the "picture"),
// then placed into the destination frame by one output stage per format.
#include "oracle/yuv.h"

#include <stdexcept>
#include <string>

namespace oracle {
namespace {

// Layout of the source bytes. Yuyvyyyy serves both 12-byte-unit converters; it is the one packed
// layout that never becomes Line objects, since its chroma is spread over two source lines.
enum class In { Yuyv, Uyvy, Yuyvyyyy, Rgb24 };
enum class Out { I420, Rgb24, Yuyv, Uyvy, Rgb32 };

// One row of the converter table. convert, source_size, destination_size and is_interlaced take
// their decisions from it, so a new converter needs a row here as well as an entry in name.
struct Traits {
  In in;
  Out out;
  bool interlaced;
  bool motion;     // runs the chroma motion test
  bool converts;   // false: writes nothing at any mode
};

// The rows with converts false still name real layouts, because destination_size reads them: such
// a converter gets a frame of the right size in which no byte is marked written.
Traits traits(Converter c) {
  switch (c) {
    case Converter::YUYVToI420: return {In::Yuyv, Out::I420, false, false, true};
    case Converter::UYVYToI420: return {In::Uyvy, Out::I420, false, false, true};
    case Converter::YUYVToRGB24: return {In::Yuyv, Out::Rgb24, false, false, true};
    case Converter::UYVYToRGB24: return {In::Uyvy, Out::Rgb24, false, false, true};
    case Converter::YUYVYYYYToI420: return {In::Yuyvyyyy, Out::I420, false, false, true};
    case Converter::UYVYYYYYToI420: return {In::Yuyvyyyy, Out::I420, false, false, true};
    case Converter::RGB24ToRGB32: return {In::Rgb24, Out::Rgb32, false, false, false};
    case Converter::IntlYUYVToYUYV: return {In::Yuyv, Out::Yuyv, true, true, true};
    case Converter::IntlYUYVToYUYV_no_motion: return {In::Yuyv, Out::Yuyv, true, false, true};
    case Converter::IntlUYVYToUYVY: return {In::Uyvy, Out::Uyvy, true, true, true};
    case Converter::IntlUYVYToUYVY_no_motion: return {In::Uyvy, Out::Uyvy, true, false, true};
    case Converter::IntlUYVYToYUYV: return {In::Uyvy, Out::Yuyv, true, true, false};
    case Converter::IntlUYVYToYUYV_no_motion: return {In::Uyvy, Out::Yuyv, true, false, false};
    case Converter::IntlYUYVToI420: return {In::Yuyv, Out::I420, true, true, true};
    case Converter::IntlYUYVToI420_no_motion: return {In::Yuyv, Out::I420, true, false, true};
    case Converter::IntlUYVYToI420: return {In::Uyvy, Out::I420, true, true, true};
    case Converter::IntlUYVYToI420_no_motion: return {In::Uyvy, Out::I420, true, false, true};
    case Converter::IntlYUYVToRGB24: return {In::Yuyv, Out::Rgb24, true, true, true};
    case Converter::IntlYUYVToRGB24_no_motion: return {In::Yuyv, Out::Rgb24, true, false, true};
    case Converter::IntlUYVYToRGB24: return {In::Uyvy, Out::Rgb24, true, true, true};
    case Converter::IntlUYVYToRGB24_no_motion: return {In::Uyvy, Out::Rgb24, true, false, true};
  }
  // Reached by a value that matches no case. Every function that looks up traits therefore throws
  // for it, while name answers "?".
  throw std::invalid_argument("unknown converter");
}

// Rounds halves up, so avg(1, 2) is 2. The sum is formed in int and cannot overflow a byte.
// Because each call rounds, nesting the averages in another order can change the result by one.
uint8_t avg(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a + b + 1) >> 1); }

// The pixel arithmetic works in 16-bit lanes; these are the lane operations.
int wrap16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
// Limits to the ends of the 16-bit range where wrap16 would change the sign; yuv_to_bgr needs both
// behaviours.
int sat16(int v) { return v > 32767 ? 32767 : (v < -32768 ? -32768 : v); }
// Equals an arithmetic shift right by 6 without shifting a negative number: -1 gives -1, -64 gives
// -1 and -65 gives -2. Plain division would round towards zero and turn -1 into 0.
int floor_shift6(int v) { return v >= 0 ? v / 64 : -((-v + 63) / 64); }
uint8_t clamp_byte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One line of 4:2:2 pixels: luma and chroma per pixel, chroma U on even
// pixels and V on odd ones, whatever the byte order it came in.
struct Line {
  // Both vectors have one entry per pixel, so pixel pair m owns c[2m] (U) and c[2m + 1] (V). Every
  // later stage relies on this order.
  std::vector<uint8_t> y, c;
  explicit Line(int w = 0) : y(static_cast<std::size_t>(w)), c(static_cast<std::size_t>(w)) {}
  int width() const { return static_cast<int>(y.size()); }
};

// Byte pair x holds the luma of pixel x and one chroma byte, U when x is even and V when it is
// odd. That is true of both byte orders, so swapping the two bytes is all that UYVY needs.
Line read_packed(const uint8_t* p, int w, bool uyvy) {
  Line l(w);
  for (int x = 0; x < w; ++x) {
    const uint8_t lo = p[2 * x], hi = p[2 * x + 1];
    l.y[x] = uyvy ? hi : lo;
    l.c[x] = uyvy ? lo : hi;
  }
  return l;
}

// Lines are taken as packed tightly, 2 * w bytes each with no padding. The null check comes before
// the loop, so a missing buffer throws whatever the line count.
std::vector<Line> read_lines(const uint8_t* p, int w, int lines, bool uyvy) {
  if (p == nullptr) throw std::invalid_argument("missing source buffer");
  std::vector<Line> v;
  v.reserve(static_cast<std::size_t>(lines));
  for (int i = 0; i < lines; ++i) v.push_back(read_packed(p + std::size_t(i) * 2 * w, w, uyvy));
  return v;
}

// Takes its width from a, so b must be at least as wide. Equal indices hold the same chroma
// component in both lines, so U is only averaged with U and V with V.
Line avg_lines(const Line& a, const Line& b) {
  Line l(a.width());
  for (int x = 0; x < a.width(); ++x) {
    l.y[x] = avg(a.y[x], b.y[x]);
    l.c[x] = avg(a.c[x], b.c[x]);
  }
  return l;
}

// The odd line with the chroma of its moving bytes replaced by the average of
// the even lines above and below. Beyond either end of the line the
// difference counts as 0.
Line merge(const Line& odd, const Line& prev, const Line& even, const Line& below, int threshold) {
  const int w = odd.width();
  // Change of chroma byte j since the previous odd field, -255 to 255. The neighbours j - 1 and j
  // + 1 belong to the other component, so the test for a U byte looks at V, U, V.
  auto d = [&](int j) { return j < 0 || j >= w ? 0 : int(odd.c[j]) - int(prev.c[j]); };
  Line m = odd;
  // Each byte is decided by itself, so a pair may have its U replaced and its V kept. The
  // differences are read from odd, not from m, so a replacement cannot influence the test of the
  // next byte. Luma is never changed.
  for (int j = 0; j < w; ++j)
    if (motion_score(d(j - 1), d(j), d(j + 1)) > threshold) m.c[j] = avg(even.c[j], below.c[j]);
  return m;
}

// 1:2 horizontal doubling; the luma past the last pixel is reflected, the
// chroma pair past the last pair repeated.
Line double_line(const Line& s) {
  const int w = s.width(), pairs = w / 2;
  Line d(2 * w);
  for (int x = 0; x < w; ++x) {
    // Reflection needs at least two pixels. For a line ending in 10, 20 the last four outputs are
    // 10, 15, 20, 15.
    const uint8_t next = x + 1 < w ? s.y[x + 1] : s.y[w - 2];
    d.y[2 * x] = s.y[x];
    d.y[2 * x + 1] = avg(s.y[x], next);
  }
  for (int m = 0; m < pairs; ++m) {
    // Input pair m becomes output pairs 2m, a copy, and 2m + 1, the mean with pair n. For the last
    // pair n equals m, so the mean is the pair itself and nothing past the line is read.
    const int n = m + 1 < pairs ? m + 1 : m;
    d.c[4 * m] = s.c[2 * m];
    d.c[4 * m + 1] = s.c[2 * m + 1];
    d.c[4 * m + 2] = avg(s.c[2 * m], s.c[2 * n]);
    d.c[4 * m + 3] = avg(s.c[2 * m + 1], s.c[2 * n + 1]);
  }
  return d;
}

// 2:1: output pair q from input pairs 2q and 2q + 1.
Line reduce2(const Line& s) {
  // Two input pairs are four pixels, hence the step of 4 per output pair. Luma averages
  // neighbouring pixels, while chroma averages entries two apart, because the entry in between is
  // the other component.
  Line r(s.width() / 2);
  for (int q = 0; q < r.width() / 2; ++q) {
    r.y[2 * q] = avg(s.y[4 * q], s.y[4 * q + 1]);
    r.y[2 * q + 1] = avg(s.y[4 * q + 2], s.y[4 * q + 3]);
    r.c[2 * q] = avg(s.c[4 * q], s.c[4 * q + 2]);          // U of pairs 2q, 2q + 1
    r.c[2 * q + 1] = avg(s.c[4 * q + 1], s.c[4 * q + 3]);  // V likewise
  }
  return r;
}

// 4:1: output pair q from input pairs 4q and 4q + 2; pairs 4q + 1 and 4q + 3
// do not contribute.
Line reduce4(const Line& s) {
  // Input pair 4q begins at pixel 8q and pair 4q + 2 at pixel 8q + 4. With the width a multiple of
  // 16 the result has a multiple of 4 pixels, so no half pair is left over.
  Line r(s.width() / 4);
  for (int q = 0; q < r.width() / 2; ++q) {
    r.y[2 * q] = avg(s.y[8 * q], s.y[8 * q + 1]);
    r.y[2 * q + 1] = avg(s.y[8 * q + 4], s.y[8 * q + 5]);
    r.c[2 * q] = avg(s.c[8 * q], s.c[8 * q + 4]);
    r.c[2 * q + 1] = avg(s.c[8 * q + 1], s.c[8 * q + 5]);
  }
  return r;
}

// Builds the picture lines without black lines or placement. A field has lp lines; modes 1 and 2
// are made from the even field alone, modes 0 and -1 need the odd field too.
std::vector<Line> interlaced_picture(const Geometry& g, const Input& in, bool uyvy, bool motion) {
  const int w = g.in_width, lp = g.in_height / 2;
  const std::vector<Line> even = read_lines(in.field_even, w, lp, uyvy);
  std::vector<Line> pic;
  if (g.mode == 1) {
    for (int k = 0; k < lp; ++k) pic.push_back(reduce2(even[k]));
    return pic;
  }
  if (g.mode == 2) {
    for (int k = 0; k < lp / 2; ++k) pic.push_back(reduce4(even[2 * k]));
    return pic;
  }
  // Read only after the reducing modes have returned, so at modes 1 and 2 a null odd or previous
  // field does not throw.
  const std::vector<Line> odd = read_lines(in.field_odd, w, lp, uyvy);
  // Starts as a plain copy, so lines that are not tested, above all the last one, keep their own
  // chroma.
  std::vector<Line> merged = odd;
  // With a single line pair there is no even line below to average with, so the previous field is
  // not read at all.
  if (motion && lp > 1) {
    // One line fewer than a field: the last odd line is never merged, so its predecessor is not
    // needed.
    const std::vector<Line> prev = read_lines(in.prev_field, w, lp - 1, uyvy);
    for (int i = 0; i + 1 < lp; ++i)
      merged[i] = merge(odd[i], prev[i], even[i], even[i + 1], static_cast<int>(in.threshold));
  }
  if (g.mode == 0) {
    for (int i = 0; i < lp; ++i) {
      pic.push_back(even[i]);
      pic.push_back(merged[i]);
    }
    return pic;
  }
  Line above;  // the doubled merged odd line of the line pair before
  // Each line pair yields four lines. With even lines of value 10 and 30 and odd lines of 20 and
  // 40 the picture is 10, 10, 15, 20, 25, 30, 35, 40.
  for (int i = 0; i < lp; ++i) {
    const Line de = double_line(even[i]), dm = double_line(merged[i]);
    // The first pair has no odd line above it, so its even line is repeated at the top. All later
    // pairs interpolate across the boundary between pairs.
    pic.push_back(i == 0 ? de : avg_lines(de, above));
    pic.push_back(de);
    pic.push_back(avg_lines(de, dm));
    pic.push_back(dm);
    above = dm;
  }
  return pic;
}

// Holds a reference, so the copies passed by value to the emit functions all fill the same Output.
// The at() calls throw when a picture and the frame size disagree, and the written mark separates
// a stored 0 from an untouched byte.
struct Writer {
  Output& o;
  void put(std::size_t i, uint8_t v) {
    o.frame.at(i) = v;
    o.written.at(i) = 1;
  }
};

// Lines of a 4:2:2 picture placed top-down; `black` draws the letterbox lines,
// otherwise the lines after the picture stay unwritten.
void emit_packed(const Geometry& g, const std::vector<Line>& pic, bool uyvy, bool black, Writer w) {
  const int ow = g.out_width(), oh = g.out_height(), t = black ? g.top : 0;
  for (int k = 0; k < oh; ++k) {
    // Frame row k shows picture line k - t; a negative p is in the upper black band and a p past
    // the picture in the lower one.
    const int p = k - t;
    const bool is_pic = p >= 0 && p < static_cast<int>(pic.size());
    if (!is_pic && !black) continue;
    for (int x = 0; x < ow; ++x) {
      // Black in YUV is luma 16 with neutral chroma 128, not zero bytes.
      const uint8_t y = is_pic ? pic[p].y[x] : 16, c = is_pic ? pic[p].c[x] : 128;
      const std::size_t at = (std::size_t(k) * ow + x) * 2;
      w.put(at, uyvy ? c : y);
      w.put(at + 1, uyvy ? y : c);
    }
  }
}

void emit_rgb24(const Geometry& g, const std::vector<Line>& pic, bool black, Writer w) {
  const int ow = g.out_width(), oh = g.out_height(), t = black ? g.top : 0;
  for (int k = 0; k < oh; ++k) {
    const int p = k - t;
    const bool is_pic = p >= 0 && p < static_cast<int>(pic.size());
    if (!is_pic && !black) continue;
    const std::size_t row = std::size_t(oh - 1 - k) * ow * 3;
    for (int x = 0; x < ow; ++x) {
      Bgr px{0, 0, 0};
      // Both pixels of a pair share one U and one V: pixels 4 and 5 both use c[4] and c[5].
      if (is_pic) px = yuv_to_bgr(pic[p].y[x], pic[p].c[x & ~1], pic[p].c[x | 1]);
      w.put(row + 3 * x, px.b);
      w.put(row + 3 * x + 1, px.g);
      w.put(row + 3 * x + 2, px.r);
    }
  }
}

// Picture planes of an I420 frame before placement: luma rows of out_width
// bytes and chroma rows of out_width / 2 bytes.
struct Planes {
  // The chroma vectors have one row for every two luma rows.
  std::vector<std::vector<uint8_t>> y, u, v;
};

Planes planes_of(const std::vector<Line>& pic) {
  Planes pl;
  for (const Line& l : pic) pl.y.push_back(l.y);
  // Each chroma row is the mean of two successive lines. An unpaired last line adds luma only, and
  // writing the test as q + 1 < size keeps an empty picture from wrapping the unsigned size.
  for (std::size_t q = 0; q + 1 < pic.size(); q += 2) {
    const Line &a = pic[q], &b = pic[q + 1];
    std::vector<uint8_t> u(a.c.size() / 2), v(a.c.size() / 2);
    for (std::size_t k = 0; k < u.size(); ++k) {
      u[k] = avg(a.c[2 * k], b.c[2 * k]);
      v[k] = avg(a.c[2 * k + 1], b.c[2 * k + 1]);
    }
    pl.u.push_back(u);
    pl.v.push_back(v);
  }
  return pl;
}

void emit_i420(const Geometry& g, const Planes& pl, bool black, bool hm, bool vm, Writer w) {
  const int ow = g.out_width(), oh = g.out_height(), cw = ow / 2, ch = oh / 2;
  // Planes follow one another as Y, U, V. The chroma plane size is a quarter of the luma size, the
  // same rounding as in destination_size. With an odd height it exceeds the rows filled below: at
  // 352 x 241 a plane has 21208 bytes but 120 rows of 176 cover 21120, and the rest stays
  // unwritten.
  const std::size_t u_plane = std::size_t(ow) * oh, v_plane = u_plane + u_plane / 4;
  // An odd top rounds down for chroma: with top 5 the luma picture starts at row 5 and the chroma
  // picture at row 2.
  const int t = black ? g.top : 0, tc = black ? g.top / 2 : 0;
  for (int r = 0; r < oh; ++r) {
    const int p = r - t;
    const bool is_pic = p >= 0 && p < static_cast<int>(pl.y.size());
    if (!is_pic && !black) continue;
    // Mirroring is applied to the frame position, not to the picture, so the black bands turn over
    // with it and an uneven extra line changes sides.
    const std::size_t row = std::size_t(vm ? oh - 1 - r : r) * ow;
    for (int x = 0; x < ow; ++x) w.put(row + (hm ? ow - 1 - x : x), is_pic ? pl.y[p][x] : 16);
  }
  for (int c = 0; c < ch; ++c) {
    const int q = c - tc;
    const bool is_pic = q >= 0 && q < static_cast<int>(pl.u.size());
    if (!is_pic && !black) continue;
    const std::size_t row = std::size_t(vm ? ch - 1 - c : c) * cw;
    for (int k = 0; k < cw; ++k) {
      const std::size_t col = hm ? cw - 1 - k : k;
      w.put(u_plane + row + col, is_pic ? pl.u[q][k] : 128);
      w.put(v_plane + row + col, is_pic ? pl.v[q][k] : 128);
    }
  }
}

// YUYVYYYY / UYVYYYYY: both read the same byte positions (see yuv.h).
Planes yuyvyyyy_planes(const Geometry& g, const uint8_t* src) {
  if (src == nullptr) throw std::invalid_argument("missing source buffer");
  const int w = g.in_width, h = g.in_height, units = w / 8;
  const std::size_t stride = std::size_t(w) * 3 / 2;
  // The first four luma bytes alternate with the chroma bytes; the last four stand together at the
  // end of the unit.
  static constexpr int kLuma[8] = {0, 2, 4, 6, 8, 9, 10, 11};
  // Entries 0 and 2 are the U positions, 1 and 3 the V positions.
  static constexpr int kChroma[4] = {1, 3, 5, 7};
  Planes pl;
  for (int r = 0; r < h; ++r) {
    std::vector<uint8_t> y(static_cast<std::size_t>(w));
    for (int k = 0; k < units; ++k)
      for (int i = 0; i < 8; ++i) y[8 * k + i] = src[r * stride + 12 * k + kLuma[i]];
    pl.y.push_back(y);
  }
  // A unit carries only two U and two V for its 8 pixels, while a chroma row needs four of each.
  // The even line supplies the first two and the odd line the last two, with no averaging.
  for (int p = 0; p < h / 2; ++p) {
    std::vector<uint8_t> u(static_cast<std::size_t>(w / 2)), v(static_cast<std::size_t>(w / 2));
    for (int k = 0; k < units; ++k)
      for (int line = 0; line < 2; ++line) {
        const uint8_t* unit = src + (2 * p + line) * stride + 12 * k;
        for (int j = 0; j < 2; ++j) {
          u[4 * k + 2 * line + j] = unit[kChroma[2 * j]];
          v[4 * k + 2 * line + j] = unit[kChroma[2 * j + 1]];
        }
      }
    pl.u.push_back(u);
    pl.v.push_back(v);
  }
  return pl;
}

void check_geometry(const Geometry& g, const Input& in) {
  auto fail = [](const std::string& why) { throw std::invalid_argument("oracle geometry: " + why); };
  // A multiple of 16 keeps the 4:1 reduction in whole pixel pairs and the 12-byte units whole.
  if (g.in_width < 16 || g.in_width % 16 != 0) fail("input width must be a positive multiple of 16");
  if (g.in_height < 2 || g.in_height % 2 != 0) fail("input height must be even and positive");
  if (g.mode < -1 || g.mode > 2) fail("mode must be -1 .. 2");
  if (g.top < 0 || g.bottom < 0) fail("black-line counts must not be negative");
  // The upper bound also makes the later conversion of the threshold to int exact.
  if (in.threshold > 765) fail("threshold must be 0 .. 765");
}

}  // namespace

const char* name(Converter c) {
  switch (c) {
    case Converter::YUYVToI420: return "YUYVToI420";
    case Converter::UYVYToI420: return "UYVYToI420";
    case Converter::YUYVToRGB24: return "YUYVToRGB24";
    case Converter::UYVYToRGB24: return "UYVYToRGB24";
    case Converter::YUYVYYYYToI420: return "YUYVYYYYToI420";
    case Converter::UYVYYYYYToI420: return "UYVYYYYYToI420";
    case Converter::RGB24ToRGB32: return "RGB24ToRGB32";
    case Converter::IntlYUYVToYUYV: return "IntlYUYVToYUYV";
    case Converter::IntlYUYVToYUYV_no_motion: return "IntlYUYVToYUYV_no_motion";
    case Converter::IntlUYVYToUYVY: return "IntlUYVYToUYVY";
    case Converter::IntlUYVYToUYVY_no_motion: return "IntlUYVYToUYVY_no_motion";
    case Converter::IntlUYVYToYUYV: return "IntlUYVYToYUYV";
    case Converter::IntlUYVYToYUYV_no_motion: return "IntlUYVYToYUYV_no_motion";
    case Converter::IntlYUYVToI420: return "IntlYUYVToI420";
    case Converter::IntlYUYVToI420_no_motion: return "IntlYUYVToI420_no_motion";
    case Converter::IntlUYVYToI420: return "IntlUYVYToI420";
    case Converter::IntlUYVYToI420_no_motion: return "IntlUYVYToI420_no_motion";
    case Converter::IntlYUYVToRGB24: return "IntlYUYVToRGB24";
    case Converter::IntlYUYVToRGB24_no_motion: return "IntlYUYVToRGB24_no_motion";
    case Converter::IntlUYVYToRGB24: return "IntlUYVYToRGB24";
    case Converter::IntlUYVYToRGB24_no_motion: return "IntlUYVYToRGB24_no_motion";
  }
  return "?";
}

bool is_interlaced(Converter c) { return traits(c).interlaced; }

// Table of supported size pairs. The output size alone selects the decimation mode, and any pair
// not listed gives nullopt.
std::optional<Geometry> accept_sizes(uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  // Rows with black lines accept output heights from the decimated input
  // height up to this bound.
  constexpr uint32_t kMaxOpenHeight = 1024;
  auto fixed = [&](int mode) {
    return Geometry{static_cast<int>(iw), static_cast<int>(ih), mode, 0, 0};
  };
  // For outputs that may be taller than the picture. The height test comes first, so the unsigned
  // subtraction cannot wrap. An odd surplus puts the additional line at the bottom: 480 lines in
  // 483 give top 1 and bottom 2.
  auto lines = [&](int mode, uint32_t min_height) -> std::optional<Geometry> {
    if (oh < min_height || oh > kMaxOpenHeight) return std::nullopt;
    const int extra = static_cast<int>(oh - min_height), top = extra / 2;
    return Geometry{static_cast<int>(iw), static_cast<int>(ih), mode, top, extra - top};
  };
  const bool h480_576 = ih == 480 || ih == 576;
  if (iw == 320 && ih == 240) {
    if (ow == 320 && oh == 240) return fixed(0);
    if (ow == 160 && oh == 120) return fixed(1);
  } else if (iw == 480 && h480_576) {
    // Only equal or greater heights pass: 480 lines fit into 576, but 576 lines into 480 are
    // refused.
    if (ow == 480 && (oh == 480 || oh == 576) && oh >= ih) return lines(0, ih);
  } else if (iw == 640 && ih == 480) {
    if (ow == 640 && oh == 480) return fixed(0);
    if (ow == 320 && oh == 240) return fixed(1);
    if (ow == 160 && oh == 120) return fixed(2);
    if (ow == 1280 && oh == 960) return fixed(-1);
  } else if (iw == 704 && h480_576) {
    if (ow == 704) return lines(0, ih);
    if (ow == 352) return lines(1, ih >> 1);
    if (ow == 176) return lines(2, ih >> 2);
  } else if (iw == 720 && h480_576) {
    if (ow == 720) return lines(0, ih);
  } else if (iw == 1280 && ih == 1024) {
    if (ow == 1280 && oh == 1024) return fixed(0);
  }
  return std::nullopt;
}

std::size_t source_size(Converter c, const Geometry& g) {
  const std::size_t w = static_cast<std::size_t>(g.in_width), h = static_cast<std::size_t>(g.in_height);
  const Traits t = traits(c);
  // Size of a single field buffer, not of the whole frame: 640 x 480 gives 240 lines of 1280
  // bytes.
  if (t.interlaced) return (h / 2) * 2 * w;
  switch (t.in) {
    case In::Yuyvyyyy: return h * (w * 3 / 2);
    case In::Rgb24: return h * w * 3;
    default: return h * w * 2;
  }
}

std::size_t destination_size(Converter c, const Geometry& g) {
  const std::size_t px = static_cast<std::size_t>(g.out_width()) * static_cast<std::size_t>(g.out_height());
  switch (traits(c).out) {
    // Each chroma plane is rounded down separately, which has to match the plane offsets in
    // emit_i420.
    case Out::I420: return px + 2 * (px / 4);
    case Out::Rgb24: return px * 3;
    case Out::Rgb32: return px * 4;
    default: return px * 2;
  }
}

// Validates, allocates a zeroed frame with nothing marked, then builds the picture and hands it to
// the output stage. The early returns leave that unmarked frame as the answer, so a comparison
// then expects the destination to be unchanged.
Output convert(Converter c, const Geometry& g, const Input& in) {
  check_geometry(g, in);
  const Traits t = traits(c);
  Output o;
  o.frame.assign(destination_size(c, g), 0);
  o.written.assign(o.frame.size(), 0);
  if (!t.converts) return o;
  // Progressive converters work at mode 0 only.
  if (!t.interlaced && g.mode != 0) return o;
  // Widening exists only for the interlaced converters that run the motion test.
  if (t.interlaced && !t.motion && g.mode == -1) return o;
  o.result = 1;
  Writer w{o};
  const bool uyvy_in = t.in == In::Uyvy;
  if (!t.interlaced) {
    // Progressive: the picture is the source frame itself, black lines around it.
    if (t.in == In::Yuyvyyyy) {
      emit_i420(g, yuyvyyyy_planes(g, in.src), true, in.h_mirror, in.v_mirror, w);
      return o;
    }
    const std::vector<Line> pic = read_lines(in.src, g.in_width, g.in_height, uyvy_in);
    if (t.out == Out::I420)
      emit_i420(g, planes_of(pic), true, in.h_mirror, in.v_mirror, w);
    else
      emit_rgb24(g, pic, true, w);
    return o;
  }
  const std::vector<Line> pic = interlaced_picture(g, in, uyvy_in, t.motion);
  // At mode -1 the picture starts at row 0 and g.top is ignored.
  const bool black = g.mode != -1;
  switch (t.out) {
    // The mirror flags are not passed on here; among all the converters only the progressive I420
    // ones honour them.
    case Out::I420: emit_i420(g, planes_of(pic), black, false, false, w); break;
    case Out::Rgb24: emit_rgb24(g, pic, black, w); break;
    case Out::Yuyv: emit_packed(g, pic, false, black, w); break;
    case Out::Uyvy: emit_packed(g, pic, true, black, w); break;
    case Out::Rgb32: break;
  }
  return o;
}

// Compares a whole destination buffer: written bytes must equal the model, and the others must
// still hold their value from before, so a stray write counts as a mismatch too. Both buffers need
// at least expected.frame.size() bytes.
std::size_t first_mismatch(const Output& expected, const uint8_t* before, const uint8_t* after) {
  for (std::size_t i = 0; i < expected.frame.size(); ++i) {
    const uint8_t want = expected.written[i] ? expected.frame[i] : before[i];
    if (after[i] != want) return i;
  }
  return npos;
}

// Fixed-point conversion in 64ths with no rounding term: y 235 with neutral chroma gives 74 * 219
// = 16206, and 16206 >> 6 = 253 in all three channels.
Bgr yuv_to_bgr(uint8_t y, uint8_t u, uint8_t v) {
  const int luma = 74 * (y > 16 ? y - 16 : 0);  // unsigned saturating subtract of 16
  const int cu = u - 128, cv = v - 128;
  const int sr = wrap16(luma + 102 * cv);             // within 16 bits for every input
  const int sg = wrap16(luma + (-25 * cu - 52 * cv));  // likewise
  // At y 255, u 255 the sum is 17686 + 16383 = 34069. Saturated it ends as 255, whereas wrapping
  // would make it negative and the blue 0.
  const int sb = sat16(luma + 129 * cu);               // can pass 32767: saturates
  return Bgr{clamp_byte(floor_shift6(sb)), clamp_byte(floor_shift6(sg)), clamp_byte(floor_shift6(sr))};
}

// Three times the summed distance of the three differences from their mean, kept in integers by
// not dividing. An equal change (20, 20, 20) scores 0, a lone change (0, 30, 0) scores 30 + 60 +
// 30 = 120. At a line end the missing neighbour counts as 0, so the equal change becomes (0, 20,
// 20) and scores 80.
int motion_score(int d_left, int d, int d_right) {
  const int s = d_left + d + d_right;
  auto mag = [](int a) { return a < 0 ? -a : a; };
  return mag(3 * d_left - s) + mag(3 * d - s) + mag(3 * d_right - s);
}

}  // namespace oracle
