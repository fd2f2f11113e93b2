// Frame geometry, decimation, accepted size pairs, the statistics grid and the output
// geometry of both parameter blocks.
#include <string>

#include "core_support.h"

using namespace core_test;

namespace {

// Drives ppl_new_frame_size, ppl_set_decimation and ppl_new_frame_sizes, and checks what they
// store in the context and in its two parameter blocks. An accepted call derives the output size
// from the input size, the mode and the black lines, then rebuilds the grid and the pointer steps.
// A refused call must change nothing, which the tests prove by comparing a snapshot taken before
// it. State carries over from one call to the next within a test, so the order of calls matters.
class Geometry : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    c = ppl_init();
  }
  // Covers the mode, black lines and sizes that a refused call must leave alone. The parameter
  // blocks are not part of it and are checked separately where they matter.
  struct snapshot {
    int32_t mode, top, bottom, iw, ih, ow, oh, op;
    bool operator==(const snapshot& o) const {
      return mode == o.mode && top == o.top && bottom == o.bottom && iw == o.iw && ih == o.ih &&
             ow == o.ow && oh == o.oh && op == o.op;
    }
  };
  snapshot snap() const {
    // Filled by position, so this order must match the order of the snapshot's fields.
    return {c->decimation, c->top_black_lines, c->bottom_black_lines, c->in_width, c->in_height,
            c->out_width, c->out_height, c->out_pixels};
  }
  ppl_context* c = nullptr;
};

TEST_F(Geometry, InputSizeLimits) {
  EXPECT_EQ(ppl_new_frame_size(c, 1280, 1024), 1);
  EXPECT_EQ(c->in_pixels, 1280 * 1024);
  EXPECT_EQ(c->in_pixels_div8, 1280 * 1024 / 8);
  const snapshot s = snap();
  // The sizes fail on range (64 to 1280 wide, 12 to 1024 high), on a width that is no multiple of
  // 8, or on an odd height. 0x40000000 x 16 is 2 to the power 34, which wraps to 0 in 32 bits, so
  // the sides must be checked before any product is trusted.
  const uint32_t refused[][2] = {
      {1281, 1024}, {1280, 1025}, {1282, 960}, {0x40000000u, 16}, {63 * 8 / 8, 12},
      {56, 12},     {64, 10},     {66, 12},    {100, 12},         {64, 13},
  };
  for (auto& r : refused) {
    EXPECT_EQ(ppl_new_frame_size(c, r[0], r[1]), 0) << r[0] << " x " << r[1];
    EXPECT_TRUE(snap() == s);
  }
  // The smallest accepted frame, then one step up in each direction: 8 pixels and 2 lines.
  EXPECT_EQ(ppl_new_frame_size(c, 64, 12), 1);
  EXPECT_EQ(ppl_new_frame_size(c, 72, 14), 1);
}

TEST_F(Geometry, OutputFollowsModeAndBlackLines) {
  ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
  // Mode -1 doubles both sides, while mode 2 below divides them by four.
  ASSERT_EQ(ppl_set_decimation(c, -1, 0, 0), 1);
  EXPECT_EQ(c->out_width, 1280);
  EXPECT_EQ(c->out_height, 960);
  EXPECT_EQ(c->out_pixels, 1280 * 960);
  ASSERT_EQ(ppl_set_decimation(c, 2, 0, 0), 1);
  EXPECT_EQ(c->out_width, 160);
  EXPECT_EQ(c->out_width_div2, 80);
  EXPECT_EQ(c->out_pixels_div4, 160 * 120 / 4);

  ASSERT_EQ(ppl_new_frame_size(c, 720, 480), 1);
  // Black lines add to the output height: 480 + 48 + 48 is 576, and the pixel count includes them.
  ASSERT_EQ(ppl_set_decimation(c, 0, 48, 48), 1);
  EXPECT_EQ(c->out_height, 576);
  EXPECT_EQ(c->out_pixels, 720 * 576);
  ASSERT_EQ(ppl_new_frame_size(c, 704, 480), 1);
  EXPECT_EQ(c->out_pixels, 704 * 576) << "black lines are kept";
  EXPECT_EQ(ppl_decimation_top_black_lines(c), 48);
  EXPECT_EQ(ppl_decimation_bottom_black_lines(c), 48);
}

TEST_F(Geometry, DecimationRefusals) {
  ASSERT_EQ(ppl_new_frame_size(c, 1280, 1024), 1);
  ASSERT_EQ(ppl_set_decimation(c, 1, 2, 3), 1);
  const snapshot s = snap();
  orvelin::test_hooks::fp_reset_counts();
  EXPECT_EQ(ppl_set_decimation(c, 1, 2, 3), 1) << "unchanged: returns at once";
  // The geometry is rebuilt inside a save bracket, so no saves means the call returned before any
  // rebuilding.
  EXPECT_EQ(orvelin::test_hooks::fp_read_counts().saves, 0u);
  // Modes run from -1 to 2 and line counts may not be negative. The others are too tall: doubling
  // gives 2048 lines and one more is refused, and 1024 + 1100 is 2124. Two INT32_MAX counts would
  // wrap to -2 in 32 bits and pass as 1022 lines, so the sum must not be formed that way.
  const int32_t refused[][3] = {{3, 0, 0}, {-2, 0, 0}, {0, -1, 0}, {0, 0, -5},
                                {-1, 0, 1}, {0, 1100, 0}, {0, INT32_MAX, INT32_MAX}};
  for (auto& r : refused) {
    EXPECT_EQ(ppl_set_decimation(c, r[0], r[1], r[2]), 0) << r[0] << " " << r[1] << " " << r[2];
    EXPECT_TRUE(snap() == s);
  }
  EXPECT_EQ(ppl_set_decimation(c, -1, 0, 0), 1) << "2560 x 2048 still fits";
  EXPECT_EQ(c->out_pixels, 2560 * 2048);
  EXPECT_EQ(ppl_reset_decimation(c), 1);
  EXPECT_EQ(ppl_decimation(c), 0);
}

TEST_F(Geometry, SaveFailureStoresNothing) {
  ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
  const snapshot s = snap();
  // The arguments below are all acceptable, which leaves the failed save as the only reason to
  // return 0.
  orvelin::test_hooks::fp_fail_all_saves(true);
  EXPECT_EQ(ppl_new_frame_size(c, 320, 240), 0);
  EXPECT_EQ(ppl_set_decimation(c, 1, 0, 0), 0);
  EXPECT_EQ(ppl_new_frame_sizes(c, 704, 480, 704, 576), 0);
  EXPECT_TRUE(snap() == s);
  // 640 / 8: the parameter block also still describes the old frame.
  EXPECT_EQ(c->params_p3.blocks_per_line, 80);
}

TEST_F(Geometry, AcceptedPairs) {
  // The mode and black lines are the expected results; the refused rows leave them 0 and do not
  // use them.
  struct row {
    uint32_t iw, ih, ow, oh;
    int32_t mode, top, bottom;
  };
  // The lines left after scaling are split in half, and an odd one goes to the bottom. 704 x 480
  // to 352 x 241 scales to 240 lines, leaving 0 above and 1 below; 704 x 576 to 176 x 1024 scales
  // to 144, leaving 440 on both sides.
  const row accepted[] = {
      {320, 240, 320, 240, 0, 0, 0},    {320, 240, 160, 120, 1, 0, 0},
      {480, 480, 480, 480, 0, 0, 0},    {480, 480, 480, 576, 0, 48, 48},
      {480, 576, 480, 576, 0, 0, 0},    {640, 480, 640, 480, 0, 0, 0},
      {640, 480, 320, 240, 1, 0, 0},    {640, 480, 160, 120, 2, 0, 0},
      {640, 480, 1280, 960, -1, 0, 0},  {704, 480, 704, 480, 0, 0, 0},
      {704, 480, 352, 300, 1, 30, 30},  {704, 480, 352, 241, 1, 0, 1},
      {704, 576, 176, 144, 2, 0, 0},    {704, 576, 176, 1024, 2, 440, 440},
      {720, 480, 720, 481, 0, 0, 1},    {720, 576, 720, 1024, 0, 224, 224},
      {1280, 1024, 1280, 1024, 0, 0, 0},
  };
  // The context is not reset between rows, so each pair must replace the mode and lines of the one
  // before it.
  for (const row& r : accepted) {
    ASSERT_EQ(ppl_new_frame_sizes(c, r.iw, r.ih, r.ow, r.oh), 1) << r.iw << "x" << r.ih << " -> " << r.ow << "x" << r.oh;
    EXPECT_EQ(ppl_decimation(c), r.mode);
    EXPECT_EQ(ppl_decimation_top_black_lines(c), r.top);
    EXPECT_EQ(ppl_decimation_bottom_black_lines(c), r.bottom);
    EXPECT_EQ(c->out_width, static_cast<int32_t>(r.ow));
    EXPECT_EQ(c->out_height, static_cast<int32_t>(r.oh));
  }
  const snapshot s = snap();
  // A plausible ratio is not enough: 1280 x 1024 to 640 x 512 is an exact half and still refused.
  // Extra lines depend on the input, since 481 lines are accepted from 720 x 480 but not from 640
  // x 480. 0xFFFFFFFF would be -1 if read as signed.
  const row refused[] = {
      {640, 480, 640, 481, 0, 0, 0}, {480, 576, 480, 480, 0, 0, 0}, {704, 576, 176, 100, 0, 0, 0},
      {640, 480, 352, 240, 0, 0, 0}, {640, 480, 352, 288, 0, 0, 0}, {704, 480, 704, 1025, 0, 0, 0},
      {720, 480, 720, 0xFFFFFFFFu, 0, 0, 0}, {800, 600, 800, 600, 0, 0, 0}, {320, 240, 320, 241, 0, 0, 0},
      {1280, 1024, 640, 512, 0, 0, 0}, {480, 480, 480, 500, 0, 0, 0},
  };
  for (const row& r : refused) {
    EXPECT_EQ(ppl_new_frame_sizes(c, r.iw, r.ih, r.ow, r.oh), 0) << r.iw << "x" << r.ih << " -> " << r.ow << "x" << r.oh;
    EXPECT_TRUE(snap() == s);
  }
  ASSERT_EQ(ppl_new_frame_sizes(c, 704, 480, 704, 576), 1);
  ASSERT_EQ(ppl_new_frame_sizes(c, 720, 480, 720, 576), 1);
  EXPECT_EQ(c->out_width, 720);
  EXPECT_EQ(c->out_pixels, 720 * 576);
}

// A listed pair sets its own mode and black lines: those left by an earlier geometry,
// which would not fit with the pair's input, must not refuse it.
TEST_F(Geometry, PairsAreJudgedByTheLinesTheySet) {
  struct leftover {
    uint32_t w, h;
    int32_t mode, top, bottom;
  };
  // These fit the small or absent frame they are set on, but not a large one: 1024 + 1700 is 2724
  // lines. A width of 0 means that no size is set first.
  const leftover before[] = {{64, 12, 0, 1700, 0}, {0, 0, -1, 586, 0}, {64, 12, -1, 1000, 1000}};
  const uint32_t pairs[][4] = {{640, 480, 640, 480}, {1280, 1024, 1280, 1024}, {720, 576, 720, 1024},
                               {704, 480, 176, 1024}, {640, 480, 1280, 960}};
  for (const leftover& b : before) {
    for (auto& p : pairs) {
      SCOPED_TRACE(std::to_string(b.mode) + " " + std::to_string(b.top) + " then " +
                   std::to_string(p[0]) + "x" + std::to_string(p[1]));
      // Zeroes the pool, so the leftovers of the previous round cannot reach this one.
      driver_entry(nullptr, nullptr);
      c = ppl_init();
      if (b.w) {
        ASSERT_EQ(ppl_new_frame_size(c, b.w, b.h), 1);
      }
      ASSERT_EQ(ppl_set_decimation(c, b.mode, b.top, b.bottom), 1);
      ASSERT_EQ(ppl_new_frame_sizes(c, p[0], p[1], p[2], p[3]), 1);
      EXPECT_EQ(c->in_width, static_cast<int32_t>(p[0]));
      EXPECT_EQ(c->out_width, static_cast<int32_t>(p[2]));
      EXPECT_EQ(c->out_height, static_cast<int32_t>(p[3]));
    }
  }
}

// The interlaced converter of the report: it dropped every frame of a listed pair.
TEST_F(Geometry, ConverterTakesAListedPairAfterLeftoverLines) {
  // Accepted because the context has no size yet. Applied to 1280 x 1024 it would mean 2048 + 586
  // lines, more than fits.
  ASSERT_EQ(ppl_set_decimation(c, -1, 586, 0), 1);
  guarded field(1280 * 1024), dst(1280 * 1024 * 3);
  EXPECT_EQ(IntlYUYVToRGB24MMX(c, field.data(), field.data(), field.data(), dst.data(), 1280, 1024,
                               1280, 1024),
            1);
  EXPECT_EQ(ppl_decimation_top_black_lines(c), 0);
  EXPECT_TRUE(dst.guards_intact());
}

TEST_F(Geometry, ScalesAndGrid) {
  // Expected values for one block width. Blocks per line is the width over 8 or 16, and a cell
  // takes an eighth of that, rounded down.
  struct path {
    int32_t blocks, cell_blocks;
    uint32_t rb, g;
  };
  struct row {
    uint32_t w, h;
    int32_t pairs, cell_pairs;
    path p3, sse2;
  };
  // The reciprocals are 2 to the power 20 over the samples in a window, rounded down. For 640 x
  // 480, 10 blocks by 40 pairs with 4 R samples each make 1600, giving 655; G has twice the
  // samples, giving 327. At 720 the 8-pixel path has 11 blocks per cell and the other 5 of double
  // width, so their windows differ in size.
  const row rows[] = {
      {640, 480, 240, 40, {80, 10, 655, 327}, {40, 5, 655, 327}},
      {720, 480, 240, 40, {90, 11, 595, 297}, {45, 5, 655, 327}},
      {352, 288, 144, 24, {44, 5, 2184, 1092}, {22, 2, 2730, 1365}},
      {1280, 1024, 512, 85, {160, 20, 154, 77}, {80, 10, 154, 77}},
  };
  for (const row& r : rows) {
    ASSERT_EQ(ppl_new_frame_size(c, r.w, r.h), 1);
    // Generic because the two parameter blocks are different types with the same field names.
    auto check = [&](const auto& b, const path& p, const char* name) {
      EXPECT_EQ(b.blocks_per_line, p.blocks) << name << " " << r.w;
      EXPECT_EQ(b.line_pairs, r.pairs) << name;
      EXPECT_EQ(b.cell_blocks, p.cell_blocks) << name << " " << r.w;
      EXPECT_EQ(b.cell_pairs, r.cell_pairs) << name;
      EXPECT_EQ(b.win_block_limit, 8 * p.cell_blocks) << name;
      EXPECT_EQ(b.win_width_blocks, 8 * p.cell_blocks) << name;
      EXPECT_EQ(b.win_height_pairs, 6 * r.cell_pairs) << name;
      EXPECT_EQ(b.win_first_block, 0);
      EXPECT_EQ(b.win_first_pair, 0);
      EXPECT_EQ(b.win_recip_r, p.rb) << name << " " << r.w;
      EXPECT_EQ(b.win_recip_b, p.rb) << name;
      EXPECT_EQ(b.win_recip_g, p.g) << name << " " << r.w;
      // Quality 3 samples one cell in four: exactly 1024 when blocks and line pairs
      // come in whole pairs.
      if (p.blocks % 2 == 0 && r.pairs % 2 == 0) {
        EXPECT_EQ(b.stats_scale_q3, 1024u) << name;
      }
    };
    check(c->params_p3, r.p3, "8-pixel");
    check(c->params_sse2, r.sse2, "16-pixel");
  }
}

TEST_F(Geometry, NarrowFramesLeaveThe16PixelGridAlone) {
  ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
  ASSERT_EQ(ppl_new_frame_size(c, 120, 12), 1);
  // 120 / 8 is 15 blocks, an eighth of which rounds down to 1.
  EXPECT_EQ(c->params_p3.cell_blocks, 1);
  // Still the value for 640. It does no harm because sse2_base_eligible turns down widths below
  // 128.
  EXPECT_EQ(c->params_sse2.cell_blocks, 5) << "not rebuilt below 128";
}

TEST_F(Geometry, OutputGeometryEntries) {
  ASSERT_EQ(ppl_new_frame_size(c, 640, 480), 1);
  // A reference into the context, so the checks further down see the values as each later call
  // rebuilds them.
  const ppl_params_p3& p = c->params_p3;
  // Applied after a whole line of 640 bytes has been walked, so another 640 skips the pair's
  // second line. The chroma line is already finished then, hence 0.
  EXPECT_EQ(p.i420_y_pair_step, 640);
  EXPECT_EQ(p.i420_u_pair_step, 0);
  EXPECT_EQ(p.yuyv_pair_step, 1280);
  EXPECT_EQ(p.rgb24_block_step, 24);
  // RGB is written bottom up and this step starts from the last block, not past it: two lines up
  // is -3840, and going back over 1896 bytes makes -5736.
  EXPECT_EQ(p.rgb24_pair_step, -5736);
  EXPECT_EQ(p.rgb24_line1_offset, -1920);
  EXPECT_EQ(p.rgb32_pair_step, -7648);
  EXPECT_EQ(p.rgb32_line1_offset, -2560);
  EXPECT_EQ(p.i420_line1_offset, 640);
  const ppl_params_sse2& s = c->params_sse2;
  EXPECT_EQ(s.i420_y_block_step, 16);
  // The same move with 48-byte blocks: -3840 - (1920 - 48).
  EXPECT_EQ(s.rgb24_pair_step, -5712);
  EXPECT_EQ(s.rgb32_pair_step, -7616);
  EXPECT_EQ(s.rgb32_q3_steps[8], 128);
  EXPECT_EQ(s.i420_line1_offset, 640);

  ASSERT_EQ(ppl_set_v_mirror(c, 1), 1);
  // Upside down, the next pair lies 1280 bytes back and the 640 just walked must be undone as
  // well. RGB turns the other way and now runs top down: 3840 - 1896 is 1944.
  EXPECT_EQ(p.i420_y_pair_step, -1920);
  EXPECT_EQ(p.i420_u_pair_step, -640);
  EXPECT_EQ(p.rgb24_pair_step, 1944);
  EXPECT_EQ(p.rgb24_line1_offset, 1920);
  EXPECT_EQ(p.i420_line1_offset, -640);
  ASSERT_EQ(ppl_set_v_mirror(c, 0), 1);

  ASSERT_EQ(ppl_set_decimation(c, -1, 0, 0), 1);
  EXPECT_EQ(p.q3_y_step, 32);
  // When doubling, an input pair makes four output lines of 1280, one of which has been walked,
  // leaving 3840.
  EXPECT_EQ(p.q3_y_pair_step, 3840);
  EXPECT_EQ(p.q3_u_pair_step, 640);
  EXPECT_EQ(p.rgb24_block_step, 48);
  // The second input line lands two output lines away, each 3840 bytes.
  EXPECT_EQ(p.rgb24_line1_offset, -7680);
  EXPECT_EQ(p.rgb32_block_step, 32);
  EXPECT_EQ(p.rgb24_intp_line_offsets[1], 15 * 1280);

  ASSERT_EQ(ppl_new_frame_size(c, 320, 240), 1);
  ASSERT_EQ(ppl_set_decimation(c, 1, 0, 0), 1);
  ASSERT_EQ(ppl_set_h_mirror(c, 1), 1);  // output width 160 at 2:1
  EXPECT_EQ(p.i420_y_block_step, -8);
  // Mirrored, the walk runs 160 bytes to the left, so 320 undoes it and moves on one output line.
  EXPECT_EQ(p.i420_y_pair_step, 320);
  EXPECT_EQ(p.rgb24_block_step, -12);
  // One line of 480 bytes up, plus 468 back to the first block, is -12. With four bytes per pixel
  // it is -640 + 624.
  EXPECT_EQ(p.rgb24_pair_step, -12);
  EXPECT_EQ(p.rgb32_pair_step, -16);
}

}  // namespace
