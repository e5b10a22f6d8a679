// The raw sources of the standard folders in the native build: there is no
// shell and no registry (the core library's registry answers nothing), so
// every folder comes from its fixed place; the environment and the
// temporary folder are the process's own.
#include <stdlib.h>
#include <unistd.h>

#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/standard_folders.h"

namespace {

const char kOwnExecutable[] = "/proc/self/exe";
const int kModulePathCapacity = 4096;

class NativeLookup : public PathLookup {
public:
    String ShellFolder(int) override { return String(); }

    String RegistryText(bool currentUser, const char* valuePath) override {
        HKEY root = RegistryRootHandle(currentUser ? kRootCurrentUser : kRootLocalMachine);
        return RegistryKey::ReadAt(root, valuePath, "", kRegOpenOnly);
    }

    String WindowsFolder() override { return ::WindowsFolder(); }
    String SystemFolder() override { return String(); }
    String TempPath() override { return SysInfoTempPath(); }
    bool Is64BitSystem() override { return ::Is64BitSystem(); }
    bool IsNtFamily() override { return SystemVersion().platform == kPlatformNt; }

    String EnvironmentValue(const char* name) override {
        const char* value = getenv(name);
        return String(value != nullptr ? value : "");
    }

    bool ExpandEnvironment(String& text) override { return ::ExpandEnvironment(text); }

    String ModulePath() override {
        char buffer[kModulePathCapacity + 1];
        ssize_t n = readlink(kOwnExecutable, buffer, kModulePathCapacity);
        if (n <= 0) {
            return String();
        }
        return String(buffer, static_cast<int32_t>(n));
    }
};

}  // namespace

PathLookup& SystemPathLookup() {
    static NativeLookup lookup;
    return lookup;
}
