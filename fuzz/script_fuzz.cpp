// Fuzz target of the install script reader: the input is a decoded script
// block.  Its own checksum is taken as the key, so the input reaches the
// fields behind the checksum test; every malformed block must end in a
// corruption code without a crash, hang, leak or overrun.
#include <stddef.h>
#include <stdint.h>

#include "archive/archive_host.h"
#include "archive/block_codec.h"
#include "archive/install_script.h"
#include "archive/script_reader.h"

namespace {

// Folders and path variables with fixed values; no windows, no boxes.
class FuzzHost : public ArchiveHost {
public:
    String WindowsFolder() override { return String("C:\\WINDOWS"); }
    String ProgramFilesFolder() override { return String("C:\\Program Files (x86)"); }
    String CommonProgramFilesFolder() override { return String("C:\\Program Files (x86)\\Common Files"); }
    bool DisableFileSystemRedirection() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    String block(data, static_cast<int32_t>(size));
    FuzzHost host;
    InstallScript script;
    int code = ReadInstallScript(block, BlockChecksum(block), script, host);
    if (code == 0) {
        // The text table of a script that was read must be usable throughout.
        for (int id = -1; id <= script.textCount; ++id)
            (void)LanguageText(script, id);
        for (int32_t i = 0; i < script.licenceTexts.Count(); ++i)
            (void)ReplaceTextPlaceholders(script, script.licenceTexts.At(i));
    }
    return 0;
}
