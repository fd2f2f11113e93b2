// The exported converters: a guard around the dispatchers, and the plain substitute
// frames written when vector code may not run.
#include <cstdint>
#include <cstring>

#include "core/core.h"
#include "platform/cpuid.h"
#include "platform/fpu.h"

namespace orvelin {
namespace {

// Guards the exported converters. Each one expands from a macro into a call of the Bayer,
// progressive or interlaced guard template, which refuses null arguments, checks 8-byte alignment,
// the integer SSE flag and the floating-point bracket, and only then calls the dispatcher. When a
// check after the null test fails, the guard's local lambda writes a substitute frame and returns
// 0. Nulls must be refused first, because the substitute itself reads the source and writes dst.
// The bracket object lives until the guard returns, so it spans the whole dispatcher call.
bool aligned8(const void* p) { return reinterpret_cast<uintptr_t>(p) % 8 == 0; }

// A substitute frame is written only for sizes within the largest frames the library
// converts: no caller's buffer holds more, and a larger size (a side up to 2^32 - 1) is a
// mistake to refuse, not a frame. Within them every byte count fits with room to spare.
bool substitute_size(uint32_t w, uint32_t h, uint32_t max_w, uint32_t max_h) {
  // Both sides are bounded before any product is formed: the largest output is 2560 * 2048 =
  // 5242880 pixels, or 20971520 bytes at 4 bytes each, which fits even a 32-bit size_t.
  return w > 0 && h > 0 && w <= max_w && h <= max_h;
}
bool substitute_sizes(uint32_t iw, uint32_t ih, uint32_t ow, uint32_t oh) {
  return substitute_size(iw, ih, max_in_width, max_in_height) &&
         substitute_size(ow, oh, max_out_width, max_out_height);
}

// Copies n bytes of a source that holds `available`, never reading past it; the bytes a
// short source cannot provide are set to 0x80, a neutral grey.
uint8_t* copy_limited(uint8_t* dst, const uint8_t* src, uint64_t n, uint64_t available) {
  // With n = 100 and available = 60, 60 bytes are copied and 40 filled; with available >= n the
  // fill has length 0. The result points past all n bytes, filled ones included, so calls can be
  // chained.
  const uint64_t copied = available < n ? available : n;
  std::memcpy(dst, src, copied);
  std::memset(dst + copied, 0x80, n - copied);
  return dst + n;
}

// Raw bytes as luma followed by neutral chroma: the I420 arrangement.
void substitute_planar(uint8_t* dst, const uint8_t* src, uint64_t n, uint64_t available) {
  // For n = 307200 the chroma fill starts at dst + 307200 and covers 153600 bytes, both
  // quarter-size planes at once.
  std::memset(copy_limited(dst, src, n, available), 0x80, n / 2);
}
void substitute_white(uint8_t* dst, uint32_t bytes_per_pixel, uint64_t n) {
  // All bytes are equal, so the channel order does not matter and no source is read.
  std::memset(dst, 0xff, bytes_per_pixel * n);
}

// Selects the layout of the substitute frame only; a real conversion is decided by the dispatcher
// passed beside it.
enum class out_kind { planar, rgb24, rgb32 };

uint64_t bayer_output_pixels(uint32_t w, uint32_t h, int32_t mode) {
  // One operand is widened first, so the product is not formed in 32 bits. For 640 x 480, mode 1
  // gives 76800 pixels, mode 0 gives 307200 and mode -1 gives 1228800.
  const uint64_t n = uint64_t{w} * h;
  return mode > 0 ? n / 4 : mode < 0 ? 4 * n : n;
}

// The Bayer entries take no output size, so the mode fixed by each exported name determines how
// much may be written. The source is not const because the walk corrects the Bayer frame in place.
template <class Dispatch>
uint8_t bayer_converter(ppl_context* c, uint8_t* src, uint8_t* dst, uint32_t w, uint32_t h,
                        int32_t mode, out_kind kind, Dispatch dispatch) {
  PPL_REFUSE_NULL(c, src, dst);
  // The output follows from the input by the mode, at 1:2 up to the largest output.
  auto substitute = [&]() -> uint8_t {
    // An unusable size leaves dst untouched, yet returns the same 0 as a written substitute.
    if (!substitute_size(w, h, max_in_width, max_in_height)) return 0;
    const uint64_t n = bayer_output_pixels(w, h, mode);
    // The source holds one byte per pixel. At mode -1 a 640 x 480 source supplies 307200 of the
    // 1228800 luma bytes and the rest become 0x80; at mode 1 only its first 76800 bytes are used.
    if (kind == out_kind::planar) substitute_planar(dst, src, n, uint64_t{w} * h);
    else substitute_white(dst, kind == out_kind::rgb24 ? 3 : 4, n);
    return 0;
  };
  // The CPU test comes before the bracket is constructed, so a processor without integer SSE goes
  // straight to the substitute.
  if (!aligned8(src) || !aligned8(dst) || !cpu_has(cpu_integer_sse)) return substitute();
  fp_bracket fp;
  if (!fp.ok()) return substitute();
  // The destination is sized for this mode: never convert at another.
  if (!ppl_set_decimation(c, mode, 0, 0)) return substitute();
  // The dispatcher receives no mode argument: it works from the one just set in the context.
  return dispatch(c, src, dst, w, h);
}

// Here the caller states the output size, and src_bytes tells how much the source holds, since
// that differs by format.
template <class Dispatch>
uint8_t prog_converter(ppl_context* c, const uint8_t* src, uint8_t* dst, uint32_t iw,
                       uint32_t ih, uint32_t ow, uint32_t oh, out_kind kind,
                       uint64_t src_bytes, Dispatch dispatch) {
  PPL_REFUSE_NULL(c, src, dst);
  auto substitute = [&]() -> uint8_t {
    if (!substitute_sizes(iw, ih, ow, oh)) return 0;
    const uint64_t n = uint64_t{ow} * oh;
    // src_bytes was computed before the size check and may have wrapped for huge sides, but it is
    // used only once the sizes have passed. A 640 x 480 source of 614400 bytes fills half the luma
    // of a 1280 x 960 output.
    if (kind == out_kind::planar) substitute_planar(dst, src, n, src_bytes);
    else substitute_white(dst, kind == out_kind::rgb24 ? 3 : 4, n);
    return 0;
  };
  if (!aligned8(src) || !aligned8(dst) || !cpu_has(cpu_integer_sse)) return substitute();
  fp_bracket fp;
  if (!fp.ok()) return substitute();
  return dispatch(c, src, dst, iw, ih, ow, oh);
}

enum class intl_out { fields, i420, rgb24 };

// The motion flag only decides whether a null prev is refused; the driver that runs follows from
// the dispatcher.
template <class Dispatch>
uint8_t intl_converter(ppl_context* c, bool motion, const uint8_t* prev, const uint8_t* even,
                       const uint8_t* odd, uint8_t* dst, uint32_t iw, uint32_t ih, uint32_t ow,
                       uint32_t oh, intl_out kind, Dispatch dispatch) {
  if (intl_null_refused(c, motion, prev, even, odd, dst)) return 0;
  auto substitute = [&]() -> uint8_t {
    if (!substitute_sizes(iw, ih, ow, oh)) return 0;
    const uint64_t n = uint64_t{ow} * oh;
    const uint64_t field = uint64_t{iw} * ih;  // ih / 2 lines of 2 x iw bytes
    // The inner call writes the even field and returns dst + n, where the outer one puts the odd
    // field: 2 * n bytes, the fields one after the other and not interleaved by line.
    if (kind == intl_out::fields) copy_limited(copy_limited(dst, even, n, field), odd, n, field);
    else if (kind == intl_out::i420) substitute_planar(dst, even, n, field);
    else substitute_white(dst, 3, n);
    return 0;
  };
  // A null prev counts as aligned, since 0 % 8 is 0, so a _no_motion converter called without one
  // still converts. A misaligned prev leads to the substitute even there.
  if (!aligned8(prev) || !aligned8(even) || !aligned8(odd) || !aligned8(dst) ||
      !cpu_has(cpu_integer_sse))
    return substitute();
  fp_bracket fp;
  if (!fp.ok()) return substitute();
  return dispatch(c, prev, even, odd, dst, iw, ih, ow, oh);
}

}  // namespace
}  // namespace orvelin

using namespace orvelin;

#define PPL_BAYER_CONVERTER(name, mode, kind, dispatcher)                         \
  uint8_t name(PPL_BAYER_ARGS) {                                                  \
    return bayer_converter(ctx, src, dst, width, height, mode, out_kind::kind, dispatcher); \
  }
// src_bytes is pasted into the function body, so its expression can use the parameters in_width
// and in_height.
#define PPL_PROG_CONVERTER(name, kind, src_bytes, dispatcher)                                  \
  uint8_t name(PPL_PROG_ARGS) {                                                                \
    return prog_converter(ctx, src, dst, in_width, in_height, out_width, out_height,          \
                          out_kind::kind, src_bytes, dispatcher);                              \
  }
// The motion flag is derived from the spelling of the exported name: renaming a converter to or
// from a _no_motion ending changes which null arguments it refuses.
#define PPL_INTL_CONVERTER(name, kind, dispatcher)                                             \
  uint8_t name(PPL_INTL_ARGS) {                                                                \
    return intl_converter(ctx, runs_motion_test(#name), prev_field, even_field, odd_field, dst, \
                          in_width, in_height, out_width, out_height, intl_out::kind,          \
                          dispatcher);                                                         \
  }

#define PACKED_422_BYTES (uint64_t{2} * in_width * in_height)
// Three bytes for two pixels: 640 x 480 gives 460800. Dividing last avoids rounding 3 / 2 down to
// 1.
#define PACKED_420_BYTES (uint64_t{3} * in_width * in_height / 2)

extern "C" {

// Three names share each dispatcher and differ only in the mode.
PPL_BAYER_CONVERTER(BaylorToI420MMX, 0, planar, ppl_process_blrtoi420)
PPL_BAYER_CONVERTER(BaylorToI420MMX_deci_2_1, 1, planar, ppl_process_blrtoi420)
PPL_BAYER_CONVERTER(BaylorToI420MMX_intp_1_2, -1, planar, ppl_process_blrtoi420)
PPL_BAYER_CONVERTER(BaylorToYUYVMMX, 0, planar, ppl_process_blrtoyuyv)
PPL_BAYER_CONVERTER(BaylorToYUYVMMX_deci_2_1, 1, planar, ppl_process_blrtoyuyv)
PPL_BAYER_CONVERTER(BaylorToYUYVMMX_intp_1_2, -1, planar, ppl_process_blrtoyuyv)
PPL_BAYER_CONVERTER(BaylorToUYVYMMX, 0, planar, ppl_process_blrtouyvy)
PPL_BAYER_CONVERTER(BaylorToUYVYMMX_deci_2_1, 1, planar, ppl_process_blrtouyvy)
PPL_BAYER_CONVERTER(BaylorToUYVYMMX_intp_1_2, -1, planar, ppl_process_blrtouyvy)
PPL_BAYER_CONVERTER(BaylorToRGB24MMX, 0, rgb24, ppl_process_blrtorgb24)
PPL_BAYER_CONVERTER(BaylorToRGB24MMX_deci_2_1, 1, rgb24, ppl_process_blrtorgb24)
PPL_BAYER_CONVERTER(BaylorToRGB24MMX_intp_1_2, -1, rgb24, ppl_process_blrtorgb24)
PPL_BAYER_CONVERTER(BaylorToRGB32MMX, 0, rgb32, ppl_process_blrtorgb32)
PPL_BAYER_CONVERTER(BaylorToRGB32MMX_deci_2_1, 1, rgb32, ppl_process_blrtorgb32)
PPL_BAYER_CONVERTER(BaylorToRGB32MMX_intp_1_2, -1, rgb32, ppl_process_blrtorgb32)

PPL_PROG_CONVERTER(YUYVToI420MMX, planar, PACKED_422_BYTES, ppl_process_yuyvtoi420)
PPL_PROG_CONVERTER(UYVYToI420MMX, planar, PACKED_422_BYTES, ppl_process_uyvytoi420)
PPL_PROG_CONVERTER(YUYVToRGB24MMX, rgb24, PACKED_422_BYTES, ppl_process_yuyvtorgb24)
PPL_PROG_CONVERTER(UYVYToRGB24MMX, rgb24, PACKED_422_BYTES, ppl_process_uyvytorgb24)
PPL_PROG_CONVERTER(YUYVYYYYToI420MMX, planar, PACKED_420_BYTES, ppl_process_yuyvyyyytoi420)
PPL_PROG_CONVERTER(UYVYYYYYToI420MMX, planar, PACKED_420_BYTES, ppl_process_uyvyyyyytoi420)
PPL_PROG_CONVERTER(RGB24ToRGB32MMX, rgb32, uint64_t{3} * in_width * in_height,
                   ppl_process_rgb24torgb32)

PPL_INTL_CONVERTER(IntlYUYVToYUYVMMX, fields, ppl_process_intlyuyvtoyuyv)
PPL_INTL_CONVERTER(IntlYUYVToYUYVMMX_no_motion, fields, ppl_process_intlyuyvtoyuyv_no_motion)
PPL_INTL_CONVERTER(IntlUYVYToUYVYMMX, fields, ppl_process_intluyvytouyvy)
PPL_INTL_CONVERTER(IntlUYVYToUYVYMMX_no_motion, fields, ppl_process_intluyvytouyvy_no_motion)
PPL_INTL_CONVERTER(IntlUYVYToYUYVMMX, fields, ppl_process_intluyvytoyuyv)
PPL_INTL_CONVERTER(IntlUYVYToYUYVMMX_no_motion, fields, ppl_process_intluyvytoyuyv_no_motion)
PPL_INTL_CONVERTER(IntlYUYVToI420MMX, i420, ppl_process_intlyuyvtoi420)
PPL_INTL_CONVERTER(IntlYUYVToI420MMX_no_motion, i420, ppl_process_intlyuyvtoi420_no_motion)
PPL_INTL_CONVERTER(IntlUYVYToI420MMX, i420, ppl_process_intluyvytoi420)
PPL_INTL_CONVERTER(IntlUYVYToI420MMX_no_motion, i420, ppl_process_intluyvytoi420_no_motion)
PPL_INTL_CONVERTER(IntlYUYVToRGB24MMX, rgb24, ppl_process_intlyuyvtorgb24)
PPL_INTL_CONVERTER(IntlYUYVToRGB24MMX_no_motion, rgb24, ppl_process_intlyuyvtorgb24_no_motion)
PPL_INTL_CONVERTER(IntlUYVYToRGB24MMX, rgb24, ppl_process_intluyvytorgb24)
PPL_INTL_CONVERTER(IntlUYVYToRGB24MMX_no_motion, rgb24, ppl_process_intluyvytorgb24_no_motion)

}  // extern "C"
