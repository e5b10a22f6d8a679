// Folder creation and removal (see nr_directory.h).
#include "core/nr_directory.h"

#include <stdlib.h>

#include "core/nr_file.h"
#include "core/nr_file_sys.h"
#include "core/nr_path.h"

namespace {

// By the Win32 convention this mask also matches names without a dot.
const char kAllEntries[] = "*.*";
const char kComspecVariable[] = "COMSPEC";
const char kDefaultInterpreter[] = "cmd.exe";
const uint32_t kAttrReparsePoint = 0x400;

// The path without white space around it and without a trailing backslash.
String Normalized(const String& path) {
    String p(path);
    p.Trim();
    // One trailing backslash goes, and a lone "\" is kept. "C:\" becomes "C:", which the length
    // tests below still count as a root.
    if (p.Length() > 1 && p.LastCharIs('\\')) p.EraseLast(1);
    return p;
}

bool IsWindowsFolder(const String& path) {
    char buffer[1024];
    if (SysWindowsFolder(buffer, sizeof(buffer)) <= 0) return false;
    // Both sides are normalized and compared without case, so "c:\windows\" matches "C:\Windows".
    return Normalized(String(buffer)).CompareNoCase(Normalized(path)) == 0;
}

// A drive root or the Windows folder, as written or once "." and ".."
// parts and doubled backslashes are resolved ("C:\dir\..", "C:\\\\"
// name the root as surely as "C:\" does).
bool IsProtectedFolder(const String& folder) {
    // The length test catches the empty path, "C:" and "C:\", but also a relative name of up to
    // three characters, such as "tmp".
    if (folder.Length() <= 3 || IsWindowsFolder(folder)) return true;
    char full[1024];
    if (SysFullPath(folder.Text(), full, sizeof(full)) <= 0) return false;
    // "C:\dir\.." resolves to "C:\" and is cut to "C:", so the same length test recognises it.
    String canonical = Normalized(String(full));
    return canonical.Length() <= 3 || IsWindowsFolder(canonical);
}

}  // namespace

bool MakeDirectory(const String& path) {
    if (path.IsBlank()) {
        SysSetLastError(kErrDirectory);
        return false;
    }
    String folder(path);
    // "C:\" keeps its backslash, because "C:" alone means the current folder of that drive.
    if (folder.Length() > 3 && folder.LastCharIs('\\')) folder.EraseLast(1);
    if (DirectoryExists(folder)) return true;
    String parent = PathFolderPart(folder);
    // Parents are made from the top down by recursion. Requiring the parent to be shorter than the
    // folder guarantees that the recursion ends, whatever the folder part of a root is.
    if (!parent.IsBlank() && parent.Length() < folder.Length() && !DirectoryExists(parent)) {
        // The result can be ignored: if the parent is still missing, the creation below fails and
        // the final existence test reports it.
        MakeDirectory(parent);
    }
    SysCreateDirectory(folder.Text());
    // The error is saved and put back because the existence test may change it. The result rests
    // on that test, not on the creation call, so a folder that someone else made in the meantime
    // counts as success.
    uint32_t error = SysLastError();
    bool exists = DirectoryExists(folder);
    SysSetLastError(error);
    return exists;
}

bool MakeDirectoryForFile(const String& fileName) {
    return MakeDirectory(PathFolderPart(fileName));
}

bool RemoveEmptyDirectory(const String& path) {
    String folder(path);
    if (folder.LastCharIs('\\')) folder.EraseLast(1);
    // The length is tested after the backslash is dropped, so "C:\" arrives here as "C:".
    if (folder.Length() <= 3) {
        SysSetLastError(kErrAccessDenied);
        return false;
    }
    return SysRemoveDirectory(folder.Text());
}

bool RemoveDirectoryTree(const String& path, uint32_t deleteOptions) {
    String folder = Normalized(path);
    if (IsProtectedFolder(folder)) {
        SysSetLastError(kErrAccessDenied);
        return false;
    }
    bool ok = true;
    // Later calls may overwrite the last error, so the code of the latest failure is kept here and
    // restored at the end. A failure does not stop the loop; the remaining entries are still
    // tried.
    uint32_t lastFailure = 0;
    SysFindData entry;
    SysFindHandle find = SysFindFirst(JoinPath(folder, kAllEntries).Text(), &entry);
    if (find) {
        do {
            String name(entry.name);
            // Following these two would recurse into the folder itself or its parent. In a do
            // loop, continue goes to the condition, so the search still advances.
            if (name == "." || name == "..") continue;
            String full = JoinPath(folder, name);
            bool removed;
            if (!(entry.attributes & kAttrDirectory)) {
                removed = DeleteDiskFile(full, deleteOptions);
            } else if (entry.attributes & kAttrReparsePoint) {
                // This case must come before the recursion, which would otherwise delete the
                // contents of the link's target.
                removed = SysRemoveDirectory(full.Text());
            } else {
                removed = RemoveDirectoryTree(full, deleteOptions);
            }
            if (!removed) {
                ok = false;
                lastFailure = SysLastError();
            }
        } while (SysFindNext(find, &entry));
        // The search is closed before the folder is removed, since an open search handle can keep
        // the folder in use.
        SysFindClose(find);
    }
    if (!SysRemoveDirectory(folder.Text())) {
        ok = false;
        lastFailure = SysLastError();
    }
    if (!ok) SysSetLastError(lastFailure);
    return ok;
}

String CurrentDirectory() {
    char buffer[1024];
    return SysCurrentDirectory(buffer, sizeof(buffer)) > 0 ? String(buffer) : String();
}

String CommandInterpreter() {
    const char* value = getenv(kComspecVariable);
    // getenv returns null for an unset variable, so the value is tested before a String is made
    // from it.
    return IsBlankName(value) ? String(kDefaultInterpreter) : String(value);
}
