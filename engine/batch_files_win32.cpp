// Running "SETUPBAT.BAT": writing it, starting the command interpreter in
// the batch's folder, waiting with the window messages pumped, and copying
// the captured output of a hidden batch into the installation log.
#include "engine/batch_files.h"

#include <windows.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_process.h"
#include "core/nr_sysinfo.h"
#include "engine/engine_io_texts.h"
#include "engine/install_log.h"
#include "engine/installer_process.h"
#include "ui/message_boxes.h"

namespace {

void ReportBatchError(const char* format, const String& batchPath, uint32_t error) {
    if (IsSilentRun()) return;
    String reason = SystemErrorText(error);
    String text;
    text.Format(format, batchPath.Text(), reason.Text());
    ShowMessage(text.Text(), kBatchErrorCaption, kBoxOk | kBoxIconError, nullptr);
}

void CopyCaptureIntoLog(const String& capturePath, const char* logName) {
    String captured;
    if (LoadFile(capturePath, captured) != kFileOk) return;
    captured.TrimRight();
    if (captured.IsEmpty()) return;
    InstallLog& log = TheInstallLog();
    log.WriteTexts(kBatchLogHead, logName, kBatchLogHeadEnd, nullptr);
    log.WriteString(captured);
    log.WriteText("\r\n");
}

}  // namespace

bool RunBatch(const String& folder, bool hidden, const String& commands, const char* logName) {
    if (IsEmptyBatchText(commands)) return true;
    if (!hidden) logName = nullptr;
    bool silent = IsSilentRun();

    String batchPath = JoinPath(folder, kBatchFileName);
    String text = BuildBatchText(folder, BatchSetValues(), commands, hidden || silent);
    if (SaveFile(batchPath, text) != kFileOk) {
        ReportBatchError(kBatchCreateFailed, batchPath, GetLastError());
        return false;
    }

    String capturePath;
    if (logName) {
        capturePath = JoinPath(folder, kBatchCaptureName);
        if (SaveFile(capturePath, String()) != kFileOk) capturePath.Clear();
    }
    String line = BatchCommandLine(CommandInterpreter(), ShortPath(batchPath),
                                   capturePath.IsEmpty() ? String() : ShortPath(capturePath));

    uint32_t flags = kRunWait | kRunPumpMessages | (hidden ? kRunHidden : 0);
    bool started = RunProgram(line.Text(), flags, folder.IsEmpty() ? nullptr : folder.Text()) !=
                   kRunNotStarted;
    uint32_t error = GetLastError();
    if (!capturePath.IsEmpty()) {
        if (started) CopyCaptureIntoLog(capturePath, logName);
        DeleteDiskFile(capturePath);
    }
    if (!started) ReportBatchError(kBatchLaunchFailed, batchPath, error);
    DeleteDiskFile(batchPath);
    return started;
}

bool RunBatchOfKind(ScriptBatch kind, const String& installFolder, const String& commands) {
    const BatchKind& info = BatchKindOf(kind);
    String folder = info.inDriveRoot ? BatchDriveRoot(installFolder) : installFolder;
    bool hidden = TheInstallScript().ProductFlag(info.hiddenBit);
    return RunBatch(folder, hidden, commands, info.logName);
}

bool RunScriptBatch(ScriptBatch kind, const String& installFolder) {
    const InstallScript& script = TheInstallScript();
    String commands = ScriptBatchText(script, kind, TheInstallerProcess().options.batchAddition);
    return RunBatchOfKind(kind, installFolder, commands);
}
