// The registry primitives on Windows: the ANSI registry functions, and the
// wide query for reads that ask for it.
#include <windows.h>

#include "core/nr_registry.h"
#include "core/nr_string.h"

// Passes each operation to one Windows registry function and returns its result code. These
// functions report errors by return value, not through GetLastError, which is why RegistryKey sets
// the last error itself. Names and texts are in the ANSI code page, except in a wide query, where
// the name is converted and the data comes back as UTF-16.
uint32_t RegSysOpenKey(HKEY parent, const char* subkey, uint32_t access, HKEY* key) {
    return static_cast<uint32_t>(RegOpenKeyExA(parent, subkey, 0, access, key));
}

uint32_t RegSysCreateKey(HKEY parent, const char* subkey, uint32_t access, HKEY* key,
                         bool* created) {
    // Filled in only by a successful call, so created is derived from both the result and the
    // disposition. RegCreateKeyExA also creates missing keys along the subkey path.
    DWORD disposition = 0;
    LONG error = RegCreateKeyExA(parent, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                 nullptr, key, &disposition);
    *created = error == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
    return static_cast<uint32_t>(error);
}

void RegSysCloseKey(HKEY key) { RegCloseKey(key); }

uint32_t RegSysQueryValue(HKEY key, const char* name, bool wide, uint32_t* type, void* data,
                          uint32_t* size) {
    DWORD kind = 0;
    // On entry the buffer's capacity, on return the size of the data, or the size needed when the
    // buffer was too small.
    DWORD bytes = *size;
    LONG error;
    if (wide) {
        // The name in UTF-16 from the ANSI code page.
        String wideName;
        const char* source = name != nullptr ? name : "";
        // The length -1 makes the count include the terminator: "Name" gives 5 units, so 10 bytes
        // are set aside below.
        int units = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
        if (units <= 0) {
            // The conversion, unlike the registry functions, reports its error through
            // GetLastError. Type and size are left untouched here.
            return GetLastError();
        }
        wideName.SetLength(units * 2);
        MultiByteToWideChar(CP_ACP, 0, source, -1, reinterpret_cast<WCHAR*>(wideName.Data()),
                            units);
        error = RegQueryValueExW(key, reinterpret_cast<const WCHAR*>(wideName.Text()), nullptr,
                                 &kind, static_cast<BYTE*>(data), &bytes);
    } else {
        error = RegQueryValueExA(key, name, nullptr, &kind, static_cast<BYTE*>(data), &bytes);
    }
    *type = kind;
    *size = bytes;
    return static_cast<uint32_t>(error);
}

uint32_t RegSysSetValue(HKEY key, const char* name, uint32_t type, const void* data,
                        uint32_t size) {
    return static_cast<uint32_t>(
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size));
}

uint32_t RegSysDeleteValue(HKEY key, const char* name) {
    return static_cast<uint32_t>(RegDeleteValueA(key, name));
}

uint32_t RegSysDeleteKey(HKEY parent, const char* subkey) {
    return static_cast<uint32_t>(RegDeleteKeyA(parent, subkey));
}

uint32_t RegSysEnumKey(HKEY key, uint32_t index, char* name, uint32_t capacity) {
    // The capacity goes in by value and no length comes back, so the caller relies on the
    // terminator to find the end of the name.
    return static_cast<uint32_t>(RegEnumKeyA(key, index, name, capacity));
}

uint32_t RegSysQueryInfo(HKEY key, uint32_t* subkeys, uint32_t* values) {
    DWORD keyCount = 0;
    DWORD valueCount = 0;
    LONG error = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &keyCount, nullptr, nullptr,
                                  &valueCount, nullptr, nullptr, nullptr, nullptr);
    *subkeys = keyCount;
    *values = valueCount;
    return static_cast<uint32_t>(error);
}
