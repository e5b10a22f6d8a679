// Running the crash probe (tests/crash/probes/crash.cpp) the way a user
// meets a crashed installer: start it, wait for its crash dialog, read the
// "Install.LOG" it wrote, and see how the process ends, answering the
// system's own crash dialog (under Wine: the debugger's "Program Error")
// when one appears. Also: an installer built with crash settings by the
// builder, and the clipboard's text.
#pragma once

#include <windows.h>

#include <string>

#include "tests/uidriver/uidriver.h"

namespace crash_test {

const int kTimeoutMs = 90000;

std::string StubPath();

class CrashProbe {
public:
    // Starts the probe in `mode` with the dialog and settings taken from the
    // executable `resources`; "Install.LOG" goes into a scratch folder.
    CrashProbe(const char* mode, const std::string& resources);
    ~CrashProbe();
    CrashProbe(const CrashProbe&) = delete;
    CrashProbe& operator=(const CrashProbe&) = delete;

    bool Started() const { return process_.handle != nullptr; }
    // The crash dialog ("Illegal Operation"), null on time-out.
    HWND WaitForDialog();
    // Another dialog of the probe after the first one went, within `ms`.
    bool ShowsAnotherDialog(int ms);
    // Waits for the process to end, closing the system's crash dialog for
    // it when one appears. False on time-out (the probe is then ended).
    bool WaitForEnd(DWORD* exitCode, bool* systemHandling);
    std::string LogText() const;

private:
    uidriver::ScratchFolder folder_;
    uidriver::Process process_;
};

// The report part of a log: what follows the "INSTALLER CRASHED!" line.
std::string ReportInLog(const std::string& log);

// Builds an installer with the given crash settings into `folder` with the
// builder; false with the builder's output in `error`.
bool BuildInstallerWithCrashSettings(const uidriver::ScratchFolder& folder, const std::string& endpoint,
                                     const std::string& mailbox, const std::string& organisation,
                                     std::string* installer, std::string* error);

// The clipboard's CF_TEXT, empty when it holds none; and emptying it.
std::string ClipboardText();
void ClearClipboard();

bool IsEnabled(HWND dialog, int id);

}  // namespace crash_test
