#include "e2e_fixture.h"

#include <windows.h>
#include <shellapi.h>

namespace e2e {

std::string StubPath() { return OST_STUB_PATH; }

std::string ProbePath(const char* name) { return std::string(OST_PROBE_DIR) + "\\probe_" + name + ".exe"; }

Outcome Run(const std::string& commandLine, int press, int timeoutMs) {
    Outcome outcome;
    uidriver::Process process;
    if (!uidriver::Start(commandLine, &process)) {
        outcome.exitCode = 0xFFFFFFFF;
        return outcome;
    }
    DWORD start = GetTickCount();
    for (;;) {
        if (WaitForSingleObject(process.handle, 50) == WAIT_OBJECT_0) break;
        uidriver::Box box;
        if (uidriver::WaitForBox(process.pid, 0, &box)) {
            outcome.boxes.push_back({box.caption, box.text});
            int button = press;
            if (!button) {
                button = IDOK;
                for (const auto& c : box.controls)
                    if (lstrcmpiA(c.class_name.c_str(), "Button") == 0) {
                        button = c.id;
                        break;
                    }
            }
            uidriver::PressButton(box.hwnd, button);
            for (int i = 0; i < 100 && IsWindow(box.hwnd) && IsWindowVisible(box.hwnd); ++i) Sleep(20);
        }
        if (int(GetTickCount() - start) > timeoutMs) {
            uidriver::Kill(&process);
            outcome.timedOut = true;
            return outcome;
        }
    }
    uidriver::WaitExit(&process, 5000, &outcome.exitCode);
    return outcome;
}

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    char name[MAX_PATH];
    wsprintfA(name, "%sost e2e %lu-%d", temp, GetCurrentProcessId(), ++counter);
    path_ = name;
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    // SHFileOperation wants a double-terminated list.
    std::string from = path_;
    from.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

bool CopyTo(const std::string& from, const std::string& to) { return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0; }

}  // namespace e2e
