// Snapshots of a Wine prefix's files and registry, and their differences.
#include "builder/try_snapshot.h"

#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <set>

#include "builder/text_encoding.h"

namespace fs = std::filesystem;

namespace {

const char kErrNotExport[] = "not a registry export (no \"Windows Registry Editor\" or \"REGEDIT4\" line)";
const char kExportHeader5[] = "Windows Registry Editor Version 5.00";
const char kExportHeader4[] = "REGEDIT4";
const char kDwordPrefix[] = "dword:";
const char kHexPrefix[] = "hex";
const char kWow64Part[] = "\\Wow6432Node";
const size_t kHexShown = 64;   // bytes of binary data a report shows

const struct {
    const char* exported;
    const char* shown;
} kRoots[] = {{"HKEY_LOCAL_MACHINE", "HKLM"}, {"HKEY_CURRENT_USER", "HKCU"}, {"HKEY_CLASSES_ROOT", "HKCR"},
              {"HKEY_USERS", "HKU"},          {"HKEY_CURRENT_CONFIG", "HKCC"}};

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

bool Skipped(const std::string& path, const std::vector<std::string>& skipped)
{
    for (const std::string& s : skipped)
        if (StartsWithNoCase(path, s))
            return true;
    return false;
}

// A key below (or at) one of `skipped`, as RegistryDisplayPath shows it.
bool SkippedKey(const std::string& exportedKey, const std::vector<std::string>& skipped)
{
    std::string shown = RegistryDisplayPath(exportedKey) + "\\";
    for (const std::string& s : skipped)
        if (StartsWithNoCase(shown, s + "\\"))
            return true;
    return false;
}

// The export's text as UTF-8 lines, continuation lines joined.
std::vector<std::string> ExportLines(const std::string& bytes)
{
    std::string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        text = Utf16LeToUtf8(bytes.substr(2));
    else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text = bytes.substr(3);
    else
        text = bytes;
    std::vector<std::string> lines;
    std::string line;
    bool continued = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string part = text.substr(start, end - start);
        if (!part.empty() && part.back() == '\r')
            part.pop_back();
        if (continued) {
            size_t first = part.find_first_not_of(" \t");
            line += first == std::string::npos ? "" : part.substr(first);
        } else {
            line = part;
        }
        continued = !line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos;
        if (continued)
            line.pop_back();
        else
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// A quoted name or text starting at `at` (at the quote): its contents
// with \\ and \" undone; `at` moves past the closing quote.
std::string Quoted(const std::string& line, size_t& at)
{
    std::string out;
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '\\' && at + 1 < line.size()) {
            char n = line[++at];
            out.push_back(n == 'n' ? '\n' : n == 'r' ? '\r' : n == '0' ? '\0' : n);
        } else if (c == '"') {
            ++at;
            break;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::vector<unsigned char> HexBytes(const std::string& list)
{
    std::vector<unsigned char> bytes;
    unsigned value = 0;
    int digits = 0;
    for (char c : list) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d >= 0) {
            value = value * 16 + static_cast<unsigned>(d);
            ++digits;
        } else if (digits) {
            bytes.push_back(static_cast<unsigned char>(value));
            value = 0;
            digits = 0;
        }
    }
    if (digits)
        bytes.push_back(static_cast<unsigned char>(value));
    return bytes;
}

std::string ReadCountedString(const std::string& bytes, size_t& at, bool unicode)
{
    if (at + 2 > bytes.size())
        return std::string();
    size_t count = static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
    at += 2;
    size_t length = unicode ? count * 2 : count;
    if (at + length > bytes.size())
        length = bytes.size() - at;
    std::string raw = bytes.substr(at, length);
    at += length;
    // Some writers count a terminating zero into the length.
    std::string text = unicode ? Utf16LeToUtf8(raw) : raw;
    return text.substr(0, text.find('\0'));
}

uint32_t Get32(const std::string& b, size_t at)
{
    if (at + 4 > b.size())
        return 0;
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
                                 static_cast<unsigned char>(b[at + 2]) << 16 |
                                 static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

}  // namespace

const char* ChangeName(ChangeKind kind)
{
    switch (kind) {
    case kChangeAdded:
        return "added";
    case kChangeChanged:
        return "changed";
    case kChangeRemoved:
        break;
    }
    return "removed";
}

FileSnapshot TakeFileSnapshot(const std::string& driveFolder, char driveLetter,
                              const std::vector<std::string>& skipped)
{
    FileSnapshot out;
    std::error_code error;
    fs::recursive_directory_iterator it(driveFolder, fs::directory_options::skip_permission_denied, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::string relative = fs::path(entry.path()).lexically_relative(driveFolder).string();
        std::string path = std::string(1, driveLetter) + ":\\" + relative;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        std::error_code ignored;
        if (entry.is_symlink(ignored)) {
            it.disable_recursion_pending();
            continue;
        }
        if (Skipped(path + (entry.is_directory(ignored) ? "\\" : ""), skipped)) {
            if (entry.is_directory(ignored))
                it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file(ignored))
            continue;
        FileState state;
        state.size = static_cast<int64_t>(entry.file_size(ignored));
        auto time = entry.last_write_time(ignored);
        state.modified = static_cast<int64_t>(time.time_since_epoch().count());
        out[path] = state;
    }
    return out;
}

std::vector<FileChange> DiffFiles(const FileSnapshot& before, const FileSnapshot& after)
{
    std::vector<FileChange> changes;
    for (const auto& [path, state] : after) {
        auto old = before.find(path);
        if (old == before.end())
            changes.push_back(FileChange{kChangeAdded, path, state.size});
        else if (old->second.size != state.size || old->second.modified != state.modified)
            changes.push_back(FileChange{kChangeChanged, path, state.size});
    }
    for (const auto& [path, state] : before)
        if (!after.count(path))
            changes.push_back(FileChange{kChangeRemoved, path, state.size});
    return changes;
}

bool ParseRegistryExport(const std::string& bytes, RegistrySnapshot& out, std::string& error)
{
    std::vector<std::string> lines = ExportLines(bytes);
    if (lines.empty() || (lines[0] != kExportHeader5 && lines[0] != kExportHeader4)) {
        error = kErrNotExport;
        return false;
    }
    RegistryKeyState* key = nullptr;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[' && line.back() == ']') {
            key = &out[line.substr(1, line.size() - 2)];
            continue;
        }
        if (!key)
            continue;
        std::string name;
        size_t at = 0;
        if (line[0] == '@') {
            at = 1;
        } else if (line[0] == '"') {
            name = Quoted(line, at);
        } else {
            continue;
        }
        if (at >= line.size() || line[at] != '=')
            continue;
        key->values[name] = line.substr(at + 1);
    }
    return true;
}

std::vector<RegistryChange> DiffRegistry(const RegistrySnapshot& before, const RegistrySnapshot& after,
                                         const std::vector<std::string>& skipped)
{
    std::vector<RegistryChange> changes;
    auto report = [&changes](ChangeKind kind, const std::string& key, const RegistryKeyState& state,
                             const RegistryKeyState* other) {
        if (!other) {
            changes.push_back(RegistryChange{kind, key, true, "", ""});
            for (const auto& [name, data] : state.values)
                changes.push_back(RegistryChange{kind, key, false, name, RegistryDataText(data)});
            return;
        }
        for (const auto& [name, data] : state.values) {
            auto found = other->values.find(name);
            if (found == other->values.end())
                changes.push_back(RegistryChange{kind, key, false, name, RegistryDataText(data)});
            else if (kind == kChangeAdded && found->second != data)
                changes.push_back(RegistryChange{kChangeChanged, key, false, name, RegistryDataText(data)});
        }
    };
    for (const auto& [key, state] : after) {
        if (SkippedKey(key, skipped))
            continue;
        auto old = before.find(key);
        report(kChangeAdded, key, state, old == before.end() ? nullptr : &old->second);
    }
    for (const auto& [key, state] : before) {
        if (SkippedKey(key, skipped))
            continue;
        auto now = after.find(key);
        report(kChangeRemoved, key, state, now == after.end() ? nullptr : &now->second);
    }
    return changes;
}

std::string RegistryDataText(const std::string& exported)
{
    if (!exported.empty() && exported[0] == '"') {
        size_t at = 0;
        return Quoted(exported, at);
    }
    if (exported.compare(0, sizeof kDwordPrefix - 1, kDwordPrefix) == 0) {
        unsigned long value = strtoul(exported.c_str() + sizeof kDwordPrefix - 1, nullptr, 16);
        return std::to_string(value);
    }
    if (exported.compare(0, sizeof kHexPrefix - 1, kHexPrefix) == 0) {
        size_t colon = exported.find(':');
        std::string kind = exported.substr(0, colon == std::string::npos ? exported.size() : colon);
        std::vector<unsigned char> bytes = HexBytes(colon == std::string::npos ? "" : exported.substr(colon + 1));
        if (kind == "hex(2)" || kind == "hex(7)") {
            std::string text = Utf16LeToUtf8(std::string(bytes.begin(), bytes.end()));
            while (!text.empty() && text.back() == '\0')
                text.pop_back();
            for (char& c : text)
                if (c == '\0')
                    c = '\n';
            return text;
        }
        std::string out;
        char buffer[4];
        for (size_t i = 0; i < bytes.size() && i < kHexShown; ++i) {
            snprintf(buffer, sizeof buffer, "%02x", bytes[i]);
            out += (i ? " " : "") + std::string(buffer);
        }
        if (bytes.size() > kHexShown)
            out += " ... (" + std::to_string(bytes.size()) + " bytes)";
        return out;
    }
    return exported;
}

std::string RegistryDisplayPath(const std::string& exportedKey)
{
    std::string path = exportedKey;
    for (const auto& root : kRoots) {
        size_t n = strlen(root.exported);
        if (StartsWithNoCase(path, root.exported) && (path.size() == n || path[n] == '\\')) {
            path = root.shown + path.substr(n);
            break;
        }
    }
    std::string lower = Lower(path);
    size_t at = lower.find(Lower(kWow64Part));
    size_t n = sizeof kWow64Part - 1;
    if (at != std::string::npos && (at + n == path.size() || path[at + n] == '\\'))
        path.erase(at, n);
    return path;
}

bool ReadShellLink(const std::string& bytes, ShellLinkInfo& out)
{
    // The header: its size 0x4C, then the link class {00021401-...}.
    static const char kHead[] = "\x4C\x00\x00\x00\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46";
    if (bytes.size() < 0x4C || bytes.compare(0, 20, kHead, 20) != 0)
        return false;
    out = ShellLinkInfo();
    uint32_t flags = Get32(bytes, 0x14);
    size_t at = 0x4C;
    if (flags & 0x1) {
        if (at + 2 > bytes.size())
            return false;
        at += 2 + (static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
    }
    if (flags & 0x2) {
        uint32_t size = Get32(bytes, at);
        uint32_t localPath = Get32(bytes, at + 16);
        if (localPath != 0 && at + localPath < bytes.size()) {
            size_t p = at + localPath;
            size_t e = bytes.find('\0', p);
            out.target = bytes.substr(p, (e == std::string::npos ? bytes.size() : e) - p);
        }
        at += size;
    }
    bool unicode = (flags & 0x80) != 0;
    std::string name, relative, working, arguments;
    if (flags & 0x4)
        name = ReadCountedString(bytes, at, unicode);
    if (flags & 0x8)
        relative = ReadCountedString(bytes, at, unicode);
    if (flags & 0x10)
        out.workingFolder = ReadCountedString(bytes, at, unicode);
    if (flags & 0x20)
        out.arguments = ReadCountedString(bytes, at, unicode);
    if (out.target.empty())
        out.target = relative;
    return true;
}
