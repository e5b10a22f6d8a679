// Fuzz target of the "Uninstall.DAT" reader: any bytes must parse without a
// crash, hang, leak or overrun. What was read must also survive the
// uninstaller's rewrite: reading that text again gives the same close-window
// rules, banner title and [Strings] texts (texts are compared only when
// they hold no "<": the writer takes them with placeholders replaced).
#include <stddef.h>
#include <stdint.h>

#include "archive/install_script.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_record.h"

namespace {

bool SameRules(const Vector<AutoCloseRule>& a, const Vector<AutoCloseRule>& b)
{
    if (a.Count() != b.Count())
        return false;
    for (int32_t i = 0; i < a.Count(); ++i) {
        const AutoCloseRule& x = a.At(i);
        const AutoCloseRule& y = b.At(i);
        if (x.windowClass != y.windowClass || x.windowTitle != y.windowTitle ||
            x.programName != y.programName || x.action != y.action || x.phases != y.phases)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    String text(data, static_cast<int32_t>(size));
    UninstallData parsed;
    UninstallRecord record;
    InstallScript script;
    ParseUninstallData(text, parsed, record, script);
    for (int32_t i = 0; i < parsed.fileLines.Count(); ++i)
        record.AddPath(parsed.fileLines.At(i), kPathKindFile);

    String rewritten = BuildUninstallData(record, script);
    UninstallData again;
    UninstallRecord reread;
    InstallScript rereadScript;
    ParseUninstallData(rewritten, again, reread, rereadScript);
    if (!SameRules(record.autoCloseRules, reread.autoCloseRules) ||
        record.bannerTitle != reread.bannerTitle)
        __builtin_trap();
    for (int i = 0; i < kUninstallTextIdCount; ++i) {
        int id = kUninstallTextIds[i];
        String written = LanguageText(script, id);
        if (written.FindChar('<') < 0 && written != LanguageText(rereadScript, id))
            __builtin_trap();
    }
    return 0;
}
