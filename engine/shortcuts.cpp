// The portable rules of the shortcuts step: link names, the preparation of
// an entry, the collection of the run's entries, where Start-menu and root
// links go, and the documents saved into the installation folder.
#include "engine/shortcuts.h"

#include "archive/product_flags.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "engine/path_variables.h"
#include "engine/shortcut_texts.h"
#include "ui/message_boxes.h"
#include "uninstall/uninstall_record.h"

namespace {

const uint32_t kPlatformWindows9x = 1;
const uint32_t kWindows9xMajor = 4;
const uint32_t kWindows95Minor = 0;
const uint32_t kWindows98Minor = 10;

bool Expand(const ShortcutFacts& facts, String& text) {
    return facts.expand ? facts.expand(text) : ExpandPathVariables(text);
}

bool FolderExists(const ShortcutFacts& facts, const String& folder) {
    return facts.folderExists ? facts.folderExists(folder) : DirectoryExists(folder);
}

bool IsDriveOnly(const String& folder) {
    if (folder.Length() != 2 || folder.CharAt(1) != ':') return false;
    char c = folder.CharAt(0);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

String LinkFilePath(const String& linkPath) {
    if (linkPath.ContainsNoCase(kLinkExtension)) return linkPath;
    return linkPath + kLinkExtension;
}

String LinkWorkingFolder(const String& folder) {
    String result(folder);
    result.Trim();
    if (result.LastCharIs('\\')) result.EraseLast(1);
    if (IsDriveOnly(result)) result.AppendChar('\\');
    return result;
}

bool CaptionNamesFolder(const String& caption) { return caption.FindChar('\\') >= 0; }

String UninstallerArguments(const String& keyName) {
    String arguments(kUninstallerArgumentsLead);
    arguments.Append(keyName);
    arguments.Append(kUninstallerArgumentsEnd);
    return arguments;
}

bool TakeTildeTarget(String& target, String& arguments) {
    if (!arguments.BeginsWith(kTildeArguments)) return false;
    // After the tilde and the opening quote: the program up to the closing
    // quote (or the whole rest when there is none), then the arguments.
    int32_t close = arguments.FindChar('"', 2);
    String program = close < 0 ? arguments.Substring(2) : arguments.Substring(2, close - 2);
    String rest = close < 0 ? String() : arguments.Substring(close + 1);
    program.Trim();
    rest.TrimLeft();
    target = program;
    arguments = rest;
    return true;
}

uint32_t PrepareShortcut(ShortcutEntry& entry, const ShortcutFacts& facts) {
    Expand(facts, entry.arguments);
    Expand(facts, entry.workingFolder);
    entry.workingFolder.Unquote();
    if (entry.workingFolder.IsEmpty() || !FolderExists(facts, entry.workingFolder))
        entry.workingFolder = facts.installFolder;

    TakeTildeTarget(entry.target, entry.arguments);
    if (entry.expandTarget) Expand(facts, entry.target);
    if (entry.target.FindChar(':') < 0) ResolvePath(entry.target, facts.installFolder);

    if (entry.caption.IsEmpty())
        entry.caption = FormatLanguageText(facts.captionFormat, PathNamePart(entry.target).Text());
    if (!entry.icon.IsEmpty()) ResolvePath(entry.icon, facts.uninstallFolder);

    uint32_t flags = facts.allUsers ? kLinkAllUsers : 0;
    if (entry.showCommand == kShortcutShowMinimized) flags |= kLinkMinimized;
    if (entry.showCommand == kShortcutShowMaximized) flags |= kLinkMaximized;
    return flags;
}

Vector<ShortcutEntry> CollectShortcuts(const InstallScript& script,
                                       const Vector<ShortcutEntry>& fileEntries,
                                       const String& uninstallerPath, const String& logPath) {
    Vector<ShortcutEntry> entries;
    for (int32_t i = 0; i < script.shortcuts.Count(); ++i) entries.Add(script.shortcuts[i]);
    for (int32_t i = 0; i < fileEntries.Count(); ++i) entries.Add(fileEntries[i]);
    if (script.ProductFlag(kFlagCanUninstall) && script.ProductFlag(kFlagUninstallerDesktopShortcut)) {
        ShortcutEntry uninstaller;
        uninstaller.desktop = 1;
        uninstaller.target = uninstallerPath;
        uninstaller.arguments = UninstallerArguments(script.uninstallKeyName);
        uninstaller.caption = LanguageText(script, kLangUninstallShortcut);
        entries.Add(uninstaller);
    }
    if (script.ProductFlag(kFlagStartMenuLogShortcut)) {
        ShortcutEntry log;
        log.startMenu = 1;
        log.target = logPath;
        log.caption = LanguageText(script, kLangLogShortcut);
        entries.Add(log);
    }
    return entries;
}

bool TakesSecondStartMenuCopy(uint32_t platform, uint32_t major, uint32_t minor, bool allUsers) {
    return allUsers && platform == kPlatformWindows9x && major == kWindows9xMajor &&
           (minor == kWindows95Minor || minor == kWindows98Minor);
}

void StartMenuLinkPaths(const String& programs, const String& userPrograms, const String& relative,
                        bool secondCopy, String& first, String& second) {
    first = JoinPath(programs, relative);
    second.Clear();
    if (!secondCopy) return;
    String copy = JoinPath(userPrograms, relative);
    if (copy.CompareNoCase(first) != 0) second = copy;
}

bool RootShortcutDriveQualifies(char letter, bool removable, int busType) {
    if (!removable) return false;
    if (busType != kBusTypeUnknown) return busType == kBusTypeUsb;
    char upper = (letter >= 'a' && letter <= 'z') ? char(letter - 'a' + 'A') : letter;
    return upper != 'A' && upper != 'B';
}

String RootShortcutName(const InstallScript& script, bool (*expand)(String& text)) {
    String name = script.rootShortcutCaption;
    ReplaceScriptPlaceholders(script, name);
    if (expand)
        expand(name);
    else
        ExpandPathVariables(name);
    return name;
}

String RootLinkPath(char letter, const String& name) {
    String path;
    path.Format(kRootLinkFormat, letter, name.Text());
    return path;
}

String DocumentFileName(const char* base, int number, bool plain) {
    String name(base);
    if (!plain) name.Append(String::FromInt(number));
    name.Append(kDocumentExtension);
    return name;
}

void SaveDocumentTexts(const Vector<String>& texts, const char* base, const String& folder,
                       UninstallRecord& record) {
    int number = 0;
    for (int32_t i = 0; i < texts.Count(); ++i) {
        if (texts[i].IsEmpty()) continue;
        ++number;
        bool plain = number == 1 && i == texts.Count() - 1;
        String path = JoinPath(folder, DocumentFileName(base, number, plain));
        if (SaveFile(path, texts[i]) == kFileOk) record.AddPath(path, kPathKindFile);
    }
}

void SaveInstallFolderDocuments(const InstallScript& script, const RunState& state) {
    UninstallRecord& record = TheUninstallRecord();
    if (script.ProductFlag(kFlagSaveReadmeFiles))
        SaveDocumentTexts(script.readmeTexts, kReadmeDocumentBase, state.installFolder, record);
    if (script.ProductFlag(kFlagSaveLicenceFiles))
        SaveDocumentTexts(script.licenceTexts, kLicenceDocumentBase, state.installFolder, record);
}
