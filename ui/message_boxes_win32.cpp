#include "ui/message_boxes.h"

#include <windows.h>
#include <stdarg.h>

#include "core/nr_sysinfo.h"
#include "engine/exit_installer.h"
#include "engine/install_log.h"
#include "ui/ui_session.h"
#include "ui/ui_texts.h"

namespace {

HWND g_owner = nullptr;
// The one-shot hook: set before a box is shown, removed at its activation.
HHOOK g_boxHook = nullptr;
// The box being shown also gets its Close command enabled (the greeting).
bool g_boxEnablesClose = false;

bool HasWideWindows() { return SystemVersion().platform == kPlatformNt; }

void SetControlText(HWND dialog, int id, const String& text) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    String wide;
    if (HasWideWindows() && LanguageTextToWide(text.Text(), wide)) {
        SetWindowTextW(control, reinterpret_cast<const wchar_t*>(wide.Data()));
    } else {
        SetWindowTextA(control, text.Text());
    }
}

void RemoveBoxHook() {
    if (g_boxHook) UnhookWindowsHookEx(g_boxHook);
    g_boxHook = nullptr;
}

LRESULT CALLBACK BoxHook(int code, WPARAM wParam, LPARAM lParam) {
    HHOOK hook = g_boxHook;
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[16] = {};
        GetClassNameA(box, className, sizeof className);
        if (lstrcmpA(className, kBoxDialogClass) == 0) {
            const InstallScript& script = TheInstallScript();
            void* icon = TheUiSession().smallIcon;
            if (script.ProductFlag(kFlagSmallIcon) && icon) {
                SendMessageA(box, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
            }
            // Before the script's texts are loaded there are no words to use:
            // the system's labels stay.
            if (script.LanguageCount() > 0) {
                SetControlText(box, kButtonYes, LanguageText(kLangYes));
                SetControlText(box, kButtonNo, LanguageText(kLangNo));
                SetControlText(box, kButtonCancel, LanguageText(kLangCancel));
                SetControlText(box, kButtonRetry, LanguageText(kLangRetry));
            }
            if (g_boxEnablesClose) EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
            RemoveBoxHook();
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

int ShowBox(HWND owner, const char* text, const char* caption, unsigned type) {
    if (HasWideWindows()) {
        String wideText;
        String wideCaption;
        if (LanguageTextToWide(text, wideText) && LanguageTextToWide(caption, wideCaption)) {
            int result = MessageBoxW(owner, reinterpret_cast<const wchar_t*>(wideText.Data()),
                                     reinterpret_cast<const wchar_t*>(wideCaption.Data()), type);
            if (result != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return result;
        }
    }
    return MessageBoxA(owner, text, caption, type);
}

}  // namespace

void SetMessageBoxOwner(void* window) { g_owner = static_cast<HWND>(window); }

bool LanguageTextToWide(const char* text, String& wide) {
    wide.Clear();
    if (!text || !*text) {
        wide.AppendWideChar(0);
        return true;
    }
    UINT codePage = LanguageCodePage();
    int n = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (n <= 0) return false;
    wide.SetLength(n * 2);
    if (MultiByteToWideChar(codePage, 0, text, -1, reinterpret_cast<wchar_t*>(wide.Data()), n) != n) {
        wide.Clear();
        return false;
    }
    return true;
}

bool IsSilentRun() {
    const InstallScript& script = TheInstallScript();
    if (script.automatic) return true;
    return script.uninstall && script.ProductFlag(kFlagSilentUninstall);
}

int ShowMessage(const char* text, const char* caption, unsigned type, void* owner) {
    // The default owner: the progress page while it exists, else the
    // background window, else one a caller registered.
    const UiSession& session = TheUiSession();
    void* fallback = session.progressPage ? session.progressPage
                     : session.backgroundWindow ? session.backgroundWindow
                                                : g_owner;
    HWND parent = static_cast<HWND>(owner ? owner : fallback);
    if (parent && !IsWindow(parent)) parent = nullptr;
    const char* shownCaption = (caption && *caption) ? caption : ApplicationName();
    if (!g_boxHook) g_boxHook = SetWindowsHookExA(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    int result = ShowBox(parent, text ? text : "", shownCaption, type);
    // A box that never came up leaves its hook behind; it must not relabel
    // the buttons of the next window that is activated.
    RemoveBoxHook();
    return result;
}

int ShowMessageWithClose(const char* text, const char* caption, unsigned type) {
    g_boxEnablesClose = true;
    int result = ShowMessage(text, caption, type, nullptr);
    g_boxEnablesClose = false;
    return result;
}

bool AskYesNo(const char* text, const char* caption) {
    return ShowMessage(text, caption, kBoxYesNo | kBoxIconQuestion, nullptr) == IDYES;
}

bool AskOkCancel(const char* text, const char* caption) {
    return ShowMessage(text, caption, kBoxOkCancel | kBoxIconQuestion, nullptr) == IDOK;
}

String ErrorCaption() {
    String caption = LanguageText(kLangErrorCaption);
    if (caption.IsEmpty()) caption = kTextErrorCaption;
    return caption;
}

void ShowError(const char* text) {
    if (!text || !*text) return;
    if (IsSilentRun() && !TheInstallScript().ProductFlag(kFlagErrorsWhenAutomatic)) return;
    String caption = ErrorCaption();
    ShowMessage(text, caption.Text(), kBoxOk | kBoxIconError, nullptr);
}

void ShowErrorF(const char* format, ...) {
    va_list args;
    va_start(args, format);
    String text;
    text.FormatV(format, args);
    va_end(args);
    ShowError(text.Text());
}

void FatalError(const char* text) {
    String caption = ErrorCaption();
    ShowMessage(text, caption.Text(), kBoxOk | kBoxIconError, nullptr);
    ExitInstaller(1);
}

void CancelRun() {
    if (!IsSilentRun()) {
        bool uninstalling = TheInstallScript().uninstall;
        String text = LanguageText(uninstalling ? kLangCancelMessageUninstall : kLangCancelMessage);
        String caption = LanguageText(uninstalling ? kLangCancelCaptionUninstall : kLangCancelCaption);
        ShowMessage(text.Text(), caption.Text(), kBoxOk | kBoxIconExclamation, nullptr);
    }
    NoteInstallationOutcome(kInstallationCancelled);
    ExitInstaller(1);
}

void AppendFailure(String& failureText, const char* object) {
    DWORD error = GetLastError();
    String reason = SystemErrorText(error);
    String prefix = LanguageText(kLangFailedPrefix);
    failureText.AppendFormat(kFailureParagraph, prefix.Text(), object ? object : "", reason.Text());
}

void AppendFailure(const char* object) { AppendFailure(FailureText(), object); }

// --- Close-window rules ---

namespace {

struct WindowList {
    Vector<HWND> windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    reinterpret_cast<WindowList*>(context)->windows.Add(window);
    return TRUE;
}

void BringToFront(HWND window) {
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
}

void AskUntilClosed(HWND window, const AutoCloseRule& rule) {
    bool uninstalling = TheInstallScript().uninstall;
    String format = LanguageText(kLangCloseProgram);
    String text = FormatLanguageText(format, rule.programName.Text());
    ReplaceScriptPlaceholders(TheInstallScript(), text);
    String caption = LanguageText(uninstalling ? kLangCancelCaptionUninstall : kLangCancelCaption);
    while (IsWindow(window)) {
        int answer = ShowMessage(text.Text(), caption.Text(), kBoxRetryCancel | kBoxIconExclamation,
                                 nullptr);
        if (answer == IDCANCEL) CancelRun();
    }
}

}  // namespace

void CloseProgramWindows(int phase) { CloseProgramWindows(TheInstallScript().autoCloseRules, phase); }

void CloseProgramWindows(const Vector<AutoCloseRule>& rules, int phase) {
    if (rules.Count() == 0) return;
    // The windows are listed first: handling one may create or close others.
    WindowList list;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&list));
    for (int32_t i = 0; i < list.windows.Count(); i++) {
        HWND window = list.windows[i];
        if (!IsWindow(window)) continue;
        char className[256] = {};
        char title[1024] = {};
        GetClassNameA(window, className, sizeof className);
        GetWindowTextA(window, title, sizeof title);
        const AutoCloseRule* rule = FindCloseRule(rules, phase, className, title);
        if (!rule) continue;
        switch (rule->action) {
            case kCloseActionClose:
            case kCloseActionQuit:
                BringToFront(window);
                PostMessageA(window, rule->action == kCloseActionClose ? WM_CLOSE : WM_QUIT, 0, 0);
                break;
            case kCloseActionAsk:
                AskUntilClosed(window, *rule);
                break;
            default:
                break;
        }
    }
}
