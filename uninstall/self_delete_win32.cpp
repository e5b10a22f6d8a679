#include "uninstall/self_delete.h"

#include <windows.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_process.h"
#include "uninstall/uninstall_run.h"
#include "uninstall/uninstall_texts.h"

namespace {

const int kModuleNameCapacity = 1024;
const char kInterpreterCommand[] = "\"%s\" /c %s";
const char kShellOpenVerb[] = "open";

String OwnProgramFile() {
    char buffer[kModuleNameCapacity] = {};
    GetModuleFileNameA(nullptr, buffer, sizeof buffer - 1);
    return String(buffer);
}

}  // namespace

void ScheduleSelfDelete() {
    String tempFolder = TemporaryFolder();
    String batchPath = SelfDeleteBatchPath(tempFolder, GetCurrentProcessId());
    String program = OwnProgramFile();
    // "del" refuses a read-only file, and the batch repeats it until the file
    // is gone: a read-only uninstaller would keep it running for ever.
    SetFileReadOnly(program, false);
    String text = BuildSelfDeleteBatch(program, UninstallInstallFolder(), UninstallSubfolder(),
                                       batchPath);
    if (SaveFile(batchPath, text) != kFileOk) return;
    String command;
    command.Format(kInterpreterCommand, CommandInterpreter().Text(), ShortPath(batchPath).Text());
    // The interpreter works in the temporary folder: a working folder inside
    // the installation folder would keep "rd" from removing it.
    if (RunProgram(command.Text(), kRunHidden, tempFolder.Text()) == kRunNotStarted)
        ShellOpen(batchPath.Text(), nullptr, tempFolder.Text(), kShellOpenVerb, kShowHide);
}
