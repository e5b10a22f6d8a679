#include "engine/exit_installer.h"

#include <windows.h>
#include <ole2.h>

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "engine/install_log.h"
#include "net/removal_notice.h"
#include "ui/background_window.h"
#include "ui/wizard_pages.h"

namespace {

InstallationOutcome g_outcome = kInstallationFailed;

// The exit codes that deployment tools read as these outcomes.
int OutcomeCode(InstallationOutcome outcome) {
    switch (outcome) {
    case kInstallationInstalled: return 0;
    case kInstallationCancelled: return 1602;
    case kInstallationRestartNeeded: return 3010;
    case kInstallationFailed: break;
    }
    return 1603;
}

}  // namespace

void NoteInstallationOutcome(InstallationOutcome outcome) { g_outcome = outcome; }

void ExitInstaller(int code) {
    const InstallScript& script = TheInstallScript();
    if (code == 1 && !script.uninstall && script.InstallOption(kOptionDistinctExitCodes)) code = OutcomeCode(g_outcome);
    CloseProgressPage();
    DestroyBackgroundWindow();
    // Let the windows being closed process what is still queued for them.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // The log's working file is only needed until the block is written.
    TheInstallLog().Discard();
    WaitForRemovalNotice();
    OleUninitialize();
    ExitProcess(UINT(code));
}
