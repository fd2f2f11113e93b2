// CPU feature word, filled once from CPUID.
#pragma once
#include <cstdint>

namespace orvelin {

enum : uint32_t {
  cpu_detected = 1u << 0,
  cpu_tsc = 1u << 4,
  cpu_amd_mmx_ext = 1u << 22,
  cpu_mmx = 1u << 23,
  cpu_integer_sse = 1u << 24,
  cpu_sse = 1u << 25,
  cpu_sse2 = 1u << 26,
  cpu_amd_3dnow_ext = 1u << 30,
  cpu_3dnow = 1u << 31,
};

struct cpuid_regs {
  uint32_t eax, ebx, ecx, edx;
};

// Executes CPUID (or the test stand-in) for one leaf.
cpuid_regs platform_cpuid(uint32_t leaf);

void detect_cpu_features();
uint32_t cpu_feature_word();      // 0 until detection has run
bool cpu_has(uint32_t bit);       // detects first when the word is still 0

}  // namespace orvelin
