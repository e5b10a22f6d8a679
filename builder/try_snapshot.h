// try_snapshot.h - what `ostrivane try` compares: the files of a Wine
// prefix's drive C and its registry as regedit exports it, before and after
// the installer and the uninstaller ran.
//
// Offers FileSnapshot (TakeFileSnapshot walks a folder), RegistrySnapshot
// (ParseRegistryExport reads a regedit export, UTF-16 or UTF-8), their
// differences (DiffFiles, DiffRegistry), RegistryDisplayPath (the path as a
// 32-bit program sees it) and ReadShellLink (the target and arguments of a
// .lnk file).  Portable; the Wine session itself is in try_session_posix.cpp.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

struct FileState {
    int64_t size = 0;
    int64_t modified = 0;   // nanoseconds, as the file system tells
};

// Windows paths ("C:\Program Files\...") of the files below a drive folder.
typedef std::map<std::string, FileState> FileSnapshot;

// Every file below `driveFolder` (links are not followed), named by
// `driveLetter` and its path; paths starting with one of `skipped`
// (Windows paths, any letter case) are left out.
FileSnapshot TakeFileSnapshot(const std::string& driveFolder, char driveLetter,
                              const std::vector<std::string>& skipped);

enum ChangeKind { kChangeAdded, kChangeChanged, kChangeRemoved };
const char* ChangeName(ChangeKind kind);

struct FileChange {
    ChangeKind kind;
    std::string path;
    int64_t size = 0;   // after the change (before it, for a removed file)
};
std::vector<FileChange> DiffFiles(const FileSnapshot& before, const FileSnapshot& after);

// A key's values by name ("" is the default value); data as exported
// ("\"text\"", "dword:0000000a", "hex(2):...").
struct RegistryKeyState {
    std::map<std::string, std::string> values;
};
// Key paths as exported ("HKEY_LOCAL_MACHINE\Software\..."), in the export's
// letter case.
typedef std::map<std::string, RegistryKeyState> RegistrySnapshot;

// Adds the keys and values of one export to `out`; false with a reason
// when the text is not a regedit export.
bool ParseRegistryExport(const std::string& bytes, RegistrySnapshot& out, std::string& error);

struct RegistryChange {
    ChangeKind kind;
    std::string key;
    bool wholeKey = false;   // a key (with its values) rather than one value
    std::string name;        // the value's name
    std::string data;        // readable data after the change (before it, when removed)
};
// Keys whose path as RegistryDisplayPath shows it starts with one of
// `skipped` (any letter case) are left out.
std::vector<RegistryChange> DiffRegistry(const RegistrySnapshot& before, const RegistrySnapshot& after,
                                         const std::vector<std::string>& skipped);

// Exported data as a reader would write it: a text without its quotes and
// escapes, a number in decimal, an expandable or multiple text decoded,
// other bytes as hex.
std::string RegistryDataText(const std::string& exported);

// "HKLM\Software\..." with the 32-bit view's Wow6432Node left out.
std::string RegistryDisplayPath(const std::string& exportedKey);

struct ShellLinkInfo {
    std::string target;      // the local path it points at (empty when it names none)
    std::string arguments;
    std::string workingFolder;
};
// False when `bytes` is not a shell link.
bool ReadShellLink(const std::string& bytes, ShellLinkInfo& out);
