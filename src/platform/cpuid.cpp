/*
 * Detects processor features on first use and answers queries from one cached atomic word, where 0
 * means not yet detected. A query that finds 0 runs the detection, which reads CPUID leaves,
 * builds the word locally and publishes it once. Tests can substitute a list of leaves for the
 * instruction; installing or removing it clears the cache, so the next query detects again.
 */
#include "platform/cpuid.h"

#include <cpuid.h>

#include <atomic>
#include <cstring>

#include "platform/test_hooks.h"

namespace orvelin {
namespace {

std::atomic<uint32_t> g_features{0};

// Test stand-in for the instruction; null when the processor answers.
std::atomic<const test_hooks::fake_leaf*> g_fake{nullptr};
std::atomic<int> g_fake_count{0};
std::atomic<uint32_t> g_executions{0};

}  // namespace

cpuid_regs platform_cpuid(uint32_t leaf) {
  g_executions.fetch_add(1, std::memory_order_relaxed);
  if (const test_hooks::fake_leaf* fake = g_fake.load(std::memory_order_acquire)) {
    int n = g_fake_count.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
      if (fake[i].leaf == leaf) return fake[i].regs;
    // A leaf absent from the fake list reads as all zeros, so it reports no features.
    return {0, 0, 0, 0};
  }
  cpuid_regs r{0, 0, 0, 0};
  __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

void detect_cpu_features() {
  if (g_features.load(std::memory_order_acquire) != 0) return;
  uint32_t w = cpu_detected;
  cpuid_regs l0 = platform_cpuid(0);
  char vendor[12];
  // The vendor string is spread over EBX, EDX and ECX, in that order.
  std::memcpy(vendor, &l0.ebx, 4);
  std::memcpy(vendor + 4, &l0.edx, 4);
  std::memcpy(vendor + 8, &l0.ecx, 4);
  if (l0.eax != 0) {
    w |= platform_cpuid(1).edx & (cpu_tsc | cpu_mmx | cpu_sse | cpu_sse2);
    // Leaf 0x80000001 may be read only if the highest extended leaf reaches it.
    if (platform_cpuid(0x80000000u).eax > 0x80000000u) {
      uint32_t edx = platform_cpuid(0x80000001u).edx;
      w |= edx & cpu_3dnow;
      if (std::memcmp(vendor, "AuthenticAMD", 12) == 0)
        w |= edx & (cpu_amd_mmx_ext | cpu_amd_3dnow_ext);
    }
  }
  if (w & (cpu_sse | cpu_amd_mmx_ext)) w |= cpu_integer_sse;
  // The word is complete before anyone can see it: readers get 0 or the whole word.
  g_features.store(w, std::memory_order_release);
}

uint32_t cpu_feature_word() { return g_features.load(std::memory_order_acquire); }

bool cpu_has(uint32_t bit) {
  uint32_t w = g_features.load(std::memory_order_acquire);
  if (w == 0) {
    detect_cpu_features();
    w = g_features.load(std::memory_order_acquire);
  }
  // A mask of several bits succeeds if any one is set.
  return (w & bit) != 0;
}

namespace test_hooks {

void cpuid_install_fake(const fake_leaf* leaves, int count) {
  g_fake_count.store(count, std::memory_order_relaxed);
  // Stored after the count with release order, so a reader that sees the pointer also sees its
  // count. The array is not copied and must outlive its use.
  g_fake.store(leaves, std::memory_order_release);
  cpu_features_clear();
}

void cpuid_remove_fake() {
  g_fake.store(nullptr, std::memory_order_release);
  g_fake_count.store(0, std::memory_order_relaxed);
  cpu_features_clear();
}

void cpu_features_clear() {
  g_features.store(0, std::memory_order_release);
  g_executions.store(0, std::memory_order_relaxed);
}

uint32_t cpuid_executions() { return g_executions.load(std::memory_order_relaxed); }

}  // namespace test_hooks
}  // namespace orvelin
