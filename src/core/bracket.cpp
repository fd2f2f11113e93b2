/*
 * Runs each path's builders where the processor supports it and ANDs their results; a failed
 * fp_bracket returns 1 with nothing built, shown only by *saved.
 */
#include "core/core.h"
#include "platform/cpuid.h"
#include "platform/fpu.h"

namespace orvelin {

uint8_t rebuild(ppl_context* ctx, const builder_fn* p3, const builder_fn* sse2, int count,
                bool* saved) {
  fp_bracket fp;
  if (saved) *saved = fp.ok();
  if (!fp.ok()) return 1;
  uint8_t r = 1;
  if (cpu_has(cpu_integer_sse))
    for (int i = 0; i < count; ++i) r &= p3[i](ctx);
  if (cpu_has(cpu_sse2))
    for (int i = 0; i < count; ++i) r &= sse2[i](ctx);
  return r;
}

}  // namespace orvelin
