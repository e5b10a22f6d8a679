#include "tests/engine/file_rules_fixture_win32.h"

#include "core/nr_registry.h"
#include "engine/reboot_operations.h"

namespace {
const char kSessionManagerKeyPath[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingValue[] = "PendingFileRenameOperations";
}  // namespace

Vector<String> PendingOperations() {
    Vector<String> list;
    RegistryKey key;
    if (key.Open(RegistryRootHandle(kRootLocalMachine), kSessionManagerKeyPath, kRegOpenOnly,
                 kRegAccessRead)) {
        key.ReadList(kPendingValue, list);
    }
    return list;
}

int32_t FindPendingSource(const String& path) {
    Vector<String> list = PendingOperations();
    for (int32_t i = 0; i + 1 < list.Count(); i += 2) {
        if (PendingEntryPath(list[i]).CompareNoCase(path) == 0) return i;
    }
    return -1;
}

PendingOperationsScope::~PendingOperationsScope() {
    RegistryKey key;
    if (!key.Open(RegistryRootHandle(kRootLocalMachine), kSessionManagerKeyPath, kRegOpenOnly)) return;
    if (saved_.Count()) {
        key.WriteList(kPendingValue, saved_);
    } else {
        key.DeleteValue(kPendingValue);
    }
}
