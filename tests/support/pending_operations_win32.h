// The system's list of operations pending for the next restart
// ("PendingFileRenameOperations") for tests that schedule entries in it.
//
// The list is one value for the whole machine, and the test programs run
// side by side under one Wine server: a test that put the value back while
// another was still checking its own entries would wipe them. So a scope
// holds a machine-wide lock for its lifetime, and puts back the value byte
// for byte when it ends.
#pragma once

#include <windows.h>

#include <string>

#include "core/nr_registry.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

namespace pending_operations {

const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kValueName[] = "PendingFileRenameOperations";
// Long enough for any test's scope; a stuck holder fails the waiting test
// instead of hanging it.
const DWORD kLockWaitMs = 120000;

// The value's raw bytes; false when it is not there.
inline bool ReadBytes(std::string& bytes) {
    bytes.clear();
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_QUERY_VALUE, &key) != 0) return false;
    DWORD size = 0, type = 0;
    bool ok = RegQueryValueExA(key, kValueName, nullptr, &type, nullptr, &size) == 0;
    if (ok && size > 0) {
        bytes.resize(size);
        ok = RegQueryValueExA(key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(&bytes[0]),
                              &size) == 0;
        bytes.resize(size);
    }
    RegCloseKey(key);
    return ok;
}

}  // namespace pending_operations

// The list's strings (empty when there are none).
inline Vector<String> PendingOperations() {
    Vector<String> list;
    RegistryKey key;
    if (key.Open(RegistryRootHandle(kRootLocalMachine), pending_operations::kSessionManagerKey,
                 kRegOpenOnly, kRegAccessRead)) {
        key.ReadList(pending_operations::kValueName, list);
    }
    return list;
}

// Holds the lock and leaves the list as it was before the test.
class PendingOperationsScope {
public:
    PendingOperationsScope() : lock_(CreateMutexA(nullptr, FALSE, "OstrivaneTestPendingOperations")) {
        if (lock_) locked_ = WaitForSingleObject(lock_, pending_operations::kLockWaitMs) != WAIT_TIMEOUT;
        present_ = pending_operations::ReadBytes(saved_);
    }
    ~PendingOperationsScope() {
        HKEY key;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, pending_operations::kSessionManagerKey, 0, KEY_SET_VALUE,
                          &key) == 0) {
            if (present_) {
                RegSetValueExA(key, pending_operations::kValueName, 0, REG_MULTI_SZ,
                               reinterpret_cast<const BYTE*>(saved_.data()), DWORD(saved_.size()));
            } else {
                RegDeleteValueA(key, pending_operations::kValueName);
            }
            RegCloseKey(key);
        }
        if (locked_) ReleaseMutex(lock_);
        if (lock_) CloseHandle(lock_);
    }
    PendingOperationsScope(const PendingOperationsScope&) = delete;
    PendingOperationsScope& operator=(const PendingOperationsScope&) = delete;

private:
    HANDLE lock_;
    bool locked_ = false;
    bool present_ = false;
    std::string saved_;
};
