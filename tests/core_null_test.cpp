// Null contexts and pointers: every entry point refuses a null context (the grid size
// excepted, which never reads it), every converter a null buffer, and no call writes
// through a null output pointer.
#include <fstream>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "core_support.h"
#include "entry_points.h"

using namespace core_test;
using orvelin::ppl_context_pool;

namespace {

// Calls an entry point with a null context and every other argument zero (pointers null);
// true when it refuses: a result of 0 or a null pointer, or, without a result, returning.
template <class R, class... A>
bool refuses_null_context(R (*f)(ppl_context*, A...)) {
  if constexpr (std::is_void_v<R>) {
    f(nullptr, A{}...);
    return true;
  } else {
    return f(nullptr, A{}...) == R{};
  }
}

// True when an entry point gives a null context its answer: a refusal, but for the call
// below.
template <auto F>
bool answers_null_context() {
  return refuses_null_context(F);
}
// The grid's size is not read from the context, so a null one (asked before claiming a
// context, or when the pool is taken) gets it too.
template <>
bool answers_null_context<ppl_n_sub_windows>() {
  uint32_t cols = 0, rows = 0;
  return ppl_n_sub_windows(nullptr, &cols, &rows) == 48 && cols == 8 && rows == 6;
}

// The grid's size for a context, a null one included: 48, and 8 and 6 written through
// whichever output pointers are given.
void expect_grid_size(ppl_context* ctx) {
  uint32_t cols = 7, rows = 7;
  EXPECT_EQ(ppl_n_sub_windows(ctx, &cols, &rows), 48u);
  EXPECT_EQ(cols, 8u);
  EXPECT_EQ(rows, 6u);
  cols = rows = 7;
  EXPECT_EQ(ppl_n_sub_windows(ctx, nullptr, nullptr), 48u);
  EXPECT_EQ(ppl_n_sub_windows(ctx, &cols, nullptr), 48u);
  EXPECT_EQ(ppl_n_sub_windows(ctx, nullptr, &rows), 48u);
  EXPECT_EQ(cols * 10 + rows, 86u) << "the pointer given is still written";
}

struct entry {
  const char* name;
  bool (*answers)();
};
#define E(fn) entry{#fn, answers_null_context<fn>},
const entry entries[] = {ORVELIN_CONTEXT_ENTRY_POINTS(E)};
#undef E

class Nulls : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
    ASSERT_EQ(ppl_new_frame_size(c, 64, 16), 1);
  }
  std::vector<uint8_t> pool_bytes() const {
    const auto* p = reinterpret_cast<const uint8_t*>(ppl_context_pool);
    return {p, p + sizeof ppl_context_pool};
  }
  std::vector<uint8_t> context_bytes() const {
    const auto* p = reinterpret_cast<const uint8_t*>(c);
    return {p, p + sizeof *c};
  }
  ppl_context* c = nullptr;
};

TEST_F(Nulls, EveryEntryPointAnswersANullContext) {
  const std::vector<uint8_t> before = pool_bytes();
  for (const entry& e : entries) EXPECT_TRUE(e.answers()) << e.name;
  EXPECT_EQ(pool_bytes(), before) << "a null context reaches no slot";

  // The table holds every exported entry that takes a context.
  std::ifstream exports(ORVELIN_EXPORTS_FILE);
  ASSERT_TRUE(exports) << ORVELIN_EXPORTS_FILE;
  std::set<std::string> listed;
  for (const entry& e : entries) listed.insert(e.name);
  for (std::string name; std::getline(exports, name);) {
    if (name == "driver_entry" || name == "DllUnload" || name == "ppl_init") continue;
    EXPECT_EQ(listed.count(name), 1u) << name << " has no null-context case";
  }
}

TEST_F(Nulls, ANullContextWritesNoOutputPointer) {
  uint32_t x = 7, y = 7;
  int32_t step = 7, lo = 7, hi = 7, m[9] = {7};
  EXPECT_EQ(ppl_nf20_12_gamma(nullptr, &step, &lo, &hi), 0);
  EXPECT_EQ(ppl_set_contrast_c(nullptr, 5, &x, &y), 0);
  ppl_sensor_matrix(nullptr, m);
  EXPECT_EQ(x + y, 14u);
  EXPECT_EQ(step + lo + hi + m[0], 28);
}

TEST_F(Nulls, TheGridSizeNeedsNoContext) {
  const std::vector<uint8_t> before = pool_bytes();
  expect_grid_size(nullptr);
  EXPECT_EQ(pool_bytes(), before);
}

TEST_F(Nulls, NullOutputAndSourcePointersAreNotUsed) {
  expect_grid_size(c);
  ppl_sensor_matrix(c, nullptr);

  // The loaders refuse a null table and change nothing (the dekneel loaders report 0
  // for any table).
  ASSERT_EQ(ppl_set_gamma(c, 5), 1);
  const std::vector<uint8_t> before = context_bytes();
  EXPECT_EQ(ppl_copy_sensor_matrix(c, nullptr), 0);
  EXPECT_EQ(ppl_copy_r_dekneel_table(c, nullptr), 0);
  EXPECT_EQ(ppl_copy_g_dekneel_table(c, nullptr), 0);
  EXPECT_EQ(ppl_copy_b_dekneel_table(c, nullptr), 0);
  EXPECT_EQ(ppl_copy_contrast_table(c, nullptr), 0);
  EXPECT_EQ(ppl_copy_yuv_gamma_table(c, nullptr), 0);
  EXPECT_EQ(ppl_copy_rgb_gamma_table(c, nullptr), 0);
  EXPECT_EQ(context_bytes(), before);
}

TEST_F(Nulls, AFreedContextStillWorks) {
  EXPECT_EQ(ppl_free(c), 1);
  EXPECT_EQ(ppl_free(c), 1) << "a freed slot is still a slot";
  EXPECT_EQ(ppl_free(nullptr), 0);
  guarded src(64 * 16), dst(64 * 16 * 3 / 2);
  EXPECT_EQ(ppl_set_quality(c, 1), 1);
  EXPECT_EQ(BaylorToI420MMX(c, src.data(), dst.data(), 64, 16), 1);
  EXPECT_EQ(ppl_n_frame(c), 1u);
}

// ---- converters ----------------------------------------------------------------------
struct converter {
  const char* name;
  bayer_fn bayer;
  prog_fn prog;
  intl_fn intl;
  bool reads_prev;  // interlaced: runs the motion test
};
#define BAYER(fn) converter{#fn, fn, nullptr, nullptr, false}
#define PROG(fn) converter{#fn, nullptr, fn, nullptr, false}
#define INTL(fn, motion) converter{#fn, nullptr, nullptr, fn, motion}
const converter converters[] = {
    BAYER(BaylorToI420MMX), BAYER(BaylorToI420MMX_deci_2_1), BAYER(BaylorToI420MMX_intp_1_2),
    BAYER(BaylorToYUYVMMX), BAYER(BaylorToYUYVMMX_deci_2_1), BAYER(BaylorToYUYVMMX_intp_1_2),
    BAYER(BaylorToUYVYMMX), BAYER(BaylorToUYVYMMX_deci_2_1), BAYER(BaylorToUYVYMMX_intp_1_2),
    BAYER(BaylorToRGB24MMX), BAYER(BaylorToRGB24MMX_deci_2_1), BAYER(BaylorToRGB24MMX_intp_1_2),
    BAYER(BaylorToRGB32MMX), BAYER(BaylorToRGB32MMX_deci_2_1), BAYER(BaylorToRGB32MMX_intp_1_2),
    BAYER(ppl_process_blrtoi420), BAYER(ppl_process_blrtoyuyv), BAYER(ppl_process_blrtouyvy),
    BAYER(ppl_process_blrtorgb24), BAYER(ppl_process_blrtorgb32),
    PROG(YUYVToI420MMX), PROG(UYVYToI420MMX), PROG(YUYVToRGB24MMX), PROG(UYVYToRGB24MMX),
    PROG(YUYVYYYYToI420MMX), PROG(UYVYYYYYToI420MMX), PROG(RGB24ToRGB32MMX),
    PROG(ppl_process_yuyvtoi420), PROG(ppl_process_uyvytoi420), PROG(ppl_process_yuyvtorgb24),
    PROG(ppl_process_uyvytorgb24), PROG(ppl_process_yuyvyyyytoi420),
    PROG(ppl_process_uyvyyyyytoi420), PROG(ppl_process_rgb24torgb32),
    INTL(IntlYUYVToYUYVMMX, true), INTL(IntlYUYVToYUYVMMX_no_motion, false),
    INTL(IntlUYVYToUYVYMMX, true), INTL(IntlUYVYToUYVYMMX_no_motion, false),
    INTL(IntlUYVYToYUYVMMX, true), INTL(IntlUYVYToYUYVMMX_no_motion, false),
    INTL(IntlYUYVToI420MMX, true), INTL(IntlYUYVToI420MMX_no_motion, false),
    INTL(IntlUYVYToI420MMX, true), INTL(IntlUYVYToI420MMX_no_motion, false),
    INTL(IntlYUYVToRGB24MMX, true), INTL(IntlYUYVToRGB24MMX_no_motion, false),
    INTL(IntlUYVYToRGB24MMX, true), INTL(IntlUYVYToRGB24MMX_no_motion, false),
    INTL(ppl_process_intlyuyvtoyuyv, true), INTL(ppl_process_intluyvytouyvy, true),
    INTL(ppl_process_intlyuyvtoi420, true), INTL(ppl_process_intluyvytoi420, true),
    INTL(ppl_process_intlyuyvtorgb24, true), INTL(ppl_process_intluyvytorgb24, true),
};
#undef BAYER
#undef PROG
#undef INTL

// A frame of an accepted size (Bayer 64 x 16, YUV 320 x 240 at full size) in guarded
// buffers large enough for any output; `null` names the argument passed as null: 0 the
// context, 1 to 3 the sources (Bayer and progressive: the source is 1), 4 the destination.
struct frame {
  static constexpr uint32_t w = 320, h = 240;
  guarded src[3] = {guarded(4 * w * h, 0, 0x51), guarded(4 * w * h, 0, 0x52),
                    guarded(4 * w * h, 0, 0x53)};
  guarded dst{4 * 4 * w * h, 0, 0x44};

  uint8_t run(ppl_context* c, const converter& k, int null, size_t misalign = 0) {
    auto arg = [&](int i) -> uint8_t* {
      return null == i ? nullptr : src[i - 1].data() + misalign;
    };
    uint8_t* d = null == 4 ? nullptr : dst.data() + misalign;
    ppl_context* ctx = null == 0 ? nullptr : c;
    if (k.bayer) return k.bayer(ctx, arg(1), d, 64, 16);
    if (k.prog) return k.prog(ctx, arg(1), d, w, h, w, h);
    return k.intl(ctx, arg(1), arg(2), arg(3), d, w, h, w, h);
  }
  bool untouched() const {
    const uint8_t fill[3] = {0x51, 0x52, 0x53};
    for (int i = 0; i < 3; ++i)
      if (!src[i].guards_intact() || !src[i].all(fill[i], 0, src[i].size())) return false;
    return dst.guards_intact() && dst.all(0x44, 0, dst.size());
  }
};

TEST_F(Nulls, ConvertersRefuseANullContextOrBuffer) {
  int converted = 0;
  for (const converter& k : converters) {
    frame given;
    converted += given.run(c, k, -1);
    const int last_source = k.intl ? 3 : 1;
    for (int null = 0; null <= 4; ++null) {
      if (null > last_source && null < 4) continue;
      if (null == 1 && k.intl && !k.reads_prev) continue;  // the next test
      // Aligned (the dispatch) and misaligned (a substitute frame, were it not refused).
      for (size_t misalign : {0, 4}) {
        frame f;
        const std::vector<uint8_t> before = context_bytes();
        EXPECT_EQ(f.run(c, k, null, misalign), 0) << k.name << " null " << null;
        EXPECT_TRUE(f.untouched()) << k.name << " null " << null << " +" << misalign;
        EXPECT_EQ(context_bytes(), before) << k.name << ": nothing stored, no frame counted";
      }
    }
  }
  EXPECT_EQ(converted, 50) << "the frame converts when nothing is null";
}

// They never read it: a null one gives the frame that any other gives.
TEST_F(Nulls, NoMotionConvertersNeedNoPreviousField) {
  int converted = 0;
  for (const converter& k : converters) {
    if (!k.intl || k.reads_prev) continue;
    frame with, without;
    const uint8_t r = with.run(c, k, -1);
    converted += r;
    EXPECT_EQ(without.run(c, k, 1), r) << k.name;
    EXPECT_EQ(std::memcmp(with.dst.data(), without.dst.data(), with.dst.size()), 0) << k.name;
    EXPECT_TRUE(without.dst.guards_intact()) << k.name;
  }
  EXPECT_EQ(converted, 6) << "all but UYVY to YUYV, which converts nothing";
}

}  // namespace
