// The module-wide vector constants of both paths, filled on the first frame of a path.
#include <atomic>
#include <cstring>

#include "core/core.h"

namespace orvelin {

p3_constant_set p3_constants;
sse2_constant_set sse2_constants;

namespace {

std::atomic<uint8_t> g_p3_ready{0}, g_sse2_ready{0};

template <int N>
void lanes16(uint8_t (&e)[N], int a, int b) {
  for (int i = 0; i < N; i += 4) {
    e[i] = static_cast<uint8_t>(a), e[i + 1] = static_cast<uint8_t>(a >> 8);
    e[i + 2] = static_cast<uint8_t>(b), e[i + 3] = static_cast<uint8_t>(b >> 8);
  }
}
template <int N>
void lanes16(uint8_t (&e)[N], int a) { lanes16(e, a, a); }
template <int N>
void lanes8(uint8_t (&e)[N], int a) { std::memset(e, a, N); }
template <int N>
void lanes32(uint8_t (&e)[N], uint32_t a) {
  for (int i = 0; i < N; i += 4) std::memcpy(e + i, &a, 4);
}

template <int N>
void fill_common(vector_constants<N>& k) {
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

void put32(uint8_t (&e)[16], uint32_t l0, uint32_t l1, uint32_t l2, uint32_t l3) {
  const uint32_t l[4] = {l0, l1, l2, l3};
  std::memcpy(e, l, 16);
}

}  // namespace

bool p3_constants_ready() { return g_p3_ready.load(std::memory_order_acquire) != 0; }
bool sse2_constants_ready() { return g_sse2_ready.load(std::memory_order_acquire) != 0; }

void init_p3_constants() {
  if (p3_constants_ready()) return;
  fill_common(p3_constants);
  g_p3_ready.store(1, std::memory_order_release);
}

void init_sse2_constants() {
  if (sse2_constants_ready()) return;
  fill_common(sse2_constants);
  lanes32(sse2_constants.k_dword_low_byte_mask, 0x000000ffu);
  lanes32(sse2_constants.k_dword_high_word_mask, 0xffff0000u);
  put32(sse2_constants.k_lane1_mask, 0, 0xffffffffu, 0, 0);
  put32(sse2_constants.k_lane0_lane3_mask, 0xffffffffu, 0, 0, 0xffffffffu);
  put32(sse2_constants.k_lane2_mask, 0, 0, 0xffffffffu, 0);
  g_sse2_ready.store(1, std::memory_order_release);
}

namespace test_hooks {
void constants_clear() {
  g_p3_ready.store(0);
  g_sse2_ready.store(0);
  std::memset(static_cast<void*>(&p3_constants), 0, sizeof p3_constants);
  std::memset(static_cast<void*>(&sse2_constants), 0, sizeof sse2_constants);
}
}  // namespace test_hooks

}  // namespace orvelin
