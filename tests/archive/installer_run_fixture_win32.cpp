#include "installer_run_fixture.h"

#include <windows.h>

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

RunOutcome Run(const std::string& commandLine, const char* application, int timeoutMs)
{
    uidriver::RunOptions options;
    options.application = application;
    options.timeout_ms = timeoutMs;
    uidriver::RunResult result = uidriver::RunAnswering(commandLine, options);
    RunOutcome outcome;
    outcome.boxes = result.boxes;
    outcome.exitCode = result.exit_code;
    outcome.started = result.started;
    outcome.timedOut = result.timed_out;
    return outcome;
}

}  // namespace archive_wine
