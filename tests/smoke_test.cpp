/*
 * Creates a context and frees it, stopping before the free on null.
 */
#include <gtest/gtest.h>

#include "orvelin/orvelin.h"

TEST(Smoke, InitAndFree) {
  ppl_context* c = ppl_init();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ppl_free(c), 1);
}
