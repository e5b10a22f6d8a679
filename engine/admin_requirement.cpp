#include "engine/admin_requirement.h"

AdminRequirement AdminRequirementOf(uint8_t value) {
    switch (value) {
        case 1: return kAdminRequired;
        case 2:
        case 3: return kAdminRecommended;
        default: return kAdminNotNeeded;
    }
}
