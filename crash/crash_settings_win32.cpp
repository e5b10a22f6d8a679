// Reading the build's crash settings from the installer's resources.
#include <windows.h>

#include "crash/installer_crash.h"

bool LoadCrashReportSettings(void* module, CrashReportSettings& settings) {
    settings = CrashReportSettings();
    HMODULE resources = static_cast<HMODULE>(module);
    HRSRC found = FindResourceA(resources, kCrashSettingsResourceName, MAKEINTRESOURCEA(kCrashSettingsResourceType));
    if (!found) return false;
    HGLOBAL loaded = LoadResource(resources, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return false;
    return DecodeCrashSettings(bytes, static_cast<int32_t>(SizeofResource(resources, found)), settings);
}
