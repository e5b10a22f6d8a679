// The must-uninstall page: an earlier product has to be removed first. Its
// first button writes "utrri.bat" into the temporary folder and starts it
// hidden through the command interpreter without waiting; the batch removes
// the earlier product, runs the installer again and deletes itself.
#include <windows.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_process.h"
#include "ui/must_uninstall_batch.h"
#include "ui/page_frame_win32.h"
#include "ui/ui_texts.h"
#include "ui/wizard_pages.h"

namespace {

const char kShellOpenVerb[] = "open";

class MustUninstallPage : public WizardPage {
public:
    MustUninstallPage() : WizardPage(kPageKindMustUninstall) {}

protected:
    bool HasCloseCommand() const override { return false; }
};

// The interpreter as a full path for CreateProcess's application name (it
// searches no folders for it); empty when it cannot be found.
String InterpreterPath(const String& interpreter) {
    if (IsAbsolutePath(interpreter)) return interpreter;
    char found[MAX_PATH] = {};
    DWORD n = SearchPathA(nullptr, interpreter.Text(), nullptr, sizeof found, found, nullptr);
    return n > 0 && n < sizeof found ? String(found) : String();
}

// Starts the batch hidden, without waiting: the interpreter named as the
// application, "/c" and the batch's short path (quoted when it still holds
// a space); through the shell when no process can be created.
void StartBatch(const String& batchPath, const String& workingFolder) {
    String interpreter = CommandInterpreter();
    String batch = ShortPath(batchPath);
    if (batch.FindChar(' ') >= 0) batch = String("\"", batch) + "\"";
    String command;
    command.Format(kInterpreterRunBatch, interpreter.Text(), batch.Text());
    String application = InterpreterPath(interpreter);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    BOOL started = CreateProcessA(application.IsEmpty() ? nullptr : application.Text(), command.Data(), nullptr,
                                  nullptr, FALSE, CREATE_NO_WINDOW, nullptr, workingFolder.Text(), &startup,
                                  &process);
    if (!started && !application.IsEmpty())
        started = CreateProcessA(nullptr, command.Data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                 workingFolder.Text(), &startup, &process);
    if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return;
    }
    ShellOpen(batchPath.Text(), nullptr, workingFolder.Text(), kShellOpenVerb, kShowHide);
}

}  // namespace

int ShowMustUninstall(const String& uninstallCommand, const String& ownCommandLine) {
    MustUninstallPage page;
    int result = page.RunModal();
    if (result != kPageAccepted) return result;
    String tempFolder = TemporaryFolder();
    String batchPath = MustUninstallBatchPath(tempFolder);
    String text = BuildMustUninstallBatch(uninstallCommand, ownCommandLine, batchPath);
    if (SaveFile(batchPath, text) == kFileOk) StartBatch(batchPath, tempFolder);
    return result;
}
