// The archive reader's view of the running installer: the system's folders
// and volumes (from the archive's own host), plus the engine's path
// variables, message boxes, pages and status minimum.
#include "engine/installer_host.h"

#include <windows.h>

#include "engine/installer_pages.h"
#include "engine/path_variables.h"
#include "engine/installer_process.h"
#include "engine/run_installation.h"
#include "ui/background_window.h"
#include "ui/message_boxes.h"

void InstallerArchiveHost::ExpandPathVariables(InstallScript& script, String& text) {
    ::ExpandPathVariables(text);
}

bool InstallerArchiveHost::AskOkCancel(const String& text, const String& caption) {
    return ::AskOkCancel(text.Text(), caption.Text());
}

bool InstallerArchiveHost::AskYesNo(const String& text, const String& caption) {
    return ::AskYesNo(text.Text(), caption.Text());
}

void InstallerArchiveHost::CancelRun() { ::CancelRun(); }

void InstallerArchiveHost::SetStatusText(const String& text) { ThePages().SetStatusLine(text); }

void InstallerArchiveHost::SetProgress(int position) { ThePages().SetProgress(position); }

void InstallerArchiveHost::MarkStepTime() { MarkStatusTime(); }

void InstallerArchiveHost::WaitMinimumStepTime() { WaitForStatusMinimum(); }

void InstallerArchiveHost::PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Called once the script's first fields are read: the window shows with
// what is known so far, and start-up hands it the rest of the settings once
// the whole script has been read (it paints only when messages are pumped).
void InstallerArchiveHost::CreateBackgroundWindow(const InstallScript& script) {
    ApplyScriptBackgroundSettings(script, TheBackgroundSettings());
    ::CreateBackgroundWindow(TheInstallerProcess().instance);
}

InstallerArchiveHost& TheInstallerArchiveHost() {
    static InstallerArchiveHost host;
    return host;
}
