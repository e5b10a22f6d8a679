#include "uninstall/uninstall_progress.h"

#include <windows.h>

#include "archive/install_script.h"
#include "ui/message_boxes.h"

namespace {

// When the last status line from a language text was shown; 0 before any.
DWORD g_statusShownAt = 0;
bool g_statusShown = false;
DWORD g_lastPumpAt = 0;

// Per-file updates pump the queue at most this often: often enough for a
// responsive page, rarely enough that a removal of thousands of files does
// not spend its time looking at an empty queue.
const DWORD kFilePumpIntervalMs = 30;

void PumpNowAndThen() {
    DWORD now = GetTickCount();
    if (now - g_lastPumpAt < kFilePumpIntervalMs) return;
    g_lastPumpAt = now;
    PumpWindowMessages();
}

}  // namespace

void PumpWindowMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void ShowStatusText(int languageId) {
    TheUninstallProgress().SetStatus(LanguageText(languageId));
    g_statusShownAt = GetTickCount();
    g_statusShown = true;
    PumpWindowMessages();
}

void ShowStatusPath(const String& path) {
    TheUninstallProgress().SetStatus(path);
    PumpNowAndThen();
}

void ShowProgressPosition(int position) {
    TheUninstallProgress().SetPosition(position);
    PumpNowAndThen();
}

void WaitStatusMinimum() {
    if (IsSilentRun() || !g_statusShown) return;
    for (;;) {
        PumpWindowMessages();
        // Unsigned subtraction stays right across the tick counter's wrap.
        uint32_t left = StatusWaitLeft(GetTickCount() - g_statusShownAt);
        if (left == 0) return;
        Sleep(left < kStatusWaitSliceMs ? left : kStatusWaitSliceMs);
    }
}
