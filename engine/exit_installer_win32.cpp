#include "engine/exit_installer.h"

#include <windows.h>
#include <ole2.h>

#include "engine/install_log.h"
#include "ui/background_window.h"
#include "ui/wizard_pages.h"

void ExitInstaller(int code) {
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
    OleUninitialize();
    ExitProcess(UINT(code));
}
