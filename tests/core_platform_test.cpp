// CPU feature detection from fake CPUID leaves, and the floating-point bracket.
#include "core_support.h"
#include "platform/cpuid.h"
#include "platform/fpu.h"

using namespace core_test;
using namespace orvelin;

namespace {

// Feeds made-up CPUID answers to the feature detection and compares the resulting feature word bit
// by bit, then checks how nested floating-point brackets count their saves and restores. A test
// installs its leaves first and asks for features afterwards, because the detected word is
// remembered. CoreTest removes the fake leaves, the planned save failures and the bracket counts
// before and after each test, so the real processor is seen by a test that installs nothing.
class Platform : public CoreTest {};

// Builds a word from bit numbers, so bits({0, 4}) is 17. Repeated numbers are harmless, but each
// must lie in 0 to 31, the range a 32-bit shift allows.
uint32_t bits(std::initializer_list<int> b) {
  uint32_t w = 0;
  for (int i : b) w |= 1u << i;
  return w;
}

TEST_F(Platform, FeatureWordFromFakeLeaves) {
  struct row {
    const char* what;
    fake_cpu cpu;
    uint32_t expected;
  };
  // With the AMD vendor string all three bits reach the feature word and bit 24 comes with them,
  // although SSE is absent. With another vendor only bit 31 is kept.
  const uint32_t amd_ext = bits({22, 30, 31});
  const row rows[] = {
      {"SSE2 processor without extended leaves",
       fake_cpu("GenuineIntel", 2, edx_tsc | edx_mmx | edx_sse | edx_sse2, false, 0),
       bits({0, 4, 23, 24, 25, 26})},
      {"AMD processor with MMX extensions but no SSE",
       fake_cpu("AuthenticAMD", 1, edx_tsc | edx_mmx, true, amd_ext), bits({0, 4, 22, 23, 24, 30, 31})},
      {"the same extended leaf from another vendor",
       fake_cpu("CyrixInstead", 1, edx_tsc | edx_mmx, true, amd_ext), bits({0, 4, 23, 31})},
      {"highest standard leaf 0", fake_cpu("GenuineIntel", 0, 0xffffffffu, true, 0xffffffffu), 1u},
      {"only recorded bits of leaf 1 are kept",
       fake_cpu("GenuineIntel", 1, 0xffffffffu, false, 0), bits({0, 4, 23, 24, 25, 26})},
  };
  // The rows share one test without a reset between them, so they rely on install() making the
  // next detection start afresh.
  for (const row& r : rows) {
    r.cpu.install();
    detect_cpu_features();
    EXPECT_EQ(cpu_feature_word(), r.expected) << r.what;
  }
}

TEST_F(Platform, ExtendedLeavesOnlyWhenAdvertised) {
  fake_leaf leaves[] = {
      {0, {1, vendor_word("AuthenticAMD", 0), vendor_word("AuthenticAMD", 2),
           vendor_word("AuthenticAMD", 1)}},
      {1, {0, 0, 0, edx_mmx | edx_sse}},
      {0x80000000u, {0x80000000u, 0, 0, 0}},  // not above 0x80000000: no extended leaves
      {0x80000001u, {0, 0, 0, 0xffffffffu}},
  };
  // The leaf above the advertised maximum is filled with ones and the vendor is AMD, so reading it
  // by mistake would show up as bits 22, 30 and 31.
  test_hooks::cpuid_install_fake(leaves, 4);
  EXPECT_TRUE(cpu_has(cpu_integer_sse));
  EXPECT_EQ(cpu_feature_word(), bits({0, 23, 24, 25}));
}

TEST_F(Platform, DetectionRunsOnce) {
  const fake_cpu cpu("GenuineIntel", 2, edx_mmx | edx_sse | edx_sse2, false, 0);
  cpu.install();
  detect_cpu_features();
  const uint32_t w = cpu_feature_word();
  const uint32_t n = test_hooks::cpuid_executions();
  // Four is the full set of leaves: 0, 1, 0x80000000 and 0x80000001. The exact number is left
  // open, and only a rise after the second call counts as a failure.
  EXPECT_LE(n, 4u);
  detect_cpu_features();
  EXPECT_TRUE(cpu_has(cpu_sse2));
  EXPECT_EQ(cpu_feature_word(), w);
  EXPECT_EQ(test_hooks::cpuid_executions(), n);
}

TEST_F(Platform, RealProcessorHasBothPaths) {
  // x86-64 always has SSE2, so both paths are available here.
  EXPECT_TRUE(cpu_has(cpu_integer_sse));
  EXPECT_TRUE(cpu_has(cpu_sse2));
  EXPECT_TRUE(cpu_feature_word() & cpu_detected);
}

TEST_F(Platform, BracketCountsNestingAndFailsOnRequest) {
  {
    fp_bracket outer;
    EXPECT_TRUE(outer.ok());
    fp_bracket inner;
    EXPECT_TRUE(inner.ok());
    EXPECT_EQ(test_hooks::fp_read_counts().depth, 2u);
  }
  // Read after the block closes, since the destructors do the restoring: the depth is back to 0
  // while max_depth still remembers 2.
  auto n = test_hooks::fp_read_counts();
  EXPECT_EQ(n.saves, 2u);
  EXPECT_EQ(n.restores, 2u);
  EXPECT_EQ(n.depth, 0u);
  EXPECT_EQ(n.max_depth, 2u);

  // The count starts here, not at the two saves already made: the second bracket below fails, and
  // the third succeeds because the failure happens once.
  test_hooks::fp_fail_save_at(2);
  {
    fp_bracket first;
    fp_bracket second;
    fp_bracket third;
    EXPECT_TRUE(first.ok());
    EXPECT_FALSE(second.ok());
    EXPECT_TRUE(third.ok());
  }
  n = test_hooks::fp_read_counts();
  EXPECT_EQ(n.failures, 1u);
  EXPECT_EQ(n.saves, n.restores) << "a failed save is never restored";
}

}  // namespace
