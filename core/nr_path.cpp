// Path text operations (see nr_path.h). Pure text work, no system calls.
#include "core/nr_path.h"

#include <string.h>

namespace {

// Forbidden characters of the validity test, by mode.
const char kForbiddenWildcardsAllowed[] = "/\"<>|:;";
const char kForbiddenStarAllowed[] = "/\"<>|?:;";
const char kForbiddenStrict[] = "/\"<>|*?:;";

// Plain ASCII ranges keep the result independent of the locale, and bytes above 127 are no
// letters.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool HasDriveColon(const String& path) {
    return path.Length() >= 2 && path.CharAt(1) == ':' && IsLetter(path.CharAt(0));
}

// Position of the last backslash of the name part: in front of the first
// ";" when there is one.
int32_t LastSeparator(const String& path) {
    int32_t limit = path.FindChar(';');
    if (limit < 0) limit = path.Length();
    // An empty path, or one that starts with ";", has no name part to search, and limit - 1 would
    // be a negative start position.
    if (limit == 0) return -1;
    // In "C:\a;D:\b" the limit is 4, so the search runs back from 3 and finds the backslash at 2.
    return path.FindLastChar('\\', limit - 1);
}

// Position of the dot that starts the extension, or -1.
int32_t ExtensionDot(const String& path) {
    int32_t dot = path.FindLastChar('.');
    if (dot < 0) return -1;
    int32_t slash = path.FindLastChar('\\');
    // The dot belongs to a folder: in "C:\a.b\c" it is at 4 and the last backslash at 6.
    if (slash > dot) return -1;
    if (dot == 1 && path.CharAt(1) == ':') return -1;
    return dot;
}

}  // namespace

bool IsBlankName(const char* name) {
    if (!name) return true;
    for (; *name; ++name) {
        if (*name != ' ' && *name != '\r' && *name != '\n' && *name != '\t') return false;
    }
    return true;
}

// A blank side returns the other one unchanged. No backslash follows a colon, since "C:" and "x"
// must give "C:x", a path relative to the drive's current folder, and not "C:\x".
String JoinPath(const String& folder, const String& name) {
    if (folder.IsBlank()) return name;
    if (name.IsBlank()) return folder;
    String result(folder);
    if (!name.FirstCharIs('\\') && !folder.LastCharIs('\\') && !folder.LastCharIs(':')) {
        result.AppendChar('\\');
    }
    result.Append(name);
    return result;
}

String JoinPath(const String& a, const String& b, const String& c) {
    // Joining from the right lets a blank middle part drop out without leaving an extra backslash.
    return JoinPath(a, JoinPath(b, c));
}

String PathFolderPart(const String& path) {
    int32_t slash = LastSeparator(path);
    if (slash >= 0) {
        // "C:\x" keeps the root's backslash: the folder is "C:\".
        if (slash == 2 && HasDriveColon(path)) return path.Substring(0, 3);
        return path.Substring(0, slash);
    }
    // "C:x" gives "C:" without a backslash, which JoinPath can put together again as "C:x".
    if (HasDriveColon(path)) return path.Substring(0, 2);
    return String();
}

// A path that ends in a backslash has an empty name part.
String PathNamePart(const String& path) {
    int32_t slash = path.FindLastChar('\\');
    if (slash >= 0) return path.Substring(slash + 1);
    if (HasDriveColon(path)) return path.Substring(2);
    return path;
}

String PathExtension(const String& path) {
    int32_t dot = ExtensionDot(path);
    return dot < 0 ? String() : path.Substring(dot + 1);
}

// A path that already has an extension comes back unchanged. The new extension may be given with
// or without its dot.
String AddPathExtension(const String& path, const String& extension) {
    if (ExtensionDot(path) >= 0 || extension.IsEmpty()) return path;
    String result(path);
    if (!extension.FirstCharIs('.')) result.AppendChar('.');
    result.Append(extension);
    return result;
}

// Only the last extension goes: "a.tar.gz" becomes "a.tar".
String RemovePathExtension(const String& path) {
    int32_t dot = ExtensionDot(path);
    return dot < 0 ? path : path.Substring(0, dot);
}

String ReplacePathExtension(const String& path, const String& extension) {
    return AddPathExtension(RemovePathExtension(path), extension);
}

void SplitPathExtension(const String& path, String& withoutExtension, String& extension) {
    int32_t dot = ExtensionDot(path);
    if (dot < 0) {
        // Assign before clearing: path may be the same object as extension, and its text would be
        // lost the other way round.
        withoutExtension = path;
        extension.Clear();
        return;
    }
    String copy(path);  // path may be one of the outputs
    withoutExtension = copy.Substring(0, dot);
    extension = copy.Substring(dot + 1);
}

bool HasPathExtension(const String& path, const char* extension) {
    if (!extension) return false;
    // Accepts "txt" and ".txt" alike, since PathExtension returns its result without the dot.
    if (*extension == '.') ++extension;
    return PathExtension(path).CompareNoCase(extension) == 0;
}

bool IsAbsolutePath(const String& path) {
    if (path.BeginsWith("\\\\")) return true;
    // The backslash is required because "C:x" still depends on the current folder of drive C.
    return HasDriveColon(path) && path.CharAt(2) == '\\';
}

// Resolves path against base in place. The work is done on copies and path is written only at the
// end, so it is unchanged whenever the result is false. That includes a path that is already
// absolute.
bool ResolvePath(String& path, const String& base) {
    String relative(path);
    relative.Trim();
    String root(base);
    root.TrimLeft();
    if (relative.IsEmpty() || root.IsEmpty()) return false;
    if (!IsAbsolutePath(root) && !root.FirstCharIs('\\')) return false;
    if (IsAbsolutePath(relative)) return false;

    // A trailing backslash is not a folder of its own ("C:\a\" climbs to "C:\").
    if (root.LastCharIs('\\') && root.Length() > 1 &&
        !(root.Length() == 3 && HasDriveColon(root))) {
        // The root "C:\" is exempt from this, because "C:" alone would mean the current folder of
        // the drive.
        root.EraseLast(1);
    }
    // Each "..\" moves root up one folder. With base "C:\a\b" and "..\..\c", root becomes "C:\a",
    // then "C:\", and the result is "C:\c".
    while (relative.BeginsWith("..\\")) {
        String parent = PathFolderPart(root);
        // The folder part of "C:\" is "C:\" again, so without the length test the loop would go on
        // at the root.
        if (parent.IsEmpty() || parent.Length() >= root.Length()) break;
        root = parent;
        relative.EraseFirst(3);
    }

    String result;
    if (relative.FirstCharIs('\\')) {
        // A path from the root needs a drive to stand on: "\b" on base "C:\a" gives "C:\b", while
        // a base without a drive fails.
        if (!HasDriveColon(root)) return false;
        result = root.Substring(0, 2);
        result.Append(relative);
    } else if (HasDriveColon(relative)) {
        // The path keeps its own drive and borrows only the folders of the base: "D:x" on "C:\a"
        // gives "D:\a\x".
        String folders = HasDriveColon(root) ? root.Substring(2) : root;
        result = JoinPath(relative.Substring(0, 2), JoinPath(folders, relative.Substring(2)));
        if (!result.Substring(2).FirstCharIs('\\')) result.InsertChar(2, '\\');
    } else {
        result = JoinPath(root, relative);
    }
    path = result;
    return true;
}

// Checks the text only and never asks whether the path exists. Trimming and quote removal work on
// a copy, so the caller's path stays as it was.
bool IsValidPath(const String& path, int mode) {
    String text(path);
    if (mode & kPathValidTrim) text.Trim();
    if (text.IsBlank()) return false;
    text.StripEnclosing('"');
    // An enclosing pair of quotes around nothing names nothing.
    if (text.IsBlank()) return false;

    int32_t start = 0;
    if (text.CharAt(1) == ':') {
        if (!IsLetter(text.CharAt(0))) return false;
        // Skips the drive colon, the only one allowed; in "C:\a:b" the second colon is refused.
        start = 2;
    }
    const char* forbidden = kForbiddenStrict;
    // The two lowest bits of mode choose the character set, and the strict one stays when neither
    // value matches.
    if ((mode & 3) == kPathValidWildcards) forbidden = kForbiddenWildcardsAllowed;
    if ((mode & 3) == kPathValidAllowStar) forbidden = kForbiddenStarAllowed;
    const char* p = text.Text();
    for (int32_t i = start; i < text.Length(); ++i) {
        // A zero character within the length makes the path invalid, because C string functions
        // would see a shorter path.
        if (p[i] == 0 || strchr(forbidden, p[i])) return false;
        // A double backslash is accepted only at the very start, as in "\\server\share"; "C:\\a"
        // fails at position 3.
        if (i > 0 && p[i] == '\\' && p[i - 1] == '\\' && i != 1) return false;
    }
    return true;
}

char PathDriveLetter(const String& path, char fallback) {
    // The letter comes back in the case in which it was written.
    return HasDriveColon(path) ? path.CharAt(0) : fallback;
}
