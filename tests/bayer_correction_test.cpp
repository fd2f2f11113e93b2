// The raw-sample correction tables are kept between frames: a frame after any control
// they depend on changed must correct its samples as a fresh context with the same
// controls does.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "orvelin/orvelin.h"

namespace {

struct control_change {
  const char* name;
  std::function<void(ppl_context*)> set;
};

// The corrected source of one quality-3 frame.
std::vector<uint8_t> corrected(ppl_context* c, const std::vector<uint8_t>& raw, bool p3_only) {
  std::vector<uint8_t> src = raw;
  alignas(16) static uint8_t dst[64 * 12 * 3 / 2];
  ppl_set_P3_only(c, p3_only);
  EXPECT_EQ(ppl_process_blrtoi420(c, src.data(), dst, 64, 12), 1);
  return src;
}

TEST(BayerCorrection, TablesFollowEveryControlTheyDependOn) {
  std::vector<uint8_t> raw(64 * 12);
  std::mt19937 rng(5);
  for (uint8_t& x : raw) x = static_cast<uint8_t>(rng());
  uint8_t ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = static_cast<uint8_t>(255 - i);
  const control_change changes[] = {
      {"rgb gain", [](ppl_context* c) { ppl_set_rgb_gain(c, 300, 200, 400); }},
      {"r gain", [](ppl_context* c) { ppl_set_r_gain(c, 333); }},
      {"g gain", [](ppl_context* c) { ppl_set_g_gain(c, 100); }},
      {"b gain", [](ppl_context* c) { ppl_set_b_gain(c, 900); }},
      {"gain reset", [](ppl_context* c) { ppl_reset_rgb_gain(c); }},
      {"rgb delta", [](ppl_context* c) { ppl_set_rgb_delta(c, 9, -7, 30); }},
      {"r delta", [](ppl_context* c) { ppl_set_r_delta(c, -40); }},
      {"g delta", [](ppl_context* c) { ppl_set_g_delta(c, 12); }},
      {"b delta", [](ppl_context* c) { ppl_set_b_delta(c, 3); }},
      {"delta reset", [](ppl_context* c) { ppl_reset_rgb_delta(c); }},
      {"gamma", [](ppl_context* c) { ppl_set_gamma(c, 12); }},
      {"gamma table", [&ramp](ppl_context* c) { ppl_copy_rgb_gamma_table(c, ramp); }},
      {"gamma reset", [](ppl_context* c) { ppl_reset_gamma(c); }},
      {"all controls", [](ppl_context* c) { ppl_reset_all_controls(c); }},
  };
  ppl_context* c = ppl_init();
  ASSERT_NE(c, nullptr);
  std::vector<std::function<void(ppl_context*)>> so_far;
  for (const control_change& ch : changes) {
    SCOPED_TRACE(ch.name);
    corrected(c, raw, false);  // a frame with the controls before the change
    ch.set(c);
    so_far.push_back(ch.set);
    ppl_context* fresh = ppl_init();
    ASSERT_NE(fresh, nullptr);
    for (const auto& set : so_far) set(fresh);
    for (bool p3 : {false, true}) EXPECT_EQ(corrected(c, raw, p3), corrected(fresh, raw, p3));
    ppl_free(fresh);
  }
  // A context handed out again starts from the defaults, whatever its last holder set.
  ppl_set_rgb_gain(c, 700, 700, 700);
  corrected(c, raw, false);
  ppl_free(c);
  ppl_context* again = ppl_init();
  ppl_context* fresh = ppl_init();
  EXPECT_EQ(corrected(again, raw, false), corrected(fresh, raw, false));
  ppl_free(fresh);
  ppl_free(again);
}

}  // namespace
