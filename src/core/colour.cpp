// Sensor matrix, saturation, hue and contrast, folded into the colour coefficients of
// every Bayer converter.
#include <algorithm>
#include <cstring>

#include "core/blocks.h"
#include "core/core.h"

namespace orvelin {

// Identity in units of 1/256.
const int32_t default_sensor_matrix[9] = {256, 0, 0, 0, 256, 0, 0, 0, 256};

namespace {

// Colour sets in 1/4096: forward matrix (rows Y, chroma 1, chroma 2; columns R, G, B),
// inverse matrix (rows R, G, B; columns Y, chroma 1, chroma 2), pivot level.
struct colour_set {
  int32_t fwd[3][3];
  int32_t inv[3][3];
  int32_t pivot;
};
constexpr colour_set ycc_color_set = {
    {{1225, 2404, 467}, {-707, -1389, 2095}, {2095, -1754, -340}},
    {{4096, 0, 5616}, {4096, -1376, -2859}, {4096, 7094, 0}},
    128};
constexpr colour_set yuv_color_set = {
    {{1053, 2064, 401}, {-606, -1192, 1798}, {1798, -1507, -291}},
    {{4768, 0, 6537}, {4768, -1606, -3330}, {4768, 8262, 0}},
    128};

// Folds the circle onto a table for 0 to 90 degrees: 270 gives -sine_of(90). The angle must be at
// most 360, because 360 - a would wrap in unsigned arithmetic and the recursion would not end.
int32_t sine_of(uint32_t a) {
  if (a <= 90) return sine_table[a];
  if (a <= 180) return sine_table[180 - a];
  return -sine_of(360 - a);
}

// Row-major 3 x 3 product with rounding: (a x b + 2048) >> 12.
void mul_round12(const int32_t a[3][3], const int32_t b[3][3], int32_t out[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[i][j] = (a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + 2048) >> 12;
}

// In 1/64 units this limits a coefficient to -4.0 up to just under 4.0.
int16_t clamp_coef(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -256, 255)); }

}  // namespace

// Fills out with three row-major matrices in 1/256 units, RGB to RGB at 0, to YCC at 9 and to YUV
// at 18, then their offsets at 27 (YUV), 28 (YCC) and 29 (RGB). hue must already lie in 0 to 359.
void compute_color_matrices(uint32_t sat, uint32_t hue, int32_t contrast_c, int32_t out[30]) {
  const int32_t s = static_cast<int32_t>(sat);
  // Cosine as the sine of 90 - hue; adding 360 first keeps the unsigned difference from wrapping
  // when hue exceeds 90.
  const int32_t cs = (sine_of((90 + 360 - hue) % 360) * s) >> 8;
  const int32_t ss = (sine_of(hue) * s) >> 8;
  // 256 is neutral. Positive contrast counts double, so 127 gives 510 and -127 gives 129.
  const int32_t g = contrast_c >= 0 ? 256 + 2 * contrast_c : 256 + contrast_c;
  // Contrast scales only Y, while hue and saturation rotate and scale only the chroma pair. 16 * g
  // brings g to 1/4096 units.
  const int32_t m[3][3] = {{16 * g, 0, 0}, {0, cs, -ss}, {0, ss, cs}};
  int32_t t[3][3], tc[3][3], r[3][3];
  mul_round12(m, yuv_color_set.fwd, t);
  mul_round12(m, ycc_color_set.fwd, tc);
  mul_round12(ycc_color_set.inv, tc, r);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      out[18 + 3 * i + j] = (t[i][j] + 8) >> 4;
      out[9 + 3 * i + j] = (tc[i][j] + 8) >> 4;
      out[3 * i + j] = (r[i][j] + 8) >> 4;
    }
  // Keeps the pivot fixed: 32768 is 128 in 1/256 units, so g = 256 gives 0 and g = 510 gives
  // -32512.
  out[27] = 32768 - yuv_color_set.pivot * g;
  out[28] = 32768 - ycc_color_set.pivot * g;
  out[29] = (out[28] * ycc_color_set.inv[0][0]) >> 12;
}

colour_coefs derive_colour_coefs(const int32_t cm[30], const int32_t sm[9]) {
  colour_coefs k{};
  for (int which = 0; which < 3; ++which) {
    const int32_t* e = cm + 9 * which;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // 64-bit: the sensor matrix is unchecked and any entry may be extreme.
        const int64_t p = int64_t{e[3 * i]} * sm[j] + int64_t{e[3 * i + 1]} * sm[3 + j] +
                          int64_t{e[3 * i + 2]} * sm[6 + j];
        // p is in 1/65536 units and the result in 1/64, so an entry of 1.0 becomes 64. The RGB
        // matrix rounds in two steps, which is not the same as one: p = 384 gives 1 here but 0 in
        // the other branches.
        if (which == 0)
          k.rgb_matrix[3 * i + j] = clamp_coef((((p + 128) >> 8) + 2) >> 2);
        else if (which == 1)
          k.rgb_ycc_matrix[3 * i + j] = clamp_coef((p + 512) >> 10);
        else
          k.yuv_coef[3 * i + j] = clamp_coef((p + 512) >> 10);
      }
  }
  // 32 is half a level in 1/64 units.
  auto offset = [](int32_t e) { return static_cast<int16_t>(((e + 2) >> 2) + 32); };
  k.yuv_y_offset = offset(cm[27]);
  k.ycc_y_offset = offset(cm[28]);
  k.rgb_matrix_round = offset(cm[29]);
  return k;
}

// Tests each row at its extremes for inputs 0 to 255: positive coefficients at 255 with the others
// at 0, then the reverse. With an offset of 32, positive coefficients may sum to 128 (32672) but
// not 129 (32927).
bool colour_coefs_fit(const colour_coefs& k) {
  auto row_fits = [](const int16_t* c, int32_t o) {
    int32_t pos = 0, neg = 0;
    for (int i = 0; i < 3; ++i) (c[i] > 0 ? pos : neg) += c[i];
    return o + 255 * pos <= 32767 && o + 255 * neg >= -32768;
  };
  for (int r = 0; r < 3; ++r) {
    if (!row_fits(k.rgb_matrix + 3 * r, k.rgb_matrix_round)) return false;
    if (!row_fits(k.rgb_ycc_matrix + 3 * r, r == 0 ? k.ycc_y_offset : 32)) return false;
    if (!row_fits(k.yuv_coef + 3 * r, r == 0 ? k.yuv_y_offset : 32)) return false;
  }
  return true;
}

// Tests before the first write, so a refusal leaves the block's previous entries whole.
template <class B>
uint8_t build_color_matrix_t(ppl_context* c, B& b) {
  const colour_coefs k = derive_colour_coefs(c->color_matrices, c->sensor_matrix);
  if (!colour_coefs_fit(k)) return 0;
  for (int i = 0; i < 9; ++i) {
    fill_lanes(b.rgb_matrix[i], k.rgb_matrix[i]);
    fill_lanes(b.rgb_ycc_matrix[i], k.rgb_ycc_matrix[i]);
    fill_lanes(b.yuv_coef[i], k.yuv_coef[i]);
  }
  fill_lanes(b.yuv_y_offset, k.yuv_y_offset);
  fill_lanes(b.ycc_y_offset, k.ycc_y_offset);
  fill_lanes(b.rgb_matrix_round, k.rgb_matrix_round);
  return 1;
}
PPL_DEFINE_BUILDER(build_color_matrix)

namespace {

// The remainder keeps the sign of hue, so -30 becomes 330.
uint32_t normal_hue(int32_t hue) {
  int32_t h = hue % 360;
  return static_cast<uint32_t>(h < 0 ? h + 360 : h);
}

// Whether the coefficients that these settings give can be converted without a 16-bit
// overflow; settings that fail are refused before anything is stored.
bool settings_fit(uint32_t sat, uint32_t hue, int32_t contrast_c, const int32_t sm[9]) {
  int32_t cm[30];
  compute_color_matrices(sat, hue, contrast_c, cm);
  return colour_coefs_fit(derive_colour_coefs(cm, sm));
}

// Callers run settings_fit first and store contrast_c before this call, since the matrices are
// computed from it and the builders then read them.
uint8_t store_sat_hue(ppl_context* c, uint32_t sat, uint32_t hue) {
  c->saturation = sat;
  c->hue_degrees = hue;
  compute_color_matrices(sat, hue, c->contrast_c, c->color_matrices);
  return rebuild1(c, build_color_matrix_p3, build_color_matrix_sse2);
}

}  // namespace

// The defaults are applied without the fit test: the sensor matrix of the previous
// holder may not fit with the defaults of saturation and contrast, and the reset
// completes both before the converters see them.
void reset_sensor_matrix_unchecked(ppl_context* c) {
  std::memcpy(c->sensor_matrix, default_sensor_matrix, sizeof c->sensor_matrix);
  rebuild1(c, build_color_matrix_p3, build_color_matrix_sse2);
}

}  // namespace orvelin

using namespace orvelin;

extern "C" {

void ppl_sensor_matrix(ppl_context* c, int32_t out[9]) {
  PPL_REFUSE_NULL_VOID(c, out);
  std::memcpy(out, c->sensor_matrix, sizeof c->sensor_matrix);
}

uint8_t ppl_copy_sensor_matrix(ppl_context* c, const int32_t m[9]) {
  PPL_REFUSE_NULL(c, m);
  if (!colour_coefs_fit(derive_colour_coefs(c->color_matrices, m))) return 0;
  std::memcpy(c->sensor_matrix, m, sizeof c->sensor_matrix);
  return rebuild1(c, build_color_matrix_p3, build_color_matrix_sse2);
}

uint8_t ppl_reset_sensor_matrix(ppl_context* c) {
  // Goes through the fit test, so it can be refused under the current saturation and contrast.
  return ppl_copy_sensor_matrix(c, default_sensor_matrix);
}

PPL_GETTER(uint32_t, ppl_nf88_sat, saturation)
PPL_GETTER(uint32_t, ppl_hue_degree, hue_degrees)

uint8_t ppl_set_sat_hue(ppl_context* c, uint32_t sat, int32_t hue) {
  PPL_REFUSE_NULL(c);
  if (sat > 512) return 0;
  const uint32_t h = normal_hue(hue);
  if (!settings_fit(sat, h, c->contrast_c, c->sensor_matrix)) return 0;
  return store_sat_hue(c, sat, h);
}

uint8_t ppl_set_sat(ppl_context* c, uint32_t sat) {
  PPL_REFUSE_NULL(c);
  return ppl_set_sat_hue(c, sat, static_cast<int32_t>(c->hue_degrees));
}
uint8_t ppl_set_hue(ppl_context* c, int32_t hue) {
  PPL_REFUSE_NULL(c);
  return ppl_set_sat_hue(c, c->saturation, hue);
}
uint8_t ppl_reset_sat_hue(ppl_context* c) { return ppl_set_sat_hue(c, 256, 0); }

// Splits the signed value for the curve: 40 gives x = 40, y = 0 and -40 gives x = 0, y = 40. The
// outputs may be null and are left untouched on refusal.
uint8_t ppl_set_contrast_c(ppl_context* c, int32_t contrast, uint32_t* x_out, uint32_t* y_out) {
  PPL_REFUSE_NULL(c);
  if (contrast < -127 || contrast > 127) return 0;
  if (!settings_fit(c->saturation, c->hue_degrees, contrast, c->sensor_matrix)) return 0;
  const uint32_t x = contrast >= 0 ? static_cast<uint32_t>(contrast) : 0;
  const uint32_t y = contrast >= 0 ? 0 : static_cast<uint32_t>(-contrast);
  if (x_out) *x_out = x;
  if (y_out) *y_out = y;
  // Stored first, because ppl_set_contrast_xy tests and computes the matrices with it.
  c->contrast_c = contrast;
  return ppl_set_contrast_xy(c, x, y);
}

uint8_t ppl_set_contrast_xy(ppl_context* c, uint32_t x, uint32_t y) {
  PPL_REFUSE_NULL(c);
  if (x > 127) return 0;
  if (!settings_fit(c->saturation, c->hue_degrees, c->contrast_c, c->sensor_matrix)) return 0;
  build_contrast_curve(c->contrast_table, x, y);
  compose_contrast_gamma(c);
  return store_sat_hue(c, c->saturation, c->hue_degrees);
}

uint8_t ppl_reset_contrast(ppl_context* c) {
  PPL_REFUSE_NULL(c);
  // Tested before the store: a refusal inside ppl_set_contrast_xy would come after contrast_c had
  // changed.
  if (!settings_fit(c->saturation, c->hue_degrees, 0, c->sensor_matrix)) return 0;
  c->contrast_c = 0;
  return ppl_set_contrast_xy(c, 0, 0);
}

}  // extern "C"
