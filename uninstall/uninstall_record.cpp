// The uninstall record and its file list.
#include "uninstall/uninstall_record.h"

#include "core/nr_path.h"
#include "uninstall/uninstall_data_texts.h"

using namespace uninstall_data_texts;

namespace {

// Paths this short are drive roots ("D:\") or less; they are never recorded.
const int32_t kShortestRecordedPath = 4;

// The phase value of close-window rules that the uninstaller applies.
const uint8_t kUninstallerPhase = 2;

void AppendWithLineEnd(String& lines, const String& line)
{
    lines.Append(line);
    if (!line.LastCharIs('\n') && !line.LastCharIs('\r'))
        lines.Append(kLineEnd);
}

}  // namespace

bool UninstallRecord::AddPath(const String& path, int kind)
{
    if (path.Length() < kShortestRecordedPath)
        return false;
    if (kind != kPathKindFile) {
        String key(path);
        key.ToUpper();
        if (recordedPaths.Contains(key))
            return false;
        recordedPaths.Set(key, true);
        // The table does not grow by itself; products with thousands of
        // folders would otherwise search long chains.
        recordedPaths.Rebalance();
        fileList.AppendChar(kind == kPathKindFolder ? kFolderMarker : kClassKeyMarker);
    }
    fileList.Append(path);
    fileList.Append(kLineEnd);
    return true;
}

void UninstallRecord::ClearFileList()
{
    fileList.Clear();
    recordedPaths.Clear();
}

void UninstallRecord::Reset()
{
    ClearFileList();
    associationLines.Clear();
    firewallLines.Clear();
    infLines.Clear();
    registryValueLines.Clear();
    autoCloseRules.Clear();
    bannerTitle.Clear();
    folder_.Clear();
}

void UninstallRecord::AddAssociation(const String& extension, const String& className,
                                     const String& verb)
{
    associationLines.AppendFormat(kAssociationFormat, extension.Text(), className.Text(),
                                  verb.Text());
}

void UninstallRecord::AddFirewallLine(const String& line)
{
    AppendWithLineEnd(firewallLines, line);
}

void UninstallRecord::AddInfLine(const String& path)
{
    AppendWithLineEnd(infLines, path);
}

void UninstallRecord::AddRegistryValue(const String& keyPathText, const String& valueName)
{
    String line(keyPathText);
    line.EnsureTrailingChar('\\');
    line.Append(valueName);
    AppendWithLineEnd(registryValueLines, line);
}

void UninstallRecord::TakeScriptSettings(const InstallScript& script)
{
    bannerTitle = script.bannerTitle;
    autoCloseRules.Clear();
    for (int32_t i = 0; i < script.autoCloseRules.Count(); ++i) {
        const AutoCloseRule& rule = script.autoCloseRules.At(i);
        if ((rule.phases & kUninstallerPhase) != 0)
            autoCloseRules.Add(rule);
    }
}

UninstallRecord& TheUninstallRecord()
{
    static UninstallRecord record;
    return record;
}

bool AddUninstallPath(const String& path, int kind)
{
    return TheUninstallRecord().AddPath(path, kind);
}

void ClearUninstallFileList()
{
    TheUninstallRecord().ClearFileList();
}

String UninstallFolder(const String& installFolder, const String& uninstallSubdir)
{
    return JoinPath(installFolder, uninstallSubdir);
}
