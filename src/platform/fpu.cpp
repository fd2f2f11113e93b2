#include "platform/fpu.h"

#include <atomic>

#include "platform/test_hooks.h"

namespace orvelin {
namespace {

// Counters and the failure plan of the test hooks. A user-mode process owns its vector
// state, so a save has nothing to store and always succeeds unless a test says otherwise.
std::atomic<uint32_t> g_fail_at{0};
std::atomic<bool> g_fail_all{false};
std::atomic<uint32_t> g_saves{0}, g_failures{0}, g_restores{0}, g_depth{0}, g_max_depth{0};

}  // namespace

bool platform_save_fp_state(fp_save_area* area) {
  bool fail = g_fail_all.load(std::memory_order_relaxed);
  uint32_t k = g_fail_at.load(std::memory_order_relaxed);
  if (k != 0) {
    if (k == 1) fail = true;
    g_fail_at.store(k - 1, std::memory_order_relaxed);
  }
  if (fail) {
    g_failures.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  area->token = 0x46505521u;
  g_saves.fetch_add(1, std::memory_order_relaxed);
  uint32_t d = g_depth.fetch_add(1, std::memory_order_relaxed) + 1;
  uint32_t m = g_max_depth.load(std::memory_order_relaxed);
  while (d > m && !g_max_depth.compare_exchange_weak(m, d, std::memory_order_relaxed)) {
  }
  return true;
}

void platform_restore_fp_state(fp_save_area* area) {
  area->token = 0;
  g_restores.fetch_add(1, std::memory_order_relaxed);
  g_depth.fetch_sub(1, std::memory_order_relaxed);
}

namespace test_hooks {

void fp_fail_save_at(uint32_t k) { g_fail_at.store(k, std::memory_order_relaxed); }
void fp_fail_all_saves(bool on) { g_fail_all.store(on, std::memory_order_relaxed); }

fp_counts fp_read_counts() {
  return {g_saves.load(), g_failures.load(), g_restores.load(), g_depth.load(),
          g_max_depth.load()};
}

void fp_reset_counts() {
  g_saves = 0;
  g_failures = 0;
  g_restores = 0;
  g_max_depth = g_depth.load();
}

}  // namespace test_hooks
}  // namespace orvelin
