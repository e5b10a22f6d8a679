// The portable parts of the registry-entries step: the association choices,
// the firewall lines and the firewall step over a FirewallService, and the
// text of the PATH line with its adding and removing.
#include "engine/registry_entries.h"

#include "archive/archive_report.h"
#include "archive/setup_format.h"
#include "core/nr_path.h"
#include "engine/registry_texts.h"
#include "uninstall/uninstall_record.h"

namespace {

const int32_t kSaturatedPort = 2147483647;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

bool IsDigitsOnly(const String& text) {
    if (text.IsEmpty()) return false;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char c = text.CharAt(i);
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Decimal digits as a number, held at 2147483647 when larger.
int32_t SaturatedNumber(const String& digits) {
    int64_t value = 0;
    for (int32_t i = 0; i < digits.Length(); ++i) {
        value = value * 10 + (digits.CharAt(i) - '0');
        if (value > kSaturatedPort) return kSaturatedPort;
    }
    return static_cast<int32_t>(value);
}

void LogFormatted(OutputStream& log, const char* format, int32_t a, int32_t b = 0) {
    String line;
    line.Format(format, a, b);
    log.WriteString(line);
}

void LogWithPath(OutputStream& log, const char* format, const String& path, int32_t code = 0) {
    String line;
    line.Format(format, path.Text(), code);
    log.WriteString(line);
}

// Opens one port, refusing a number the firewall could not hold.
int OpenPort(FirewallService& firewall, int32_t port, int protocol, const String& name) {
    if (port < kFirewallLowestPort || port > kFirewallHighestPort) return kFirewallSetPortFailed;
    return firewall.OpenPort(port, protocol, name);
}

// The port line's operations: TCP, then UDP. True when the last one that ran
// succeeded.
bool AddPortLine(const FirewallLine& line, FirewallService& firewall, OutputStream& log) {
    bool succeeded = false;
    if (line.tcp) {
        int code = OpenPort(firewall, line.port, kFirewallProtocolTcp, line.name);
        succeeded = code == kFirewallOk;
        if (succeeded)
            LogFormatted(log, kTextFirewallTcpAdded, line.port);
        else
            LogFormatted(log, kTextFirewallPortFailed, line.port, code);
    }
    if (line.udp) {
        int code = OpenPort(firewall, line.port, kFirewallProtocolUdp, line.name);
        succeeded = code == kFirewallOk;
        if (succeeded)
            LogFormatted(log, kTextFirewallUdpAdded, line.port);
        else
            LogFormatted(log, kTextFirewallPortFailed, line.port, code);
    }
    return succeeded;
}

bool AddProgramLine(const FirewallLine& line, FirewallService& firewall, const FirewallStepContext& context,
                    OutputStream& log) {
    String program = line.program;
    if (context.expandPathVariables != nullptr) context.expandPathVariables(program);
    ResolvePath(program, context.installFolder);
    if (context.fileExists != nullptr && !context.fileExists(program)) {
        LogWithPath(log, kTextFirewallProgramMissing, program);
        return false;
    }
    int code = firewall.AddProgram(program, line.name);
    if (code != kFirewallOk) {
        LogWithPath(log, kTextFirewallProgramFailed, program, code);
        return false;
    }
    String text(kTextFirewallProgramAdded);
    text.AppendTexts(program.Text(), "\r\n", nullptr);
    log.WriteString(text);
    return true;
}

}  // namespace

// --- Associations ---

String AssociationBackupName(const String& productName) {
    String name(productName);
    name.Append(kBackupValueSuffix);
    String result;
    for (int32_t i = 0; i < name.Length(); ++i) {
        char c = name.CharAt(i);
        if (String(kBackupNameDroppedChars).FindChar(c) < 0) result.AppendChar(c);
    }
    return result;
}

String DottedExtension(const String& extension) {
    if (extension.FirstCharIs('.')) return extension;
    return String(".", extension);
}

bool AssociationApplies(const AssociationEntry& entry, const String& languageName) {
    if (entry.extension.IsEmpty()) return false;
    return entry.language.IsEmpty() || entry.language == languageName;
}

bool UsesExistingClass(const String& className) {
    return className.IsEmpty() || className.FirstCharIs(kExistingClassMark);
}

// --- Firewall ---

void SplitScriptLines(const String& text, Vector<String>& lines) {
    int32_t start = 0;
    int32_t n = text.Length();
    while (start < n) {
        int32_t end = start;
        while (end < n && !IsLineEnd(text.CharAt(end))) ++end;
        int32_t next = end;
        if (next < n) {
            char first = text.CharAt(next++);
            // CR LF and LF CR are one line end.
            if (next < n && IsLineEnd(text.CharAt(next)) && text.CharAt(next) != first) ++next;
        }
        if (end > start) lines.Add(text.Substring(start, next - start));
        start = next;
    }
}

bool ParseFirewallLine(const String& line, FirewallLine& out) {
    String rest(line);
    rest.TrimRightSet("\r\n");
    String fields[kFirewallFieldCount];
    int count = 0;
    for (;;) {
        int32_t separator = rest.FindChar(kFirewallFieldSeparator);
        if (count == kFirewallFieldCount) return false;
        if (separator < 0) {
            fields[count++] = rest;
            break;
        }
        fields[count++] = rest.Substring(0, separator);
        rest = rest.Substring(separator + 1);
    }
    if (count != kFirewallFieldCount) return false;
    out = FirewallLine();
    out.name = fields[1];
    out.keep = fields[3].FindChar(kFirewallKeepMark) >= 0;
    if (IsDigitsOnly(fields[0])) {
        out.isPort = true;
        out.port = SaturatedNumber(fields[0]);
        int32_t protocols = fields[2].ToInt32();
        out.tcp = (protocols & 1) != 0;
        out.udp = (protocols & 2) != 0;
    } else {
        out.program = fields[0];
    }
    return true;
}

bool FirewallTextIsSound(const String& firewallText) {
    Vector<String> lines;
    SplitScriptLines(firewallText, lines);
    FirewallLine line;
    for (int32_t i = 0; i < lines.Count(); ++i)
        if (!ParseFirewallLine(lines[i], line)) return false;
    return true;
}

void CheckFirewallText(const InstallScript& script) {
    if (!FirewallTextIsSound(script.firewallText)) ReportCorruptArchive(kCorruptFirewallLine);
}

bool AddFirewallExceptions(const String& firewallText, FirewallService& firewall,
                           const FirewallStepContext& context, OutputStream& log,
                           UninstallRecord& record) {
    if (firewallText.IsEmpty()) return true;
    int code = firewall.Connect();
    if (code != kFirewallOk) {
        LogFormatted(log, kTextFirewallConnectFailed, code);
        return true;
    }
    Vector<String> lines;
    SplitScriptLines(firewallText, lines);
    bool sound = true;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        FirewallLine line;
        if (!ParseFirewallLine(lines[i], line)) {
            sound = false;
            break;
        }
        bool succeeded = line.isPort ? AddPortLine(line, firewall, log)
                                     : AddProgramLine(line, firewall, context, log);
        if (succeeded && !line.keep) record.AddFirewallLine(lines[i]);
    }
    firewall.Disconnect();
    return sound;
}

// --- The PATH line ---

String PathLineForFolder(const String& shortFolder) {
    String line;
    line.Format(kAutoexecPathFormat, shortFolder.Text());
    return line;
}

bool AddPathLine(String& text, const String& line) {
    if (text.Find(line, 0, kFindNoCase) >= 0) return false;
    if (!text.IsEmpty() && !text.LastCharIs('\n')) text.Append("\r\n");
    text.Append(line);
    return true;
}

bool RemovePathLineFrom(String& text, const String& line) {
    if (text.ReplaceAll(line.Text(), "", kFindNoCase) > 0) return true;
    String bare(line);
    bare.RemoveSuffix("\r\n");
    if (bare.IsEmpty()) return false;
    return text.ReplaceAll(bare.Text(), "", kFindNoCase) > 0;
}

char BootDriveLetter(const String& bootDir) {
    char c = bootDir.CharAt(0);
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return letter && bootDir.CharAt(1) == ':' ? c : kDefaultBootDrive;
}

String AutoexecFailureText(const String& autoexecPath, const String& installFolder, bool add) {
    String text;
    text.Format(kTextAutoexecFailed, autoexecPath.Text(), add ? kAutoexecAddWord : kAutoexecRemoveWord,
                installFolder.Text(), add ? kAutoexecToWord : kAutoexecFromWord);
    return text;
}
