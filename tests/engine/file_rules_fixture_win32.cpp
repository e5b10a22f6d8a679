/*
 * Walks the pending restart operations pair by pair and compares the source of each pair only.
 */
#include "tests/engine/file_rules_fixture_win32.h"

#include "engine/reboot_operations.h"

int32_t FindPendingSource(const String& path) {
    Vector<String> list = PendingOperations();
    for (int32_t i = 0; i + 1 < list.Count(); i += 2) {
        if (PendingEntryPath(list[i]).CompareNoCase(path) == 0) return i;
    }
    return -1;
}
