// The raw sources of the standard folders on Windows: the shell's special
// folders (looked up by name at run time, so a shell without them only
// moves the lookup on to the registry), registry values, the Windows,
// system and temporary folders, the environment and the own module path.
#include <windows.h>

#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/standard_folders.h"

namespace {

const char kShellModule[] = "shell32.dll";
const char kFolderModule[] = "shfolder.dll";
const char kSpecialFolderPath[] = "SHGetSpecialFolderPathA";
const char kFolderPath[] = "SHGetFolderPathA";
const DWORD kModulePathCapacity = 1024;
const DWORD kEnvironmentCapacity = 32767;

typedef BOOL(WINAPI* SpecialFolderPathFn)(HWND, LPSTR, int, BOOL);
typedef HRESULT(WINAPI* FolderPathFn)(HWND, int, HANDLE, DWORD, LPSTR);

FARPROC LookUp(const char* module, const char* name) {
    HMODULE handle = GetModuleHandleA(module);
    if (handle == nullptr) {
        handle = LoadLibraryA(module);
    }
    return handle != nullptr ? GetProcAddress(handle, name) : nullptr;
}

// The shell calls are bound once; systems without SHGetSpecialFolderPathA
// may still have SHGetFolderPathA (in shell32 or the redistributable
// shfolder.dll).
struct ShellFunctions {
    bool bound = false;
    SpecialFolderPathFn specialFolderPath = nullptr;
    FolderPathFn folderPath = nullptr;
};

ShellFunctions& Shell() {
    static ShellFunctions functions;
    if (!functions.bound) {
        functions.bound = true;
        functions.specialFolderPath = reinterpret_cast<SpecialFolderPathFn>(
            reinterpret_cast<void*>(LookUp(kShellModule, kSpecialFolderPath)));
        if (functions.specialFolderPath == nullptr) {
            FARPROC folderPath = LookUp(kShellModule, kFolderPath);
            if (folderPath == nullptr) {
                folderPath = LookUp(kFolderModule, kFolderPath);
            }
            functions.folderPath =
                reinterpret_cast<FolderPathFn>(reinterpret_cast<void*>(folderPath));
        }
    }
    return functions;
}

class SystemLookup : public PathLookup {
public:
    String ShellFolder(int folderNumber) override {
        ShellFunctions& shell = Shell();
        char buffer[MAX_PATH + 1] = {};
        if (shell.specialFolderPath != nullptr) {
            if (!shell.specialFolderPath(nullptr, buffer, folderNumber, FALSE)) {
                return String();
            }
        } else if (shell.folderPath != nullptr) {
            if (shell.folderPath(nullptr, folderNumber, nullptr, 0, buffer) != S_OK) {
                return String();
            }
        }
        buffer[MAX_PATH] = 0;
        return String(buffer);
    }

    String RegistryText(bool currentUser, const char* valuePath) override {
        HKEY root = currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        // Open only: reading never leaves new keys behind.
        return RegistryKey::ReadAt(root, valuePath, "", kRegOpenOnly);
    }

    String WindowsFolder() override { return ::WindowsFolder(); }

    String SystemFolder() override {
        char buffer[MAX_PATH + 1] = {};
        UINT n = GetSystemDirectoryA(buffer, MAX_PATH);
        if (n == 0 || n >= MAX_PATH) {
            return String();
        }
        return String(buffer);
    }

    String TempPath() override { return SysInfoTempPath(); }

    bool Is64BitSystem() override { return ::Is64BitSystem(); }

    bool IsNtFamily() override { return SystemVersion().platform == kPlatformNt; }

    String EnvironmentValue(const char* name) override {
        String value;
        char* buffer = value.SetLength(static_cast<int32_t>(kEnvironmentCapacity));
        DWORD n = GetEnvironmentVariableA(name, buffer, kEnvironmentCapacity);
        if (n == 0 || n >= kEnvironmentCapacity) {
            return String();
        }
        value.SetLength(static_cast<int32_t>(n));
        value.ShrinkToFit();
        return value;
    }

    bool ExpandEnvironment(String& text) override { return ::ExpandEnvironment(text); }

    String ModulePath() override {
        char buffer[kModulePathCapacity + 1] = {};
        DWORD n = GetModuleFileNameA(nullptr, buffer, kModulePathCapacity);
        if (n == 0 || n >= kModulePathCapacity) {
            return String();
        }
        return String(buffer);
    }
};

}  // namespace

PathLookup& SystemPathLookup() {
    static SystemLookup lookup;
    return lookup;
}
