// The pool of eight contexts and their lifecycle.
#include <cstdint>
#include <cstring>

#include "core/core.h"
#include "platform/cpuid.h"
#include "platform/fpu.h"

namespace orvelin {

alignas(32) ppl_context ppl_context_pool[pool_slots];

void clear_pool() { std::memset(static_cast<void*>(ppl_context_pool), 0, sizeof ppl_context_pool); }

}  // namespace orvelin

using namespace orvelin;

extern "C" {

ppl_context* ppl_init(void) {
  ppl_context* c = nullptr;
  for (ppl_context& slot : ppl_context_pool)
    if (slot.in_use == 0) {
      c = &slot;
      break;
    }
  if (!c) return nullptr;
  c->in_use = 1;
  uintptr_t area = reinterpret_cast<uintptr_t>(c->ring_area);
  uint8_t* ring0 = c->ring_area + ((32 - area % 32) % 32);
  c->line_ring0 = ring0;
  c->line_ring1 = ring0 + PPL_RING0_BYTES;
  c->line_ring2 = c->line_ring1 + PPL_RING_BYTES;
  c->line_ring3 = c->line_ring2 + PPL_RING_BYTES;
  c->line_ring4 = c->line_ring3 + PPL_RING_BYTES;
  ppl_reset_all_controls(c);
  return c;
}

uint8_t ppl_free(ppl_context* c) {
  // Only the start of a slot of the pool can be released.
  for (ppl_context& slot : ppl_context_pool)
    if (&slot == c) {
      c->in_use = 0;
      return 1;
    }
  return 0;
}

}  // extern "C"
