// Starting programs on Windows: CreateProcessA with the flags' console,
// priority, window and inheritance choices, the optional wait (pumping this
// thread's messages when asked), and ShellExecuteA.
#include <windows.h>
#include <shellapi.h>

#include <string.h>

#include "core/nr_process.h"
#include "core/nr_sysinfo.h"

namespace {

const char kCreateProcessFailed[] = "Unable to create process:\r\n";
const char kErrorCaption[] = "Error";
const DWORD kPumpInterval = 75;  // milliseconds between message checks

// Empties the queue without blocking and returns once nothing is left. The null window takes in
// messages for every window of the calling thread as well as those posted to the thread itself.
void PumpThreadMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// One priority class is set in every case, with the high one tested first: when both priority
// flags are given (0x4 | 0x8 = 0xC) the result carries HIGH_PRIORITY_CLASS.
DWORD CreationFlags(uint32_t flags) {
    DWORD creation = 0;
    if (flags & kRunNewConsole) {
        creation |= CREATE_NEW_CONSOLE;
    }
    if (flags & kRunHighPriority) {
        creation |= HIGH_PRIORITY_CLASS;
    } else if (flags & kRunIdlePriority) {
        creation |= IDLE_PRIORITY_CLASS;
    } else {
        creation |= NORMAL_PRIORITY_CLASS;
    }
    return creation;
}

bool FolderExists(const String& folder) {
    DWORD attributes = GetFileAttributesA(folder.Text());
    // The failure value has all bits set, the directory bit among them, so it must be ruled out
    // before that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

intptr_t CallShellExecute(const char* verb, const char* file, const char* parameters,
                          const char* folder, int show) {
    HINSTANCE result = ShellExecuteA(nullptr, verb, file, parameters, folder, show);
    // The returned HINSTANCE is a status number and not a real handle; as an integer it can be
    // compared with 5 and 32 in ShellOpenWith.
    return reinterpret_cast<intptr_t>(result);
}

}  // namespace

uint32_t RunProgram(const char* commandLine, uint32_t flags, const char* workingFolder) {
    if (commandLine == nullptr || *commandLine == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kRunNotStarted;
    }
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    int show = RunShowCommand(flags);
    // Zero is a real command here (kShowHide), so the test must let it through. Windows ignores
    // wShowWindow unless STARTF_USESHOWWINDOW is set.
    if (show >= 0) {
        startup.dwFlags |= STARTF_USESHOWWINDOW;
        startup.wShowWindow = static_cast<WORD>(show);
    }
    String folder(workingFolder != nullptr ? workingFolder : "");
    if (folder.IsEmpty() && (flags & kRunProgramFolder) != 0) {
        folder = CommandLineProgramFolder(commandLine);
        // CreateProcessA fails on a folder that does not exist, so such a default is dropped and
        // the program starts in the caller's current folder.
        if (!folder.IsEmpty() && !FolderExists(folder)) {
            folder.Clear();
        }
    }
    // CreateProcessA may write into the command line, so it gets a copy.
    String line(commandLine);
    PROCESS_INFORMATION process;
    memset(&process, 0, sizeof process);
    BOOL started = CreateProcessA(nullptr, line.Data(), nullptr, nullptr,
                                  (flags & kRunInheritHandles) != 0, CreationFlags(flags), nullptr,
                                  folder.IsEmpty() ? nullptr : folder.Text(), &startup, &process);
    if (!started) {
        // Building and showing the box can change the last error, so the code is saved first and
        // put back for the caller.
        DWORD error = GetLastError();
        if (flags & kRunErrorBox) {
            String text(kCreateProcessFailed);
            text.Append(commandLine);
            ShowErrorBox(text.Text(), kErrorCaption);
        }
        SetLastError(error);
        return kRunNotStarted;
    }
    // Closing a handle does not stop what it refers to. The process handle stays open longer
    // because the wait and the exit code need it.
    CloseHandle(process.hThread);
    uint32_t result = kRunStartedNoExitCode;
    if (flags & kRunWait) {
        if (flags & kRunPumpMessages) {
            // Each round waits up to 75 ms for the process to end, then handles the queued
            // messages, so this thread's windows keep responding. Any wait result other than a
            // timeout ends the loop.
            while (WaitForSingleObject(process.hProcess, kPumpInterval) == WAIT_TIMEOUT) {
                PumpThreadMessages();
            }
        } else {
            WaitForSingleObject(process.hProcess, INFINITE);
        }
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code)) {
            result = code;
        }
    }
    CloseHandle(process.hProcess);
    return result;
}

bool ShellOpen(const char* file, const char* parameters, const char* folder, const char* verb,
               int show) {
    return ShellOpenWith(&CallShellExecute, file, parameters, folder, verb, show);
}
