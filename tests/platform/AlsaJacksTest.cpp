#include "platform/audio/AlsaJacks.h"

#include <gtest/gtest.h>

namespace {

TEST(AlsaJacks, ACardThatDoesNotExistHasNone) {
    EXPECT_EQ(plat::OpenAlsaJacks(31), nullptr);
}

}  // namespace
