// Collecting the payload files of a project: [[file]] tables naming one
// file or a glob (*, ?, ** across folders), sorted by path so that a build
// does not depend on the order the file system lists them in, with each
// file's kind, options and shortcut settings, and a check that no two files
// land on the same destination.
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "archive/setup_format.h"
#include "builder/option_names.h"
#include "builder/project_parts.h"

namespace fs = std::filesystem;

namespace {

// Messages of this file ("{}" takes the arguments in turn).
const char kErrFileNotFound[] = "file not found: {}";
const char kErrNoMatch[] = "no file matches {}";
const char kErrNoSource[] = "a [[file]] needs 'source', a file or a glob relative to the project";
const char kErrShortcutKind[] = "shortcuts are made only for files of kind normal or startup";
const char kErrFieldKind[] = "'{}' does not apply to a file of kind {}";
const char kErrShortcutField[] = "'{}' belongs to a file with a shortcut";
const char kErrIconOption[] = "'icon' needs desktop_shortcut or start_menu_shortcut";
const char kErrPackageOption[] = "'package_option' belongs to a file of kind package";
const char kErrPlainName[] = "'name' must be a plain file name";
const char kErrRenameGlob[] = "'name' renames one file; a glob names several";
const char kErrSameDestination[] = "two files have the same destination {} (the first is named on line {})";
const char kWarnOutside[] =
    "line {}: {} is installed to {}, outside the {}; if that is meant, set outside_install_folder = true in its [[file]]";
const char kInstallFolderWords[] = "installation folder";
const char kSharedFolderWords[] = "shared folder";

const uint32_t kOptionDesktopShortcut = 0x1;
const uint32_t kOptionStartMenuShortcut = 0x2;
const int kOverwriteShift = 2;
const uint32_t kOptionPermanent = 0x20;
const uint32_t kOptionUninstallFolder = 0x40;
const int kKindShared = 1;

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool MatchRest(const char* p, const char* s)
{
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            for (const char* t = s;; ++t) {
                if (MatchRest(p + 1, t))
                    return true;
                if (*t == '\0')
                    return false;
            }
        }
        if (*s == '\0' || (*p != '?' && *p != *s))
            return false;
    }
    return *s == '\0';
}

// Glob match of one path component ('*' and '?' stay inside it).  As in
// the shell, a name starting with '.' is matched only by a pattern that
// starts with '.' too.
bool MatchComponent(const char* p, const char* s)
{
    if (*s == '.' && *p != '.')
        return false;
    return MatchRest(p, s);
}

bool MatchParts(const std::vector<std::string>& pattern, size_t pi, const std::vector<std::string>& path, size_t si)
{
    if (pi == pattern.size())
        return si == path.size();
    if (pattern[pi] == "**") {
        // "**" spans folders, but not hidden ones.
        for (size_t k = si; k <= path.size(); ++k) {
            if (MatchParts(pattern, pi + 1, path, k))
                return true;
            if (k < path.size() && path[k][0] == '.')
                return false;
        }
        return false;
    }
    return si < path.size() && MatchComponent(pattern[pi].c_str(), path[si].c_str()) &&
           MatchParts(pattern, pi + 1, path, si + 1);
}

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

struct Match {
    std::string path;        // on disk
    std::string subfolder;   // below the glob's fixed part, with '\\' separators
};

// The files a source names: one file, or every regular file a glob matches.
std::vector<Match> ExpandSource(const ProjectReading& r, const std::string& source, int line)
{
    std::string pattern = source;
    std::replace(pattern.begin(), pattern.end(), '\\', '/');
    fs::path full(pattern);
    if (full.is_relative())
        full = fs::path(r.context.folder) / full;
    std::string fullText = full.lexically_normal().generic_string();
    if (!HasWildcard(pattern)) {
        std::error_code error;
        if (!fs::is_regular_file(fullText, error))
            throw ProjectError(r.context.file, line, Fill(kErrFileNotFound, {source}));
        return {Match{fullText, ""}};
    }
    // The fixed folder before the first component with a wildcard.
    std::vector<std::string> parts = SplitPath(fullText);
    size_t fixed = 0;
    while (fixed < parts.size() && !HasWildcard(parts[fixed]) && parts[fixed] != "**")
        ++fixed;
    std::string base = fullText.front() == '/' ? "/" : "";
    for (size_t i = 0; i < fixed; ++i)
        base += parts[i] + (i + 1 < fixed ? "/" : "");
    if (base.empty())
        base = ".";
    std::vector<std::string> rest(parts.begin() + static_cast<long>(fixed), parts.end());

    std::vector<std::string> found;
    std::error_code error;
    if (fs::is_directory(base, error)) {
        for (auto it = fs::recursive_directory_iterator(base, fs::directory_options::skip_permission_denied, error);
             it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (error)
                break;
            if (!it->is_regular_file(error))
                continue;
            std::string relative = fs::relative(it->path(), base, error).generic_string();
            if (MatchParts(rest, 0, SplitPath(relative), 0))
                found.push_back(relative);
        }
    }
    if (found.empty())
        throw ProjectError(r.context.file, line, Fill(kErrNoMatch, {source}));
    std::sort(found.begin(), found.end());
    std::vector<Match> matches;
    for (const std::string& relative : found) {
        Match m;
        m.path = (fs::path(base) / relative).generic_string();
        std::string folder = fs::path(relative).parent_path().generic_string();
        std::replace(folder.begin(), folder.end(), '/', '\\');
        m.subfolder = folder;
        matches.push_back(m);
    }
    return matches;
}

FileStamp StampOfFile(const ProjectReading& r, const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return kNoFileStamp;
    time_t seconds = info.st_mtime;
    if (r.sourceDateEpoch >= 0 && seconds > r.sourceDateEpoch)
        seconds = static_cast<time_t>(r.sourceDateEpoch);
    struct tm parts;
#ifdef _WIN32
    gmtime_s(&parts, &seconds);
#else
    gmtime_r(&seconds, &parts);
#endif
    return FileStamp{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                     parts.tm_sec};
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// Where a file lands, as a comparable key: the folder it is taken from,
// the override's folder part and the final name.
std::string DestinationKey(const FileRecord& record)
{
    std::string name = record.name.Text();
    std::string over = record.destination.Text();
    std::string base;
    if (record.options & kOptionUninstallFolder)
        base = "uninstall";
    else if (record.kind == 1)
        base = "shared";
    else if (record.kind == 4)
        base = "fonts";
    else if (record.kind >= 6 && record.kind <= 8)
        base = "system";
    else
        base = "install";
    std::string folder;
    if (!over.empty() && over.find('\\') == std::string::npos) {
        name = over;
    } else if (!over.empty()) {
        bool absolute = over.size() > 1 && (over[1] == ':' || over[0] == '\\' || over[0] == '%');
        if (absolute)
            base.clear();
        else if (record.kind != 1)
            base = "install";
        if (over.back() == '\\') {
            folder = over;
        } else {
            size_t cut = over.rfind('\\');
            folder = over.substr(0, cut + 1);
            name = over.substr(cut + 1);
        }
    }
    return base + "|" + Lower(folder) + "|" + Lower(name);
}

// Whether a destination override lands outside the folder it is resolved
// against (the installation folder; the shared folder for shared files):
// a drive, a path from the root or a server, a path variable naming another
// folder, or more ".." parts than the folders before them.
bool LeavesItsFolder(const std::string& over, bool shared)
{
    if (over.find('\\') == std::string::npos)
        return false;   // a new name in the kind's folder
    if ((over.size() >= 2 && over[1] == ':') || over[0] == '\\')
        return true;
    std::string rest = over;
    if (rest[0] == '%') {
        size_t end = rest.find('%', 1);
        std::string name = Lower(rest.substr(1, end == std::string::npos ? std::string::npos : end - 1));
        bool own = shared ? name == "shareddir" : (name == "installdir" || name == "uninstalldir");
        if (!own || end == std::string::npos)
            return true;
        rest.erase(0, end + 1);
    }
    std::replace(rest.begin(), rest.end(), '\\', '/');
    int depth = 0;
    for (const std::string& part : SplitPath(rest)) {
        if (part == "..") {
            if (--depth < 0)
                return true;
        } else if (part != ".") {
            ++depth;
        }
    }
    return false;
}

void ReadFileTable(ProjectReading& r, TomlSection& t, std::map<std::string, int>& destinations)
{
    std::string source;
    if (!t.Text("source", source) || source.empty())
        t.Fail(kErrNoSource);
    const int line = t.LineOf("source");
    FileRecord base;
    int kind = 0;
    t.Word("kind", FileKindNames(), kind);
    base.kind = static_cast<uint32_t>(kind);
    int mode = 0;
    t.Word("overwrite", OverwriteModeNames(), mode);
    base.options |= static_cast<uint32_t>(mode) << kOverwriteShift;
    bool on = false;
    if (t.Bool("permanent", on) && on)
        base.options |= kOptionPermanent;
    if (t.Bool("to_uninstall_folder", on) && on)
        base.options |= kOptionUninstallFolder;
    bool desktop = false, startMenu = false;
    t.Bool("desktop_shortcut", desktop);
    t.Bool("start_menu_shortcut", startMenu);
    if ((desktop || startMenu) && kind != 0 && kind != 5)
        t.Fail(desktop ? "desktop_shortcut" : "start_menu_shortcut", kErrShortcutKind);
    base.options |= (desktop ? kOptionDesktopShortcut : 0) | (startMenu ? kOptionStartMenuShortcut : 0);

    // The one text field whose meaning depends on the kind.
    struct {
        const char* key;
        bool allowed;
    } texts[] = {{"caption", kind == 0 || kind == 5},
                 {"version", kind >= 6 && kind <= 9},
                 {"font_name", kind == 4},
                 {"value_name", kind == 12}};
    for (auto& field : texts) {
        if (!t.Has(field.key))
            continue;
        if (!field.allowed)
            t.Fail(field.key, Fill(kErrFieldKind, {field.key, ValueWord(FileKindNames(), kind)}));
        ScriptText(r, t, field.key, base.version);
    }
    bool shortcut = (base.options & kFileOptionShortcutMask) != 0 || kind == 5;
    struct {
        const char* key;
        String* field;
    } shortcutTexts[] = {{"icon", &base.icon}, {"arguments", &base.arguments}, {"working_folder", &base.workingFolder}};
    for (auto& field : shortcutTexts) {
        if (!t.Has(field.key))
            continue;
        if (!shortcut)
            t.Fail(field.key, Fill(kErrShortcutField, {field.key}));
        ScriptText(r, t, field.key, *field.field);
    }
    if (t.Has("icon") && (base.options & kFileOptionShortcutMask) == 0)
        t.Fail("icon", kErrIconOption);
    int64_t package = 0;
    if (t.Int("package_option", package, INT32_MIN, UINT32_MAX)) {
        if (kind != static_cast<int>(kFileKindPackage))
            t.Fail("package_option", kErrPackageOption);
        base.packageOption = static_cast<uint32_t>(package);
    }
    uint32_t attributes = 0;
    if (t.Mask("attributes", FileAttributeNames(), attributes))
        base.attributes = attributes;
    bool fixedTime = t.Stamp("time", base.time);

    std::string name, destination;
    bool renamed = t.Text("name", name);
    if (renamed && (name.empty() || name.find_first_of("\\/:*?\"<>|") != std::string::npos))
        t.Fail("name", kErrPlainName);
    t.Text("destination", destination);
    std::replace(destination.begin(), destination.end(), '/', '\\');
    bool outsideMeant = false;
    t.Bool("outside_install_folder", outsideMeant);
    t.Finish();
    bool shared = kind == kKindShared;
    if (!outsideMeant && LeavesItsFolder(destination, shared))
        r.project->warnings.push_back(Fill(kWarnOutside, {std::to_string(line), source, destination,
                                                          shared ? kSharedFolderWords : kInstallFolderWords}));

    std::vector<Match> matches = ExpandSource(r, source, line);
    if (renamed && (HasWildcard(source)))
        t.Fail("name", kErrRenameGlob);
    for (const Match& m : matches) {
        ProjectFile file;
        file.sourcePath = m.path;
        file.line = line;
        file.record = base;
        std::string fileName = renamed ? name : fs::path(m.path).filename().string();
        file.record.name = ScriptString(r, fileName, line);
        std::string over = destination;
        if (!m.subfolder.empty()) {
            // A glob keeps the folders below its fixed part.
            if (!over.empty() && over.back() != '\\')
                over += '\\';
            over += m.subfolder + '\\';
        } else if (HasWildcard(source) && !over.empty() && over.back() != '\\') {
            over += '\\';
        }
        file.record.destination = ScriptString(r, over, t.LineOf("destination"));
        if (!fixedTime)
            file.record.time = r.fileTimesFromSource ? StampOfFile(r, m.path) : kNoFileStamp;
        std::string key = DestinationKey(file.record);
        auto earlier = destinations.find(key);
        if (earlier != destinations.end())
            throw ProjectError(r.context.file, line,
                               Fill(kErrSameDestination, {fileName, std::to_string(earlier->second)}));
        destinations.emplace(key, line);
        r.project->files.push_back(file);
    }
}

}  // namespace

void ReadPayloadFiles(ProjectReading& reading, TomlSection& root)
{
    std::vector<TomlSection> tables;
    if (!root.TableArray("file", tables))
        return;
    std::map<std::string, int> destinations;
    for (TomlSection& t : tables)
        ReadFileTable(reading, t, destinations);
}
