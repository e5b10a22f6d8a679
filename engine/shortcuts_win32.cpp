// The shortcuts step on the system: link files through the shell's link
// object, the shell folders of the shortcut mode (current user or all
// users), the product's desktop folder with its "Desktop.ini" and icon, the
// uninstaller's shortcuts and the root shortcut of a USB drive. Each link
// made is logged (detailed log) and recorded for the uninstaller; each that
// can't be made is a failure paragraph, and the next one follows.
#include "engine/shortcuts.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <winioctl.h>

#include <stddef.h>

#include "archive/product_flags.h"
#include "core/nr_directory.h"
#include "core/nr_drive.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "engine/install_log.h"
#include "engine/path_variables.h"
#include "engine/shortcut_texts.h"
#include "engine/standard_folders.h"
#include "engine/uninstall_registration.h"
#include "uninstall/uninstall_record.h"

namespace {

// The last error a failed link leaves: the system's, else the one the
// shell's result carries.
DWORD LinkError(HRESULT result) {
    DWORD error = GetLastError();
    if (error != 0) return error;
    if (HRESULT_FACILITY(result) == FACILITY_WIN32) return HRESULT_CODE(result);
    return static_cast<DWORD>(result);
}

bool SaveLink(IShellLinkA* link, const String& path, DWORD& error) {
    IPersistFile* file = nullptr;
    HRESULT result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (FAILED(result) || file == nullptr) {
        error = LinkError(result);
        return false;
    }
    bool saved = false;
    String folder = PathFolderPart(path);
    WCHAR wide[kLinkPathCapacity];
    if (!folder.IsEmpty() && !MakeDirectory(folder) && !DirectoryExists(folder)) {
        error = GetLastError();
    } else if (MultiByteToWideChar(CP_ACP, 0, path.Text(), -1, wide, kLinkPathCapacity) == 0) {
        error = GetLastError();
    } else {
        SetLastError(0);
        result = file->Save(wide, TRUE);
        saved = SUCCEEDED(result);
        if (!saved) error = LinkError(result);
    }
    file->Release();
    return saved;
}

// The bus of a drive (STORAGE_BUS_TYPE), kBusTypeUnknown when the system
// can't tell.
int DriveBusType(char letter) {
    char device[] = "\\\\.\\X:";
    device[4] = letter;
    HANDLE drive = CreateFileA(device, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (drive == INVALID_HANDLE_VALUE) return kBusTypeUnknown;
    STORAGE_PROPERTY_QUERY query = {};
    query.PropertyId = StorageDeviceProperty;
    query.QueryType = PropertyStandardQuery;
    STORAGE_DEVICE_DESCRIPTOR descriptor = {};
    DWORD bytes = 0;
    BOOL answered = DeviceIoControl(drive, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &descriptor,
                                    sizeof descriptor, &bytes, nullptr);
    CloseHandle(drive);
    if (!answered || bytes < offsetof(STORAGE_DEVICE_DESCRIPTOR, BusType) + sizeof descriptor.BusType)
        return kBusTypeUnknown;
    return static_cast<int>(descriptor.BusType);
}

class ShortcutRun {
public:
    ShortcutRun(InstallScript& script, RunState& state)
        : script_(script), state_(state), log_(TheInstallLog()), record_(TheUninstallRecord()) {
        facts_.installFolder = state.installFolder;
        facts_.uninstallFolder = state.uninstallFolder;
        facts_.allUsers = script.shortcutMode == 1;
        facts_.captionFormat = LanguageText(script, kLangShortcutCaption);
        const VersionRecord& version = SystemVersion();
        secondCopy_ = TakesSecondStartMenuCopy(version.platform, version.major, version.minor, facts_.allUsers);
    }

    void Entry(const ShortcutEntry& wish) {
        ShortcutEntry entry(wish);
        uint32_t flags = PrepareShortcut(entry, facts_);
        if (entry.desktop) Desktop(entry, flags);
        if (entry.startMenu) StartMenu(entry, flags);
        if (entry.startup) Startup(entry, flags);
        if (!entry.extraFolder.IsEmpty()) ExtraFolder(entry, flags);
    }

    void UninstallerShortcuts() {
        ShortcutEntry entry;
        entry.target = UninstallerPath(script_, state_);
        entry.arguments = UninstallerArguments(script_.uninstallKeyName);
        uint32_t flags = facts_.allUsers ? kLinkAllUsers : 0;
        String caption = LanguageText(script_, kLangUninstallShortcut);
        if (script_.ProductFlag(kFlagUninstallerStartMenuShortcut)) {
            String first, second;
            StartMenuLinkPaths(ProgramsMenuFolder(facts_.allUsers), ProgramsMenuFolder(false),
                               JoinPath(script_.startMenuFolder, caption), secondCopy_, first, second);
            String savedFirst, savedSecond;
            if (Make(first, entry, flags, savedFirst)) {
                Detail(kLogUninstallerShortcut, savedFirst);
                record_.AddPath(savedFirst, kPathKindFile);
            }
            if (!second.IsEmpty() && Make(second, entry, flags, savedSecond))
                record_.AddPath(savedSecond, kPathKindFile);
        }
        if (script_.ProductFlag(kFlagUninstallerShortcutInDataFolder)) {
            String saved;
            if (Make(JoinPath(state_.uninstallFolder, caption), entry, flags, saved)) {
                Detail(kLogUninstallerShortcut, saved);
                record_.AddPath(saved, kPathKindFile);
            }
        }
    }

    void RootShortcut() {
        if (script_.rootShortcutTarget.IsEmpty()) return;
        char letter = PathDriveLetter(state_.installFolder);
        if (letter == 0) return;
        if (!RootShortcutDriveQualifies(letter, IsRemovableDrive(letter), DriveBusType(letter))) return;
        if (!CallGuarded(MakeRootShortcut, this)) FailureText().Append(kRootShortcutCrashed);
    }

private:
    // Creates one link of an entry; a failure becomes a paragraph of the
    // failure text.
    bool Make(const String& linkPath, const ShortcutEntry& entry, uint32_t flags, String& saved) {
        if (CreateShortcut(linkPath, entry.target, entry.arguments, entry.workingFolder, entry.icon, flags, saved))
            return true;
        DWORD error = GetLastError();
        FailureText().AppendFormat(kShortcutFailureParagraph, LanguageText(script_, kLangShortcutFailed).Text(),
                                   saved.Text(), SystemErrorText(error).Text());
        return false;
    }

    // A detailed log line; the first one of the run follows an empty line.
    void Detail(const char* format, const String& path, const String* caption = nullptr) {
        if (!script_.ProductFlag(kFlagDetailedLog)) return;
        if (!detailStarted_) {
            log_.WriteText(kLogShortcutsLead);
            detailStarted_ = true;
        }
        if (caption)
            log_.WriteFormat(format, caption->Text(), path.Text());
        else
            log_.WriteFormat(format, path.Text());
    }

    // The link file and, when wanted, its folder, unless the entry is
    // permanent.
    void Record(const ShortcutEntry& entry, const String& saved, bool withFolder) {
        if (entry.permanent) return;
        record_.AddPath(saved, kPathKindFile);
        if (withFolder) record_.AddPath(PathFolderPart(saved), kPathKindFolder);
    }

    void Desktop(const ShortcutEntry& entry, uint32_t flags) {
        bool inFolder = !script_.desktopFolderName.IsEmpty();
        String folder = inFolder ? ProductDesktopFolder() : DesktopFolder(facts_.allUsers);
        String saved;
        if (!Make(JoinPath(folder, entry.caption), entry, flags, saved)) return;
        Detail(inFolder ? kLogDesktopFolderShortcut : kLogDesktopShortcut, saved, &entry.caption);
        Record(entry, saved, CaptionNamesFolder(entry.caption));
    }

    void StartMenu(const ShortcutEntry& entry, uint32_t flags) {
        String first, second;
        StartMenuLinkPaths(ProgramsMenuFolder(facts_.allUsers), ProgramsMenuFolder(false),
                           JoinPath(script_.startMenuFolder, entry.caption), secondCopy_, first, second);
        String savedFirst, savedSecond;
        if (Make(first, entry, flags, savedFirst)) {
            Detail(kLogStartMenuShortcut, savedFirst, &entry.caption);
            Record(entry, savedFirst, CaptionNamesFolder(entry.caption));
        }
        if (!second.IsEmpty() && Make(second, entry, flags, savedSecond))
            Record(entry, savedSecond, CaptionNamesFolder(entry.caption));
    }

    void Startup(const ShortcutEntry& entry, uint32_t flags) {
        String saved;
        if (!Make(JoinPath(StartupFolder(facts_.allUsers), entry.caption), entry, flags, saved)) return;
        Detail(kLogStartupShortcut, saved, &entry.caption);
        // A caption with a subfolder makes that folder in the Startup folder
        // too; it is recorded like the Start menu's, so that it goes with
        // the link.
        Record(entry, saved, CaptionNamesFolder(entry.caption));
    }

    void ExtraFolder(const ShortcutEntry& entry, uint32_t flags) {
        String folder = entry.extraFolder;
        ExpandPathVariables(folder);
        String saved;
        if (!Make(JoinPath(folder, entry.caption), entry, flags, saved)) return;
        Detail(kLogExtraFolderShortcut, saved, &entry.caption);
        Record(entry, saved, true);
    }

    // The product's folder on the desktop, made and recorded once per run,
    // with its icon when the script carries one.
    const String& ProductDesktopFolder() {
        if (desktopReady_) return desktopFolder_;
        desktopReady_ = true;
        desktopFolder_ = JoinPath(DesktopFolder(facts_.allUsers), script_.desktopFolderName);
        if (!MakeDirectory(desktopFolder_)) {
            DWORD error = GetLastError();
            FailureText().AppendFormat(kDesktopFolderFailed, desktopFolder_.Text(), SystemErrorText(error).Text());
        }
        String ini = JoinPath(desktopFolder_, String(kDesktopIniName));
        record_.AddPath(ini, kPathKindFile);
        record_.AddPath(desktopFolder_, kPathKindFolder);
        if (!script_.desktopFolderIcon.IsEmpty()) SetDesktopFolderIcon(ini);
        return desktopFolder_;
    }

    void SetDesktopFolderIcon(const String& ini) {
        String icon = JoinPath(state_.uninstallFolder, String(kDesktopIconName));
        if (SaveFile(icon, script_.desktopFolderIcon) != kFileOk) {
            FailureText().AppendFormat(kDesktopIconFailed, icon.Text());
            return;
        }
        // A "Desktop.ini" left by an earlier run is hidden and a system
        // file; the profile functions rewrite it only once it is plain.
        ClearFileAttributes(ini, kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem);
        WritePrivateProfileStringA(kDesktopIniSection, kDesktopIniIconFile, icon.Text(), ini.Text());
        WritePrivateProfileStringA(kDesktopIniSection, kDesktopIniIconIndex, kDesktopIniIconIndexValue, ini.Text());
        WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.Text());
        record_.AddPath(icon, kPathKindFile);
        SetFileAttributesMasked(desktopFolder_, kFileAttributeSystem, kFileAttributeSystem);
        SetFileAttributesMasked(ini, kFileAttributeHidden | kFileAttributeSystem,
                                kFileAttributeHidden | kFileAttributeSystem);
    }

    static void MakeRootShortcut(void* context) {
        ShortcutRun& run = *static_cast<ShortcutRun*>(context);
        ShortcutEntry entry;
        entry.target = run.script_.rootShortcutTarget;
        ExpandPathVariables(entry.target);
        String name = RootShortcutName(run.script_);
        char letter = PathDriveLetter(run.state_.installFolder);
        String saved;
        if (!run.Make(RootLinkPath(letter, name), entry, 0, saved)) return;
        run.Detail(kLogRootShortcut, saved, &name);
        run.record_.AddPath(saved, kPathKindFile);
    }

    InstallScript& script_;
    RunState& state_;
    OutputStream& log_;
    UninstallRecord& record_;
    ShortcutFacts facts_;
    bool secondCopy_ = false;
    bool detailStarted_ = false;
    bool desktopReady_ = false;
    String desktopFolder_;
};

}  // namespace

bool CreateShortcut(const String& linkPath, const String& target, const String& arguments,
                    const String& workingFolder, const String& icon, uint32_t flags, String& savedPath) {
    SetLastError(0);
    savedPath = LinkFilePath(linkPath);
    IShellLinkA* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&link));
    if (FAILED(result) || link == nullptr) {
        SetLastError(LinkError(result));
        return false;
    }
    link->SetPath(target.Text());
    link->SetIconLocation(icon.IsEmpty() ? target.Text() : icon.Text(), 0);
    if (!arguments.IsEmpty()) link->SetArguments(arguments.Text());
    if (flags & kLinkMinimized)
        link->SetShowCmd(SW_SHOWMINNOACTIVE);
    else if (flags & kLinkMaximized)
        link->SetShowCmd(SW_SHOWMAXIMIZED);
    String folder = LinkWorkingFolder(workingFolder);
    if (!folder.IsEmpty()) link->SetWorkingDirectory(folder.Text());
    DWORD error = 0;
    bool saved = SaveLink(link, savedPath, error);
    link->Release();
    SetLastError(saved ? 0 : error);
    return saved;
}

void InstallShortcuts(InstallScript& script, RunState& state, const InstalledFileLists& lists) {
    ShortcutRun run(script, state);
    Vector<ShortcutEntry> entries = CollectShortcuts(script, lists.shortcuts, UninstallerPath(script, state),
                                                     TheInstallLog().LogFilePath());
    for (int32_t i = 0; i < entries.Count(); ++i) run.Entry(entries[i]);
    if (script.ProductFlag(kFlagCanUninstall)) run.UninstallerShortcuts();
    run.RootShortcut();
}
