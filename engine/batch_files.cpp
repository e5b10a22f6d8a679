#include "engine/batch_files.h"

#include "core/nr_path.h"
#include "core/nr_sysinfo.h"
#include "engine/engine_io_texts.h"
#include "engine/path_variables.h"

namespace {

const BatchKind kBatchKinds[kScriptBatches] = {
    // In ScriptBatch order.
    {kBatchLogPreInstallation, kFlagHidePreInstallationBatch, 0, false},
    {kBatchLogPostInstallation, kFlagHidePostInstallationBatch, 1, false},
    {nullptr, kFlagHideInstallationExitBatch, 2, false},
    {nullptr, kFlagHideUninstallBatch1, -1, false},
    {nullptr, kFlagHideUninstallBatch2, -1, true},
    {kBatchLogUpgrade, kFlagHideUpgradeBatch, -1, false},
    {kBatchLogReinstall, kFlagHideReinstallBatch, -1, false},
};

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool IsEmptyBatchText(const String& commands) { return commands.IsBlank(); }

bool IsPauseLine(const String& line) {
    String text(line);
    text.Trim();
    if (text.FirstCharIs('@')) {
        text.EraseFirst(1);
        // "@ pause" pauses as well.
        text.Trim();
    }
    return text.CompareNoCase(kBatchPause) == 0;
}

String AppendBatchAddition(const String& scriptText, const String& addition) {
    if (addition.IsEmpty()) return scriptText;
    String text(scriptText);
    if (!text.LastCharIs('\r') && !text.LastCharIs('\n')) text.Append("\r\n");
    text.Append(addition);
    return text;
}

String BatchLineEnds(const String& text) {
    String out;
    const char* p = text.Text();
    int32_t n = text.Length();
    for (int32_t i = 0; i < n; i++) {
        char c = p[i];
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n') {
            out.Append("\r\n");
            i++;
        } else if (IsLineEnd(c)) {
            out.Append("\r\n");
        } else {
            out.AppendChar(c);
        }
    }
    if (!out.EndsWith("\r\n")) out.Append("\r\n");
    return out;
}

String BatchDriveText(const String& path) {
    char letter = PathDriveLetter(path);
    if (!letter) return String();
    String drive;
    drive.AppendChar(letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter);
    drive.AppendChar(':');
    return drive;
}

String BatchDriveRoot(const String& folder) {
    String drive = BatchDriveText(folder);
    if (!drive.IsEmpty()) drive.AppendChar('\\');
    return drive;
}

String BuildBatchText(const String& folder, const Vector<String>& values, const String& commands,
                      bool dropPause) {
    String text(kBatchHeader);
    if (!folder.IsEmpty()) {
        text.AppendFormat(kBatchSetLine, kBatchInstallDirName, folder.Text());
        text.AppendFormat(kBatchSetLine, kBatchInstallDriveName, BatchDriveText(folder).Text());
    }
    for (int i = 0; i < kBatchSetCount; i++) {
        const char* value = i < values.Count() ? values[i].Text() : "";
        text.AppendFormat(kBatchSetLine, kBatchSetNames[i], value);
    }
    if (!dropPause) {
        text.Append(commands);
    } else {
        // Line by line, each line keeping its own end.
        const char* p = commands.Text();
        int32_t n = commands.Length();
        int32_t start = 0;
        while (start < n) {
            int32_t end = start;
            while (end < n && !IsLineEnd(p[end])) end++;
            int32_t next = end;
            if (next < n && p[next] == '\r' && next + 1 < n && p[next + 1] == '\n') next += 2;
            else if (next < n) next++;
            if (!IsPauseLine(String(p + start, end - start))) text.Append(p + start, next - start);
            start = next;
        }
    }
    return BatchLineEnds(text);
}

String BatchCommandLine(const String& interpreter, const String& batchPath,
                        const String& capturePath) {
    bool quote = batchPath.Contains(" ") || capturePath.Contains(" ");
    String command;
    if (quote) command.AppendTexts("\"\"", batchPath.Text(), "\"", nullptr);
    else command.Append(batchPath);
    if (!capturePath.IsEmpty()) {
        command.Append(kBatchRedirect);
        if (quote) command.AppendTexts("\"", capturePath.Text(), "\"\"", nullptr);
        else command.Append(capturePath);
    } else if (quote) {
        command.AppendChar('"');
    }
    String line;
    line.Format(kBatchCommandLine, interpreter.Text(), kBatchEnvironmentSize, command.Text());
    return line;
}

const BatchKind& BatchKindOf(ScriptBatch kind) { return kBatchKinds[kind]; }

String ScriptBatchText(const InstallScript& script, ScriptBatch kind, const String* additions) {
    const BatchKind& info = BatchKindOf(kind);
    if (info.addition < 0 || !additions) return script.batches[kind];
    return AppendBatchAddition(script.batches[kind], additions[info.addition]);
}

Vector<String> BatchSetValues() {
    Vector<String> values;
    String installerPath;
    for (int i = 0; i < kBatchSetCount; i++) {
        String name(kBatchSetNames[i]);
        String value;
        if (name == "Bits") {
            value = BitWidthText();
        } else if (name == "InstallerDrive") {
            // The path variable of that name has no colon; the batch's has.
            if (char letter = PathDriveLetter(installerPath)) {
                value.AppendChar(letter);
                value.AppendChar(':');
            }
        } else {
            String variable;
            variable.Format("%%%s%%", name.Text());
            value = PathVariableValue(variable.Text());
        }
        if (name == "InstallerFilepath") installerPath = value;
        values.Add(value);
    }
    return values;
}
