// The crash dialog.
#include "crash/crash_dialog.h"

#include <windows.h>
#include <string.h>

#include "crash/crash_texts.h"

namespace {

struct DialogState {
    const String* report;
    const CrashReportSettings* settings;
    String* email;
    String* comments;
};

String ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    int length = control ? GetWindowTextLengthA(control) : 0;
    String text;
    if (length <= 0) return text;
    char* buffer = text.SetLength(length);
    int copied = GetWindowTextA(control, buffer, length + 1);
    text.SetLength(copied > 0 ? copied : 0);
    return text;
}

// Centred on the screen, and no larger than it.
void PlaceOnScreen(HWND dialog) {
    RECT frame;
    if (!GetWindowRect(dialog, &frame)) return;
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    if (width > screenWidth) width = screenWidth;
    if (height > screenHeight) height = screenHeight;
    MoveWindow(dialog, (screenWidth - width) / 2, (screenHeight - height) / 2, width, height, FALSE);
}

void StartDialog(HWND dialog, const DialogState& state) {
    HWND report = GetDlgItem(dialog, kCrashReportText);
    // The largest text the control can take, not the 32K typed text limit.
    SendMessageA(report, EM_LIMITTEXT, 0, 0);
    SetWindowTextA(report, state.report->Text());
    String apology;
    apology.Format(kCrashApology, state.settings->organisation.Text());
    SetDlgItemTextA(dialog, kCrashApologyText, apology.Text());
    SetWindowTextA(dialog, kCrashDialogCaption);
    SendMessageA(report, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)), TRUE);
    EnableWindow(GetDlgItem(dialog, kCrashInformUs), !state.settings->mailbox.IsEmpty());
    PlaceOnScreen(dialog);
}

INT_PTR CALLBACK CrashDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = reinterpret_cast<DialogState*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            StartDialog(dialog, *reinterpret_cast<DialogState*>(lParam));
            // The report is shown from its start and the user can type the
            // address at once.
            SetFocus(GetDlgItem(dialog, kCrashEmail));
            return FALSE;
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) return FALSE;
            switch (LOWORD(wParam)) {
                case kCrashInformUs:
                    // Without a support mailbox there is no one to inform,
                    // however the command came.
                    if (!IsWindowEnabled(GetDlgItem(dialog, kCrashInformUs))) return TRUE;
                    *state->email = ControlText(dialog, kCrashEmail);
                    *state->comments = ControlText(dialog, kCrashComments);
                    EndDialog(dialog, kCrashInformUs);
                    return TRUE;
                case kCrashCopyReport:
                    CopyTextToClipboard(dialog, ControlText(dialog, kCrashReportText));
                    return TRUE;
                case kCrashExit:
                case IDCANCEL:
                    EndDialog(dialog, kCrashExit);
                    return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(dialog, kCrashExit);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

bool CopyTextToClipboard(void* window, const String& text) {
    if (!OpenClipboard(static_cast<HWND>(window))) return false;
    EmptyClipboard();
    bool placed = false;
    SIZE_T size = static_cast<SIZE_T>(text.Length()) + 1;
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size)) {
        if (void* bytes = GlobalLock(block)) {
            memcpy(bytes, text.Text(), size);
            GlobalUnlock(block);
            placed = SetClipboardData(CF_TEXT, block) != nullptr;
        }
        if (!placed) GlobalFree(block);
    }
    CloseClipboard();
    return placed;
}

int ShowCrashDialog(void* resourceModule, const String& report, const CrashReportSettings& settings,
                    String& email, String& comments) {
    DialogState state = {&report, &settings, &email, &comments};
    INT_PTR result = DialogBoxParamA(static_cast<HINSTANCE>(resourceModule), kCrashDialogTemplate, nullptr,
                                     CrashDialogProc, reinterpret_cast<LPARAM>(&state));
    return result == kCrashInformUs ? kCrashInformUs : kCrashExit;
}
