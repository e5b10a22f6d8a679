// The registry primitives in the native build: there is no registry, so
// every operation fails with ERROR_CALL_NOT_IMPLEMENTED.
#include "core/nr_file_sys.h"
#include "core/nr_registry.h"

// Stands in for the registry where there is none, so that RegistryKey builds unchanged. Opening
// and creating fail, so RegistryKey::OpenFrom returns before it stores a handle, and the readers
// give back their defaults. The output arguments are still set to null, false or zero, which keeps
// callers from seeing indeterminate values.
uint32_t RegSysOpenKey(HKEY parent, const char* subkey, uint32_t access, HKEY* key) {
    *key = nullptr;
    return kErrCallNotImplemented;
}

uint32_t RegSysCreateKey(HKEY parent, const char* subkey, uint32_t access, HKEY* key,
                         bool* created) {
    *key = nullptr;
    *created = false;
    return kErrCallNotImplemented;
}

// Nothing to release, as the two functions above hand out only null handles.
void RegSysCloseKey(HKEY key) {}

uint32_t RegSysQueryValue(HKEY key, const char* name, bool wide, uint32_t* type, void* data,
                          uint32_t* size) {
    *type = 0;
    *size = 0;
    return kErrCallNotImplemented;
}

uint32_t RegSysSetValue(HKEY key, const char* name, uint32_t type, const void* data,
                        uint32_t size) {
    return kErrCallNotImplemented;
}

uint32_t RegSysDeleteValue(HKEY key, const char* name) { return kErrCallNotImplemented; }

uint32_t RegSysDeleteKey(HKEY parent, const char* subkey) { return kErrCallNotImplemented; }

uint32_t RegSysEnumKey(HKEY key, uint32_t index, char* name, uint32_t capacity) {
    return kErrCallNotImplemented;
}

uint32_t RegSysQueryInfo(HKEY key, uint32_t* subkeys, uint32_t* values) {
    *subkeys = 0;
    *values = 0;
    return kErrCallNotImplemented;
}
