/* A caller's view of the library: claim a context, convert one Bayer frame to I420,
 * read its statistics, give the context back. Built as C to keep the header C-clean. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "orvelin/orvelin.h"

int main(void) {
  enum { W = 640, H = 480 };
  uint8_t* bayer = aligned_alloc(16, W * H);
  uint8_t* i420 = aligned_alloc(16, W * H * 3 / 2);
  if (!bayer || !i420) return 1;
  for (int i = 0; i < W * H; ++i) bayer[i] = (uint8_t)(i % 251);

  ppl_context* ctx = ppl_init();
  if (!ctx) return 1;
  ppl_set_quality(ctx, 0);               /* edge-aware demosaic with sharpening */
  ppl_set_rgb_gain(ctx, 300, 256, 280);  /* white balance, 8.8 fixed point */

  uint8_t ok = BaylorToI420MMX(ctx, bayer, i420, W, H); /* corrects `bayer` in place */
  const uint32_t* mean = ppl_rgb_means_whole_frame(ctx);
  printf("converted %u, mean R %.1f G %.1f B %.1f\n", ok, mean[0] / 256.0, mean[1] / 256.0,
         mean[2] / 256.0);

  ppl_free(ctx);
  free(bayer);
  free(i420);
  return 0;
}
