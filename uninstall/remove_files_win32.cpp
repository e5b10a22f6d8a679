// Files and folders of the uninstall run: the file list of "Uninstall.DAT"
// (files, folders to remove later, class keys), the folders longest first,
// the Start-menu folder chain, and the deletion of the whole installation
// folder.
#include <windows.h>

#include "archive/install_script.h"
#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_file_sys.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/standard_folders.h"
#include "uninstall/self_delete.h"
#include "uninstall/uninstall_progress.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_run_lists.h"
#include "uninstall/uninstall_run_state.h"
#include "uninstall/uninstall_texts.h"

namespace {

const char kFolderMark = '~';
const char kClassKeyMark = '!';
const int kStartMenuChainLimit = 20;
// Drive roots ("C:\") and shorter are never removed.
const int32_t kRootPathLength = 3;

String WithoutTrailingBackslash(const String& path) {
    String result(path);
    result.TrimRightChar('\\');
    return result;
}

bool SameFolder(const String& a, const String& b) {
    return WithoutTrailingBackslash(a).CompareNoCase(WithoutTrailingBackslash(b)) == 0;
}

void RemoveFile(UninstallRun& run, const String& path) {
    // Deleting straight away and reading a missing file from the error
    // saves a probe per file (a third of the time of a large removal).
    if (!DeleteDiskFile(path)) {
        uint32_t error = FileLastError();
        // Nothing there (or a folder, which the folder step takes): nothing to do.
        if (error == kErrFileNotFound || error == kErrPathNotFound || DirectoryExists(path)) return;
        run.failureText.AppendFormat(kUninstallTextFailedFileLine,
                                     LanguageText(kLangFailedDeletion).Text(), path.Text());
        AddUninstallPath(path, kPathKindFile);
        return;
    }
    String lowered(path);
    lowered.ToLower();
    run.deletedFiles.Set(lowered, true);
}

// A folder's identity for the walk: lower case, no trailing backslash.
String FolderKey(const String& folder) {
    String key = WithoutTrailingBackslash(folder);
    key.ToLower();
    return key;
}

// Removes an empty folder, or one that holds nothing but the shell's picture
// cache. The cache is looked for only when the folder refuses to go, so an
// empty folder costs one call.
bool RemoveFolderOrThumbs(const String& folder) {
    if (RemoveEmptyDirectory(folder)) return true;
    if (FileLastError() != kErrDirNotEmpty) return false;
    return DeleteThumbsIn(folder) && RemoveEmptyDirectory(folder);
}

// The system's folders that shortcuts are made in (desktop, Start menu,
// Programs and Startup, of the user and of all users): a walk up from a
// product's link folder ends below them, however empty it leaves them.
Vector<String> ShellFolderKeys() {
    Vector<String> keys;
    for (int allUsers = 0; allUsers < 2; ++allUsers) {
        String programs = ProgramsMenuFolder(allUsers);
        const String folders[] = {DesktopFolder(allUsers), programs, ParentFolder(programs),
                                  StartupFolder(allUsers)};
        for (const String& folder : folders) {
            if (!folder.IsEmpty()) keys.Add(FolderKey(folder));
        }
    }
    return keys;
}

bool IsShellFolder(const String& folder, const Vector<String>& keys) {
    String key = FolderKey(folder);
    for (int32_t i = 0; i < keys.Count(); ++i) {
        if (keys[i] == key) return true;
    }
    return false;
}

}  // namespace

bool DeleteThumbsIn(const String& folder) {
    return DeleteDiskFile(JoinPath(folder, String(kThumbsName)));
}

void RemoveListedFiles(UninstallRun& run) {
    ClearUninstallFileList();
    const Vector<String>& lines = run.data.fileLines;
    int32_t count = lines.Count();
    for (int32_t i = 0; i < count; ++i) {
        const String& line = lines[i];
        if (line.IsEmpty()) continue;
        if (line.FirstCharIs(kFolderMark)) {
            String folder = line.Substring(1);
            if (!folder.IsEmpty()) run.folders.Add(folder);
        } else if (line.FirstCharIs(kClassKeyMark)) {
            String classKey = line.Substring(1);
            if (!classKey.IsBlank())
                RegistryKey::DeleteKeyAt(HKEY_CLASSES_ROOT, classKey.Text());
        } else {
            ShowStatusPath(line);
            ShowProgressPosition(FileProgressPosition(i, count));
            RemoveFile(run, line);
        }
    }
}

void RemoveListedFolders(UninstallRun& run) {
    SortFoldersLongestFirst(run.folders);
    // Listed folders above the installation folder are the parents the
    // installation created; they can go only after the installation folder,
    // which the "delunins" batch removes once the uninstaller has ended.
    SetSelfDeleteParents(ParentsOfInstallFolder(run.folders, run.installFolder));
    // Listed folders not reached yet: a walk up the tree stops below one of
    // them, since its own turn (later, being shorter) walks on from there.
    HashTable<bool, String> waiting(run.folders.Count());
    for (int32_t i = 0; i < run.folders.Count(); ++i) waiting.Set(FolderKey(run.folders[i]), true);
    Vector<String> shellFolders = ShellFolderKeys();
    for (int32_t i = 0; i < run.folders.Count(); ++i) {
        String folder = run.folders[i];
        waiting.Remove(FolderKey(folder));
        ShowStatusPath(folder);
        while (!folder.IsEmpty() && !SameFolder(folder, run.installFolder)) {
            if (WithoutTrailingBackslash(folder).Length() <= kRootPathLength) break;
            if (IsShellFolder(folder, shellFolders)) break;
            if (!RemoveFolderOrThumbs(folder)) break;
            folder = ParentPath(folder);
            if (waiting.Contains(FolderKey(folder))) break;
        }
    }
}

void RemoveStartMenuFolders(UninstallRun& run) {
    String programs = ProgramsMenuFolder(run.shortcutMode == 1);
    // Without the Programs folder the joined path would be relative.
    if (programs.IsEmpty()) return;
    // A blank "ProductStartMenu" starts the chain at the Programs folder.
    // Only empty folders go, so the walk ends at the first one that still
    // holds something (the Programs folder holds the Startup folder).
    String folder = JoinPath(programs, run.productKey.ReadText(kValueProductStartMenu));
    for (int n = 0; n < kStartMenuChainLimit && !folder.IsEmpty(); ++n) {
        if (!RemoveEmptyDirectory(folder)) break;
        folder = ParentPath(folder);
    }
}

void DeleteWholeInstallFolder(UninstallRun& run) {
    if (!run.Flag(kUninstallFlagDeleteFolder)) return;
    if (!MayDeleteWholeFolder(run.installFolder, ProgramFilesFolder(), WindowsFolder())) return;
    // After a failure the folder still holds the rewritten "Uninstall.DAT"
    // that the next run needs; the folder goes with that run, and the
    // failure summary says why it is still there.
    if (!run.failureText.IsEmpty()) {
        run.failureText.AppendFormat(kUninstallTextFolderKept, run.installFolder.Text());
        return;
    }
    RemoveDirectoryTree(run.installFolder);
}
