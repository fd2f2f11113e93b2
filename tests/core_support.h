// Shared pieces of the core tests: a fixture that restores every module-wide state,
// fake processors, and buffers with guard bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "orvelin/orvelin.h"
#include "platform/test_hooks.h"

namespace core_test {

using orvelin::cpuid_regs;
using orvelin::test_hooks::fake_leaf;

inline uint32_t vendor_word(const char* v, int i) {
  uint32_t w;
  std::memcpy(&w, v + 4 * i, 4);
  return w;
}

// A processor that answers leaves 0 and 1 and, when ext_edx is given, the extended leaves.
struct fake_cpu {
  fake_leaf leaves[4];
  int count = 0;
  fake_cpu(const char* vendor, uint32_t max_leaf, uint32_t leaf1_edx, bool ext, uint32_t ext_edx) {
    leaves[count++] = {0, {max_leaf, vendor_word(vendor, 0), vendor_word(vendor, 2),
                           vendor_word(vendor, 1)}};
    leaves[count++] = {1, {0, 0, 0, leaf1_edx}};
    if (ext) {
      leaves[count++] = {0x80000000u, {0x80000001u, 0, 0, 0}};
      leaves[count++] = {0x80000001u, {0, 0, 0, ext_edx}};
    }
  }
  void install() const { orvelin::test_hooks::cpuid_install_fake(leaves, count); }
};

// The three converter signatures, exported and dispatchers alike.
using bayer_fn = uint8_t (*)(PPL_BAYER_ARGS);
using prog_fn = uint8_t (*)(PPL_PROG_ARGS);
using intl_fn = uint8_t (*)(PPL_INTL_ARGS);

constexpr uint32_t edx_tsc = 1u << 4, edx_mmx = 1u << 23, edx_sse = 1u << 25, edx_sse2 = 1u << 26;

// A processor with integer SSE but without SSE2.
inline const fake_cpu& cpu_without_sse2() {
  static const fake_cpu c("GenuineIntel", 2, edx_tsc | edx_mmx | edx_sse, false, 0);
  return c;
}
// A processor with MMX only: no vector path can run.
inline const fake_cpu& cpu_mmx_only() {
  static const fake_cpu c("GenuineIntel", 2, edx_tsc | edx_mmx, false, 0);
  return c;
}

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_module(); }
  void TearDown() override { reset_module(); }
  static void reset_module() {
    orvelin::test_hooks::cpuid_remove_fake();
    orvelin::test_hooks::fp_fail_all_saves(false);
    orvelin::test_hooks::fp_fail_save_at(0);
    orvelin::test_hooks::fp_reset_counts();
    orvelin::ppl_drivers = orvelin::ppl_default_drivers;
    driver_entry(nullptr, nullptr);
  }
};

// A buffer of n bytes starting at a chosen offset from a 64-byte boundary, with guard
// bytes on both sides that the code under test must leave alone.
class guarded {
 public:
  static constexpr size_t guard = 64;
  static constexpr uint8_t fill = 0xA5;
  explicit guarded(size_t n, size_t misalign = 0, uint8_t init = 0x33)
      : n_(n), store_(n + 2 * guard + 128, fill) {
    uintptr_t base = reinterpret_cast<uintptr_t>(store_.data()) + guard;
    base = (base + 63) / 64 * 64 + misalign;
    data_ = reinterpret_cast<uint8_t*>(base);
    std::memset(data_, init, n);
  }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return n_; }
  uint8_t& operator[](size_t i) { return data_[i]; }
  bool guards_intact() const {
    for (size_t i = 1; i <= guard; ++i)
      if (data_[-static_cast<ptrdiff_t>(i)] != fill || data_[n_ + i - 1] != fill) return false;
    return true;
  }
  bool all(uint8_t v, size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i)
      if (data_[i] != v) return false;
    return true;
  }

 private:
  size_t n_;
  std::vector<uint8_t> store_;
  uint8_t* data_;
};

}  // namespace core_test
