// Walking a relative settings path level by level.
#include "core/nr_settings.h"

int32_t SettingsStore::OpenLevels(const char* path) {
    String rest(path != nullptr ? path : "");
    if (rest.IsEmpty() || rest.FirstCharIs(separator_)) {
        return 0;
    }
    int32_t opened = 0;
    while (!rest.IsEmpty()) {
        String name = rest.PopUntil(separator_);
        if (name.IsEmpty()) {
            // A doubled or trailing separator adds no level.
            continue;
        }
        if (!OpenLevel(name.Text())) {
            CloseLevels(opened);
            return 0;
        }
        opened++;
    }
    return opened;
}

void SettingsStore::CloseLevels(int32_t n) {
    for (int32_t k = 0; k < n; k++) {
        CloseLevel();
    }
}
