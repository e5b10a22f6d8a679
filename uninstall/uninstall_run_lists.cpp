#include "uninstall/uninstall_run_lists.h"

#include "uninstall/uninstall_texts.h"

namespace {

const char kFontBlanks[] = " \t\r\n";
const char kBackupDroppedChars[] = "\\\r\n\t";
const char kAutoexecPathFormat[] = "PATH=%%PATH%%;%s\r\n";
const int kFirewallFieldCount = 4;

// Reads one quoted text at `pos` (after blanks); false when none starts there.
bool TakeQuoted(const String& value, int32_t& pos, String& out) {
    out.Clear();
    String blanks(kFontBlanks);
    while (pos < value.Length() && blanks.FindChar(value.CharAt(pos)) >= 0) ++pos;
    if (pos >= value.Length() || value.CharAt(pos) != '"') return false;
    ++pos;
    while (pos < value.Length()) {
        char c = value.CharAt(pos++);
        if (c != '"') {
            out.AppendChar(c);
            continue;
        }
        if (pos < value.Length() && value.CharAt(pos) == '"') {
            out.AppendChar('"');
            ++pos;
            continue;
        }
        return true;
    }
    return true;  // an unterminated text runs to the end
}

bool IsDigitsOnly(const String& text) {
    if (text.IsEmpty()) return false;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text.CharAt(i) < '0' || text.CharAt(i) > '9') return false;
    return true;
}

String WithTrailingBackslash(const String& path) {
    String result(path);
    result.Trim();
    if (!result.IsEmpty()) result.EnsureTrailingChar('\\');
    return result;
}

}  // namespace

String BackupValueName(const String& displayName) {
    String name(displayName);
    name.Append(kBackupValueSuffix);
    String result;
    for (int32_t i = 0; i < name.Length(); ++i) {
        char c = name.CharAt(i);
        if (String(kBackupDroppedChars).FindChar(c) < 0) result.AppendChar(c);
    }
    return result;
}

void ParseFontPairs(const String& value, Vector<FontPair>& pairs) {
    int32_t pos = 0;
    for (;;) {
        FontPair pair;
        if (!TakeQuoted(value, pos, pair.name) || pair.name.IsEmpty()) return;
        if (!TakeQuoted(value, pos, pair.file) || pair.file.IsEmpty()) return;
        pairs.Add(pair);
    }
}

namespace {
int CompareByLengthDescending(const String& a, const String& b) {
    return b.Length() - a.Length();
}
}  // namespace

void SortFoldersLongestFirst(Vector<String>& folders) { folders.Sort(CompareByLengthDescending); }

String ParentPath(const String& path) {
    String trimmed(path);
    trimmed.TrimRightChar('\\');
    int32_t slash = trimmed.FindLastChar('\\');
    if (slash < 0) return String();
    return trimmed.Substring(0, slash);
}

bool SplitRegistryValueLine(const String& line, String& keyPath, String& valueName) {
    int32_t slash = line.FindLastChar('\\');
    // The root's own backslashes ("\HKLM\") are not a value separator.
    if (slash <= 0 || line.FindChar('\\', 1) >= slash) return false;
    keyPath = line.Substring(0, slash);
    valueName = line.Substring(slash + 1);
    return true;
}

bool ParseFirewallRemoval(const String& line, FirewallRemoval& removal) {
    String fields[kFirewallFieldCount];
    String rest(line);
    rest.TrimRightSet("\r\n");
    int count = 0;
    for (;;) {
        int32_t semicolon = rest.FindChar(';');
        if (count == kFirewallFieldCount) return false;
        if (semicolon < 0) {
            fields[count++] = rest;
            break;
        }
        fields[count++] = rest.Substring(0, semicolon);
        rest = rest.Substring(semicolon + 1);
    }
    if (count != kFirewallFieldCount) return false;
    removal = FirewallRemoval();
    if (IsDigitsOnly(fields[0])) {
        removal.isPort = true;
        removal.port = fields[0].ToInt32();
        int32_t protocols = fields[2].ToInt32();
        removal.tcp = (protocols & 1) != 0;
        removal.udp = (protocols & 2) != 0;
    } else {
        removal.program = fields[0];
    }
    return true;
}

bool MayDeleteWholeFolder(const String& folder, const String& programFiles,
                          const String& windowsFolder) {
    String target = WithTrailingBackslash(folder);
    if (target.IsEmpty()) return false;
    if (target.CompareNoCase(WithTrailingBackslash(programFiles)) == 0) return false;
    if (target.CompareNoCase(WithTrailingBackslash(windowsFolder)) == 0) return false;
    return true;
}

String AutoexecPathLine(const String& shortFolder) {
    String line;
    line.Format(kAutoexecPathFormat, shortFolder.Text());
    return line;
}

bool RemovePathLine(String& text, const String& line) {
    if (text.ReplaceAll(line.Text(), "", kFindNoCase) > 0) return true;
    String bare(line);
    bare.RemoveSuffix("\r\n");
    if (bare.IsEmpty()) return false;
    return text.ReplaceAll(bare.Text(), "", kFindNoCase) > 0;
}
