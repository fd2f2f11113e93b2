// Test-only controls of the platform stand-ins. The library never calls these.
#pragma once
#include <cstdint>

#include "platform/cpuid.h"

namespace orvelin::test_hooks {

// Floating-point bracket: make the k-th save from now fail (1 = the next one), or 0 for
// none; make every save fail; read the counts.
void fp_fail_save_at(uint32_t k);
void fp_fail_all_saves(bool on);
struct fp_counts {
  uint32_t saves;      // successful saves
  uint32_t failures;   // failed saves
  uint32_t restores;
  uint32_t depth;      // brackets open now
  uint32_t max_depth;  // deepest nesting seen since the last reset
};
fp_counts fp_read_counts();
void fp_reset_counts();

// CPUID: answer leaves from a table instead of the processor. Leaves not in the table
// answer all zero. Installing or removing a table clears the feature word so that the
// next feature test detects again.
struct fake_leaf {
  uint32_t leaf;
  cpuid_regs regs;
};
void cpuid_install_fake(const fake_leaf* leaves, int count);
void cpuid_remove_fake();
void cpu_features_clear();
uint32_t cpuid_executions();  // CPUID leaves answered since the last clear

}  // namespace orvelin::test_hooks
