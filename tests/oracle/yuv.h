// Scalar model of the YUV-input and interlaced converters.
//
// This is the second, independent reading of the converters' arithmetic:
// whole-frame loops, one pixel at a time, explicit edge rules, no vectors
// and no line rings. It depends on nothing but the standard library, so the
// vector engine (8-pixel and 16-pixel paths) can be compared with it byte
// for byte. Both paths must give exactly these bytes.
//
// Conventions shared by every converter:
//   avg(a, b)  = (a + b + 1) >> 1 on bytes; nested averages round at each step.
//   Packed 4:2:2: YUYV bytes Y0 U Y1 V, UYVY bytes U Y0 V Y1. Every pixel has
//   one luma and one chroma byte; the chroma is U on even pixels, V on odd.
//   I420: Y plane (out_width x out_height), then the U plane at out_pixels and
//   the V plane out_pixels / 4 bytes after it; each chroma plane holds
//   out_height / 2 rows of out_width / 2 bytes (trailing bytes of a plane
//   region with an odd out_height are never written).
//   RGB24: bytes B, G, R per pixel, rows stored bottom-up (top line = last row).
//   Black: YUYV 16,128; UYVY 128,16; I420 Y 16, U = V = 128; RGB24 zero bytes.
//
// YUV to RGB24 (limited range, weights in 64ths):
//   y = 74 * max(Y - 16, 0), u = U - 128, v = V - 128,
//   R = clamp((y + 102 v) >> 6), G = clamp((y - 25 u - 52 v) >> 6),
//   B = clamp(sat16(y + 129 u) >> 6); >> is a floor shift, no rounding term.
//   Only the blue sum can leave 16 bits; it saturates, so Y = 255 with
//   U = 255 gives B = 255. Both pixels of a pair use the pair's U and V.
//
// Chroma motion test (odd-field line i, every line pair but the last):
//   d(j) = odd chroma(j) - prev chroma(j) along the line's chroma sequence
//   (U, V, U, V, ... one byte per pixel), with d(-1) = d(width) = 0 at every
//   mode: the frame's own edges are the only special columns.
//   S = d(j-1) + d(j) + d(j+1); score = sum over the three of |3 d - S|.
//   score > threshold: the chroma byte becomes avg(even line i, even line i+1)
//   at that byte. Luma never changes; decisions use unmerged bytes only.
//   The last line pair and every `_no_motion` converter take field_odd as read.
//
// Interlaced pictures (before the output stage), L = in_height / 2:
//   mode 0:  line 2i = even(i), line 2i+1 = merged odd(i)            (2L lines)
//   mode -1: D() doubles a line: pixel 2x = Y(x), 2x+1 = avg(Y(x), Y(x+1));
//            chroma pair 2m = C(m), 2m+1 = avg(C(m), C(m+1)); past the last
//            input pixel Y(w) = Y(w-2) and C(w/2) = C(w/2-1), nowhere else.
//            line 4i = avg(D(even i), D(merged odd i-1)) (line 0: D(even 0)),
//            4i+1 = D(even i), 4i+2 = avg(D(even i), D(merged odd i)),
//            4i+3 = D(merged odd i)                                  (4L lines)
//   mode 1:  line k = even(k) reduced 2:1: luma avg(Y(4q), Y(4q+1)),
//            avg(Y(4q+2), Y(4q+3)); U avg(U(2q), U(2q+1)), V likewise (L lines)
//   mode 2:  line k = even(2k) reduced 4:1: luma avg(Y(8q), Y(8q+1)),
//            avg(Y(8q+4), Y(8q+5)); U avg(U(4q), U(4q+2)), V likewise (L/2)
// Output frame, top to bottom: `top` black lines, the picture, `bottom` black
// lines, each count drawn exactly (odd counts too). At mode -1 no black line
// is drawn: the picture fills the first 4L lines and the rest is not written.
// I420 from a picture: Y row top + r = luma of picture line r; chroma row
// top / 2 + q (integer division) = avg of the chroma of picture lines 2q and
// 2q + 1; every other chroma row is black. Mirrors are never applied.
//
// Progressive converters convert at mode 0 only; at other modes they write
// nothing and return 0. They draw their black lines like the interlaced ones.
// The I420 ones honour the mirror flags: the mirrored planes are the exact
// mirror images of the unmirrored planes, black lines included (Y row r goes
// to out_height - 1 - r, chroma row c to out_height / 2 - 1 - c, column x to
// width - 1 - x). Progressive RGB24 ignores the mirrors.
//
// YUYVYYYY and UYVYYYYY (one mapping for both; they read the same bytes):
//   a line is 12-byte units of 8 pixels: luma of pixels 0..3 at bytes 0, 2,
//   4, 6, luma of pixels 4..7 at bytes 8..11, chroma bytes c0..c3 at 1, 3, 5,
//   7. For unit k of line pair p, with a0..a3 the chroma bytes of line 2p and
//   b0..b3 those of line 2p + 1, chroma row p gets
//     U[4k] = a0, V[4k] = a1, U[4k+1] = a2, V[4k+1] = a3,
//     U[4k+2] = b0, V[4k+2] = b1, U[4k+3] = b2, V[4k+3] = b3.
//   No averaging: every chroma byte lands in exactly one plane position.
//
// Converters that convert nothing write nothing and return 0: RGB24ToRGB32,
// both UYVY-to-YUYV interlaced converters, `_no_motion` converters at mode -1
// and progressive converters at modes other than 0. Every other call returns 1.
// (Every call counts a frame; the model has no frame counter.)
#ifndef ORVELIN_TESTS_ORACLE_YUV_H
#define ORVELIN_TESTS_ORACLE_YUV_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace oracle {

enum class Converter {
  YUYVToI420,
  UYVYToI420,
  YUYVToRGB24,
  UYVYToRGB24,
  YUYVYYYYToI420,
  UYVYYYYYToI420,
  RGB24ToRGB32,
  IntlYUYVToYUYV,
  IntlYUYVToYUYV_no_motion,
  IntlUYVYToUYVY,
  IntlUYVYToUYVY_no_motion,
  IntlUYVYToYUYV,
  IntlUYVYToYUYV_no_motion,
  IntlYUYVToI420,
  IntlYUYVToI420_no_motion,
  IntlUYVYToI420,
  IntlUYVYToI420_no_motion,
  IntlYUYVToRGB24,
  IntlYUYVToRGB24_no_motion,
  IntlUYVYToRGB24,
  IntlUYVYToRGB24_no_motion,
};

inline constexpr Converter kAllConverters[] = {
    Converter::YUYVToI420,
    Converter::UYVYToI420,
    Converter::YUYVToRGB24,
    Converter::UYVYToRGB24,
    Converter::YUYVYYYYToI420,
    Converter::UYVYYYYYToI420,
    Converter::RGB24ToRGB32,
    Converter::IntlYUYVToYUYV,
    Converter::IntlYUYVToYUYV_no_motion,
    Converter::IntlUYVYToUYVY,
    Converter::IntlUYVYToUYVY_no_motion,
    Converter::IntlUYVYToYUYV,
    Converter::IntlUYVYToYUYV_no_motion,
    Converter::IntlYUYVToI420,
    Converter::IntlYUYVToI420_no_motion,
    Converter::IntlUYVYToI420,
    Converter::IntlUYVYToI420_no_motion,
    Converter::IntlYUYVToRGB24,
    Converter::IntlYUYVToRGB24_no_motion,
    Converter::IntlUYVYToRGB24,
    Converter::IntlUYVYToRGB24_no_motion,
};

// The exported name without the "MMX" suffix, e.g. "IntlYUYVToI420_no_motion".
const char* name(Converter c);
bool is_interlaced(Converter c);

// The frame geometry a converter sees: input size, mode (-1 = 1:2, 0 = full
// size, 1 = 2:1, 2 = 4:1) and the black lines above and below the picture.
struct Geometry {
  int in_width = 0;
  int in_height = 0;
  int mode = 0;
  int top = 0;
  int bottom = 0;

  int out_width() const { return mode < 0 ? in_width * 2 : in_width >> mode; }
  int picture_height() const { return mode < 0 ? in_height * 2 : in_height >> mode; }
  int out_height() const { return picture_height() + top + bottom; }
  int out_pixels() const { return out_width() * out_height(); }
};

// The table of accepted input/output size pairs: mode and black lines, or
// nothing for a refused pair. Extra output lines split as top = extra / 2,
// bottom = the rest. Heights that the table leaves open-ended go up to 1024;
// 640 x 480 to 352 x 240 or 352 x 288 is refused.
std::optional<Geometry> accept_sizes(uint32_t in_width, uint32_t in_height, uint32_t out_width,
                                     uint32_t out_height);

// Bytes of the progressive source frame, or of one field of an interlaced one.
std::size_t source_size(Converter c, const Geometry& g);
// Bytes of the whole destination frame.
std::size_t destination_size(Converter c, const Geometry& g);

struct Input {
  const uint8_t* src = nullptr;         // progressive converters
  const uint8_t* prev_field = nullptr;  // interlaced: read only by the motion test
  const uint8_t* field_even = nullptr;  // interlaced: the even output lines
  const uint8_t* field_odd = nullptr;   // interlaced: the odd output lines
  uint32_t threshold = 50;              // motion threshold, 0 .. 765
  bool h_mirror = false;                // read by the progressive I420 converters only
  bool v_mirror = false;
};

struct Output {
  std::vector<uint8_t> frame;    // destination_size bytes; unwritten bytes hold 0
  std::vector<uint8_t> written;  // 1 for every byte the converter writes, else 0
  uint8_t result = 0;
};

// Runs one converter. Only the buffers the converter reads at this mode need
// to be given (e.g. field_odd and prev_field may be null at modes 1 and 2).
// Throws std::invalid_argument for a geometry or threshold outside the model.
Output convert(Converter c, const Geometry& g, const Input& in);

// Index of the first byte where `after` disagrees with the model (written
// bytes must equal frame, unwritten ones must equal `before`), or npos.
inline constexpr std::size_t npos = static_cast<std::size_t>(-1);
std::size_t first_mismatch(const Output& expected, const uint8_t* before, const uint8_t* after);

struct Bgr {
  uint8_t b, g, r;
};
Bgr yuv_to_bgr(uint8_t y, uint8_t u, uint8_t v);

// Motion score of a chroma byte from its own difference and its neighbours'.
int motion_score(int d_left, int d, int d_right);

}  // namespace oracle

#endif  // ORVELIN_TESTS_ORACLE_YUV_H
