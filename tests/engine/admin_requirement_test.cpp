// The script's administrator requirement: which values refuse, which warn,
// and that every other value asks for nothing.
#include <gtest/gtest.h>

#include "engine/admin_requirement.h"

namespace {

TEST(AdminRequirement, EveryValueOfTheByte) {
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        AdminRequirement expected = value == 1                 ? kAdminRequired
                                    : value == 2 || value == 3 ? kAdminRecommended
                                                               : kAdminNotNeeded;
        EXPECT_EQ(AdminRequirementOf(uint8_t(value)), expected);
    }
}

}  // namespace
