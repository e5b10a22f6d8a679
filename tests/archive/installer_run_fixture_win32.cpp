#include "installer_run_fixture.h"

#include <windows.h>
#include <shellapi.h>

#include "uidriver.h"

namespace archive_wine {

std::string StubPath() { return OST_STUB_PATH; }

bool ReadBytes(const std::string& path, String& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(h, nullptr);
    bytes.SetLength(static_cast<int32_t>(size));
    DWORD done = 0;
    BOOL ok = size == 0 || ReadFile(h, bytes.Data(), size, &done, nullptr);
    CloseHandle(h);
    return ok && done == size;
}

bool WriteBytes(const std::string& path, const String& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    BOOL ok = bytes.IsEmpty() || WriteFile(h, bytes.Data(), bytes.Length(), &done, nullptr);
    CloseHandle(h);
    return ok && done == static_cast<DWORD>(bytes.Length());
}

Scratch::Scratch()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    static int counter = 0;
    char name[MAX_PATH];
    wsprintfA(name, "%sost archive %lu-%d", temp, GetCurrentProcessId(), ++counter);
    path_ = name;
    CreateDirectoryA(path_.c_str(), nullptr);
}

Scratch::~Scratch()
{
    std::string from = path_;
    from.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&op);
}

RunOutcome Run(const std::string& commandLine, const char* application, int timeoutMs)
{
    RunOutcome outcome;
    uidriver::Process process;
    if (application == nullptr) {
        if (!uidriver::Start(commandLine, &process))
            return outcome;
    } else {
        std::string line = commandLine;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        if (!CreateProcessA(application, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
            return outcome;
        CloseHandle(info.hThread);
        process.handle = info.hProcess;
        process.pid = info.dwProcessId;
    }
    outcome.started = true;
    DWORD start = GetTickCount();
    for (;;) {
        if (WaitForSingleObject(process.handle, 50) == WAIT_OBJECT_0)
            break;
        uidriver::Box box;
        if (uidriver::WaitForBox(process.pid, 0, &box)) {
            outcome.boxes.push_back({box.caption, box.text});
            int button = IDOK;
            for (const auto& c : box.controls) {
                if (lstrcmpiA(c.class_name.c_str(), "Button") == 0) {
                    button = c.id;
                    break;
                }
            }
            uidriver::PressButton(box.hwnd, button);
            for (int i = 0; i < 100 && IsWindow(box.hwnd) && IsWindowVisible(box.hwnd); ++i)
                Sleep(20);
        }
        if (static_cast<int>(GetTickCount() - start) > timeoutMs) {
            uidriver::Kill(&process);
            outcome.timedOut = true;
            return outcome;
        }
    }
    uidriver::WaitExit(&process, 5000, &outcome.exitCode);
    return outcome;
}

}  // namespace archive_wine
