#include "tests/crash/crash_probe_win32.h"

#include <fstream>
#include <sstream>

namespace crash_test {
namespace {

const char kProbePath[] = OST_PROBE_DIR "\\probe_crash.exe";
const char kProbeName[] = "probe_crash.exe";
const char kCrashDialogCaption[] = "Illegal Operation";
// The box Wine's debugger shows for a crash that the program left to the
// system, and its Close button.
const char kSystemCrashCaption[] = "Program Error";
const int kSystemCrashClose = 1;
const int kPollMs = 100;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct SystemDialogSearch {
    HWND found = nullptr;
};

BOOL CALLBACK FindSystemDialog(HWND window, LPARAM context) {
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    if (lstrcmpA(caption, kSystemCrashCaption) != 0 || !IsWindowVisible(window)) return TRUE;
    uidriver::Box box;
    if (!uidriver::ReadBox(window, &box)) return TRUE;
    for (const uidriver::Control& control : box.controls) {
        if (control.text.find(kProbeName) != std::string::npos) {
            reinterpret_cast<SystemDialogSearch*>(context)->found = window;
            return FALSE;
        }
    }
    return TRUE;
}

// Closes the system's crash dialog for the probe; false when there is none.
bool CloseSystemDialog() {
    SystemDialogSearch search;
    EnumWindows(FindSystemDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return false;
    uidriver::PressButton(search.found, kSystemCrashClose);
    return true;
}

}  // namespace

std::string StubPath() { return OST_STUB_PATH; }

CrashProbe::CrashProbe(const char* mode, const std::string& resources) : folder_("ost crash") {
    std::string line = std::string("\"") + kProbePath + "\" " + mode + " \"" + resources + "\" \"" + folder_.Path() + "\"";
    uidriver::Start(line, &process_);
}

CrashProbe::~CrashProbe() {
    // A probe still running (a failed test) is ended, not left behind, and
    // so is a system crash dialog for it.
    if (process_.handle) {
        if (WaitForSingleObject(process_.handle, 0) != WAIT_OBJECT_0) {
            uidriver::Kill(&process_);
            CloseSystemDialog();
        } else {
            DWORD code = 0;
            uidriver::WaitExit(&process_, 0, &code);
        }
    }
}

HWND CrashProbe::WaitForDialog() {
    DWORD start = GetTickCount();
    while (static_cast<int>(GetTickCount() - start) < kTimeoutMs) {
        uidriver::Box box;
        if (!uidriver::WaitForBox(process_.pid, kPollMs * 5, &box)) {
            if (WaitForSingleObject(process_.handle, 0) == WAIT_OBJECT_0) return nullptr;
            continue;
        }
        if (box.caption == kCrashDialogCaption) return box.hwnd;
        Sleep(kPollMs);
    }
    return nullptr;
}

bool CrashProbe::ShowsAnotherDialog(int ms) {
    DWORD start = GetTickCount();
    while (static_cast<int>(GetTickCount() - start) < ms) {
        for (const uidriver::WindowInfo& window : uidriver::TopLevelWindows(process_.pid)) {
            if (window.visible && window.title == kCrashDialogCaption) return true;
        }
        if (WaitForSingleObject(process_.handle, kPollMs) == WAIT_OBJECT_0) return false;
    }
    return false;
}

bool CrashProbe::WaitForEnd(DWORD* exitCode, bool* systemHandling) {
    *systemHandling = false;
    if (!process_.handle) return false;
    DWORD start = GetTickCount();
    while (WaitForSingleObject(process_.handle, kPollMs) != WAIT_OBJECT_0) {
        if (CloseSystemDialog()) {
            *systemHandling = true;
            Sleep(kPollMs * 5);
        }
        if (static_cast<int>(GetTickCount() - start) > kTimeoutMs) {
            uidriver::Kill(&process_);
            return false;
        }
    }
    return uidriver::WaitExit(&process_, 0, exitCode);
}

std::string CrashProbe::LogText() const { return ReadFile(folder_.File("Install.LOG")); }

std::string ReportInLog(const std::string& log) {
    const std::string mark = "INSTALLER CRASHED!\r\n";
    size_t at = log.find(mark);
    return at == std::string::npos ? std::string() : log.substr(at + mark.size());
}

bool BuildInstallerWithCrashSettings(const uidriver::ScratchFolder& folder, const std::string& endpoint,
                                     const std::string& mailbox, const std::string& organisation,
                                     std::string* installer, std::string* error) {
    std::ofstream project(folder.File("crash.toml"), std::ios::binary);
    project << "[product]\n"
               "name = 'Crash Product'\n"
               "version = '1.0'\n"
               "[crash_report]\n"
               "endpoint = '" << endpoint << "'\n"
               "mailbox = '" << mailbox << "'\n"
               "organisation = '" << organisation << "'\n";
    project.close();
    *installer = folder.File("crash-setup.exe");
    std::string output = folder.File("build.txt");
    uidriver::Process build;
    // The builder's messages go to a file through the command interpreter.
    std::string line = "cmd /c \"\"" OST_BUILDER_WINE_PATH "\" build \"" + folder.File("crash.toml") + "\" --stub \"" +
                       StubPath() + "\" -o \"" + *installer + "\" > \"" + output + "\" 2>&1\"";
    DWORD code = 1;
    if (!uidriver::Start(line, &build) || !uidriver::WaitExit(&build, kTimeoutMs, &code) || code != 0) {
        *error = "builder exit code " + std::to_string(code) + ": " + ReadFile(output);
        return false;
    }
    return true;
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* bytes = static_cast<const char*>(GlobalLock(data))) text = bytes;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void ClearClipboard() {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    CloseClipboard();
}

bool IsEnabled(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control && IsWindowEnabled(control);
}

}  // namespace crash_test
