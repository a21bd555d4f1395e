#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "tavel.h"

namespace {

Random_ctx forced_arith() {
    Random_ctx r{};
    Tavel_ForceRandom_(&r, 0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u, 0x55555555u,
                       0x66666666u, 0x77777777u, 0x88888888u, 1);
    return r;
}

TEST(Random, ArithmeticCheck) {
    Random_ctx r = forced_arith();
    uint8_t a[7], b[7];
    ASSERT_EQ(Tavel_Random_Fill(&r, a, 7), 0);
    Tavel_FillByRandom_(&r, b, 7);
    const uint8_t ea[7] = {0x1e, 0x90, 0xce, 0x4e, 0xba, 0x8e, 0xd3};
    const uint8_t eb[7] = {0x58, 0xcf, 0xc2, 0x39, 0xf7, 0x6c, 0x9e};
    EXPECT_EQ(0, std::memcmp(a, ea, 7));
    EXPECT_EQ(0, std::memcmp(b, eb, 7));
}

}  // namespace
