// The module-wide vector constants of both paths. Their values are fixed, so they are
// computed by the compiler: no frame fills them, so frames that start on several threads
// at once meet nothing being written.
#include "core/core.h"

namespace orvelin {
namespace {

template <int N>
constexpr void lanes16(uint8_t (&e)[N], int a, int b) {
  for (int i = 0; i < N; i += 4) {
    e[i] = static_cast<uint8_t>(a), e[i + 1] = static_cast<uint8_t>(a >> 8);
    e[i + 2] = static_cast<uint8_t>(b), e[i + 3] = static_cast<uint8_t>(b >> 8);
  }
}
template <int N>
constexpr void lanes16(uint8_t (&e)[N], int a) { lanes16(e, a, a); }
template <int N>
constexpr void lanes8(uint8_t (&e)[N], int a) {
  for (uint8_t& b : e) b = static_cast<uint8_t>(a);
}
// Double words in memory order, least significant byte first.
template <int N>
constexpr void put32(uint8_t (&e)[N], int lane, uint32_t a) {
  for (int i = 0; i < 4; ++i) e[4 * lane + i] = static_cast<uint8_t>(a >> (8 * i));
}
template <int N>
constexpr void lanes32(uint8_t (&e)[N], uint32_t a) {
  for (int lane = 0; lane < N / 4; ++lane) put32(e, lane, a);
}

template <int N>
constexpr void fill_common(vector_constants<N>& k) {
  lanes16(k.k_rgb_from_ycc_y_r128, 128);
  lanes16(k.k_rgb_from_ycc_u_r0, 0);
  lanes16(k.k_rgb_from_ycc_v_r175, 175);
  lanes16(k.k_rgb_from_ycc_y_g128, 128);
  lanes8(k.k_chroma_clamp_add144, 144);
  lanes16(k.k_rgb_from_ycc_u_gneg43, -43);
  lanes16(k.k_rgb_from_ycc_v_gneg89, -89);
  lanes16(k.k_rgb_from_ycc_y_b128, 128);
  lanes16(k.k_rgb_from_ycc_u_b222, 222);
  lanes16(k.k_rgb_from_ycc_v_b0, 0);
  lanes16(k.k_green_grad_threshold30, 30);
  lanes16(k.k_rgb_from_yuv_u_b129_v_r102, 129, 102);
  lanes16(k.k_even_byte_mask, 0x00ff);
  lanes32(k.k_yuyv_deci_luma_mask, 0x000000ffu);
  lanes16(k.k_rgb_from_yuv_u_gneg25_v_gneg52, -25, -52);
  lanes8(k.k_zero, 0);
  lanes16(k.k_y_black16, 16);
  lanes16(k.k_round_add32, 32);
  lanes16(k.k_y_scale74, 74);
  lanes16(k.k_odd_byte_mask, 0xff00);
  for (int i = 0; i < N; ++i) k.k_bgr24_interleave_mask[i] = i % 3 == 0 ? 0xff : 0;
  lanes16(k.k_chroma_offset128, 128);
  lanes32(k.k_dword_low_word_mask, 0x0000ffffu);
  lanes32(k.k_uyvy_deci_luma_mask, 0x0000ff00u);
  lanes8(k.k_y_clamp_add36, 36);
  lanes8(k.k_chroma_clamp_sub31, 31);
  lanes8(k.k_y_clamp_sub20, 20);
  lanes8(k.k_chroma_clamp_add15, 15);
}

constexpr p3_constant_set make_p3_constants() {
  p3_constant_set k{};
  fill_common(k);
  return k;
}

constexpr sse2_constant_set make_sse2_constants() {
  sse2_constant_set k{};
  fill_common(k);
  lanes32(k.k_dword_low_byte_mask, 0x000000ffu);
  lanes32(k.k_dword_high_word_mask, 0xffff0000u);
  put32(k.k_lane1_mask, 1, 0xffffffffu);
  put32(k.k_lane0_lane3_mask, 0, 0xffffffffu);
  put32(k.k_lane0_lane3_mask, 3, 0xffffffffu);
  put32(k.k_lane2_mask, 2, 0xffffffffu);
  return k;
}

}  // namespace

// constexpr: a compile error, not a fill at run time, if they ever stop being constants.
constexpr p3_constant_set p3_constants = make_p3_constants();
constexpr sse2_constant_set sse2_constants = make_sse2_constants();

}  // namespace orvelin
