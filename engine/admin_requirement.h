// What the script's administrator requirement (one byte) asks of a user
// without administrator rights: nothing, a refusal, or a warning the user
// may pass. Portable; the run's checks act on it.
#pragma once

#include <stdint.h>

enum AdminRequirement {
    kAdminNotNeeded,
    kAdminRequired,     // the run stops for a user without the rights
    kAdminRecommended,  // the user is warned and may go on
};

// 1 requires the rights, 2 and 3 recommend them; 0 and every other value
// ask for nothing.
AdminRequirement AdminRequirementOf(uint8_t value);
