#include "tests/support/base_script.h"

#include "archive/product_flags.h"

namespace e2e {

InstallScript BaseScript(const std::string& productName, const std::string& installFolder) {
    InstallScript s;
    s.productName = productName.c_str();
    s.publisher = "Ostrivane Tests";
    s.productVersion = "1.0";
    s.installFolder = installFolder.c_str();
    s.volumeBaseName = "e2e";
    s.uninstallerFileName = "uninstall.exe";
    s.uninstallSubdir = "Uninstall";
    s.uninstallKeyName = productName.c_str();
    s.unusedBytes = String(std::string(20, '\0').data(), 20);
    s.SetProductFlag(kFlagCompressedBlocks, true);
    s.SetProductFlag(kFlagChecksums, true);
    s.SetProductFlag(kFlagNoBackgroundWindow, true);
    s.SetProductFlag(kFlagCanUninstall, true);
    *s.languages.AddDefault() = "English";
    s.textCount = 120;
    for (int id = 0; id < s.textCount; ++id) {
        String text;
        text.Format("%d:en", id);
        *s.texts.AddDefault() = text;
    }
    return s;
}

}  // namespace e2e
