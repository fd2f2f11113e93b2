// The first frames of a process, converted on eight threads at once: the module-wide
// values that the first frame of a path reads (the vector constants of the path) must be
// complete and race-free however the threads interleave. (The processor's features are
// detected by ppl_init, which the caller serialises.)
// This is the only test of its executable, so that the threads really are the first
// users; CI runs it under ThreadSanitizer, which reports a race where one thread fills
// what another reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "orvelin/orvelin.h"

namespace {

constexpr uint32_t W = 640, H = 480;

struct job {
  const char* what;
  bool bayer;   // Bayer input, else YUYV
  bool rgb;     // RGB24 output, else I420
  bool p3;      // the 8-pixel path, else the 16-pixel path
  size_t in_bytes() const { return bayer ? W * H : W * H * 2; }
  size_t out_bytes() const { return rgb ? W * H * 3 : W * H * 3 / 2; }
};

// Both paths, the Bayer engine and the YUV engine, luma-chroma and RGB constants.
const job jobs[8] = {
    {"Bayer to I420, 8-pixel path", true, false, true},
    {"Bayer to I420, 16-pixel path", true, false, false},
    {"Bayer to RGB24, 8-pixel path", true, true, true},
    {"Bayer to RGB24, 16-pixel path", true, true, false},
    {"YUYV to I420, 8-pixel path", false, false, true},
    {"YUYV to I420, 16-pixel path", false, false, false},
    {"YUYV to RGB24, 8-pixel path", false, true, true},
    {"YUYV to RGB24, 16-pixel path", false, true, false},
};

// 16-byte aligned storage, so that the 16-pixel path takes the frames it may.
struct buffer {
  explicit buffer(size_t n) : store(n + 16) {
    uintptr_t p = reinterpret_cast<uintptr_t>(store.data());
    data = reinterpret_cast<uint8_t*>((p + 15) / 16 * 16);
  }
  std::vector<uint8_t> store;
  uint8_t* data;
};

uint8_t convert(const job& j, ppl_context* c, uint8_t* src, uint8_t* dst) {
  if (j.bayer) return (j.rgb ? BaylorToRGB24MMX : BaylorToI420MMX)(c, src, dst, W, H);
  return (j.rgb ? YUYVToRGB24MMX : YUYVToI420MMX)(c, src, dst, W, H, W, H);
}

TEST(FirstFrames, EightContextsOnEightThreadsAtOnce) {
  std::vector<uint8_t> pristine(W * H * 2);
  for (size_t i = 0; i < pristine.size(); ++i) pristine[i] = static_cast<uint8_t>(i * 7 % 251);

  // Claiming contexts is the caller's to serialise; the frames are not.
  ppl_context* ctx[8];
  std::vector<buffer> src, dst;
  for (int i = 0; i < 8; ++i) {
    ctx[i] = ppl_init();
    ASSERT_NE(ctx[i], nullptr);
    ASSERT_EQ(ppl_set_quality(ctx[i], 0), 1);
    ASSERT_EQ(ppl_set_P3_only(ctx[i], jobs[i].p3), 1);
    src.emplace_back(jobs[i].in_bytes());
    dst.emplace_back(jobs[i].out_bytes());
    std::memcpy(src[i].data, pristine.data(), jobs[i].in_bytes());
  }

  uint8_t result[8] = {};
  std::atomic<int> waiting{8};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      result[i] = convert(jobs[i], ctx[i], src[i].data, dst[i].data);
    });
  for (std::thread& t : threads) t.join();

  // Each frame again, now that everything is filled, on one thread: the same bytes.
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(jobs[i].what);
    EXPECT_EQ(result[i], 1);
    buffer again_src(jobs[i].in_bytes()), again_dst(jobs[i].out_bytes());
    std::memcpy(again_src.data, pristine.data(), jobs[i].in_bytes());
    ASSERT_EQ(convert(jobs[i], ctx[i], again_src.data, again_dst.data), 1);
    EXPECT_EQ(std::memcmp(dst[i].data, again_dst.data, jobs[i].out_bytes()), 0);
    if (i % 2 == 1) {
      EXPECT_EQ(std::memcmp(dst[i].data, dst[i - 1].data, jobs[i].out_bytes()), 0)
          << "the two paths differ";
    }
    ppl_free(ctx[i]);
  }
}

}  // namespace
