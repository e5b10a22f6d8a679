#include "uninstall/self_delete.h"

#include <windows.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_process.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_run.h"
#include "uninstall/uninstall_texts.h"

namespace {

const char kInterpreterCommand[] = "\"%s\" /c %s";
const char kShellOpenVerb[] = "open";
const char kQuotedPath[] = "\"%s\"";
const int kModuleNameCapacity = 1024;

String OwnProgramFile() {
    char buffer[kModuleNameCapacity] = {};
    GetModuleFileNameA(nullptr, buffer, sizeof buffer - 1);
    return String(buffer);
}

// The registered uninstaller copy; without a usable registered command the
// running program, but only when it is the copy in the uninstall folder.
String ProgramToRemove() {
    String folder = UninstallFolder(UninstallInstallFolder(), UninstallSubfolder());
    String program = SelfDeleteTarget(UninstallCommand(), folder);
    if (!program.IsEmpty()) return program;
    String own;
    own.Format(kQuotedPath, OwnProgramFile().Text());
    return SelfDeleteTarget(own, folder);
}

// The parents of the installation folder that the installation created,
// handed over by the uninstall run's folder step.
Vector<String>& SelfDeleteParents() {
    static Vector<String> parents;
    return parents;
}

}  // namespace

void SetSelfDeleteParents(const Vector<String>& parents) { SelfDeleteParents() = parents; }

void ScheduleSelfDelete() {
    String tempFolder = TemporaryFolder();
    String batchPath = SelfDeleteBatchPath(tempFolder, GetCurrentProcessId());
    String program = ProgramToRemove();
    // "del" refuses a read-only file, and the batch repeats it until the file
    // is gone: a read-only uninstaller would keep it running for ever.
    if (!program.IsEmpty()) SetFileReadOnly(program, false);
    String text = BuildSelfDeleteBatch(program, UninstallInstallFolder(), UninstallSubfolder(),
                                       batchPath, SelfDeleteParents());
    if (SaveFile(batchPath, text) != kFileOk) return;
    String command;
    command.Format(kInterpreterCommand, CommandInterpreter().Text(), ShortPath(batchPath).Text());
    // The interpreter works in the temporary folder: a working folder inside
    // the installation folder would keep "rd" from removing it.
    if (RunProgram(command.Text(), kRunHidden, tempFolder.Text()) == kRunNotStarted)
        ShellOpen(batchPath.Text(), nullptr, tempFolder.Text(), kShellOpenVerb, kShowHide);
}
