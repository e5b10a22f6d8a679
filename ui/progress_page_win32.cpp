// The modeless progress page: heading, progress bar (0 to 100), status line
// and a Cancel button that asks before ending the run. It places itself in
// the placement area by the script's placement code, owns the message boxes
// while it exists, and refuses the end of the Windows session meanwhile.
// Every update pumps the thread's messages once so that the page and the
// background window repaint during long work.
#include <windows.h>
#include <commctrl.h>

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "ui/message_boxes.h"
#include "ui/page_frame_win32.h"
#include "ui/page_ids.h"
#include "ui/page_rules.h"
#include "ui/ui_session.h"
#include "ui/ui_texts.h"
#include "ui/wizard_pages.h"

namespace {

const int kProgressRangeEnd = 100;

class ProgressPage : public WizardPage {
public:
    ProgressPage() : WizardPage(kPageKindProgress) { SetTextOptions(TheUiSession().uninstalling, false); }

protected:
    bool IsCentred() const override { return false; }

    void OnInit() override {
        HWND window = Window();
        SendDlgItemMessageW(window, kIdProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, kProgressRangeEnd));
        SetLanguageText(kIdCancel, kLangCancel);
        if (TheUiSession().uninstalling || TheInstallScript().ProductFlag(kFlagProgressCancelDisabled))
            EnableWindow(GetDlgItem(window, kIdCancel), FALSE);
        Place();
    }

    bool OnCommand(int id, int notification) override {
        if (id == kIdCancel) AskToCancel();
        // Nothing else ends this page: only the run closes it.
        return true;
    }

    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
        if (message == WM_QUERYENDSESSION) {
            SetWindowLongPtrW(Window(), DWLP_MSGRESULT, FALSE);
            handled = true;
            return TRUE;
        }
        if (message == WM_DESTROY) Unregister();
        return 0;
    }

private:
    void Place() {
        RECT rect;
        GetWindowRect(Window(), &rect);
        RECT areaRect = PlacementArea();
        PageRect page = {rect.left, rect.top, rect.right, rect.bottom};
        PageRect area = {areaRect.left, areaRect.top, areaRect.right, areaRect.bottom};
        PageRect placed = PlacePageRect(page, area, TheInstallScript().pagePlacement);
        SetWindowPos(Window(), nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // Escape, the system menu's Close and the button all come here; a
    // disabled button means the run cannot be cancelled by any of them.
    void AskToCancel() {
        HWND button = GetDlgItem(Window(), kIdCancel);
        if (asking_ || !button || !IsWindowEnabled(button)) return;
        asking_ = true;
        bool cancel = AskYesNo(LanguageText(kLangCancelQuestion).Text(), LanguageText(kLangQuestionCaption).Text());
        asking_ = false;
        if (cancel) CancelRun();
    }

    // The page may also go with its owner; boxes then belong to the
    // background window again.
    void Unregister() {
        UiSession& session = TheUiSession();
        if (session.progressPage != Window()) return;
        session.progressPage = nullptr;
        SetMessageBoxOwner(session.backgroundWindow);
    }

    bool asking_ = false;
};

ProgressPage* g_progressPage = nullptr;

HWND ProgressWindow() { return g_progressPage ? g_progressPage->Window() : nullptr; }

// One pass over the thread's queue; the page's keys go to its dialog
// manager.
void PumpMessages() {
    HWND page = ProgressWindow();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (page && IsWindow(page) && IsDialogMessageA(page, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

void ShowProgressPage() {
    if (!TheInstallScript().ProductFlag(kFlagProgressPage) || g_progressPage) return;
    // The progress bar's window class comes from the common controls.
    InitCommonControls();
    ProgressPage* page = new ProgressPage;
    if (!page->CreateModeless()) {
        delete page;
        return;
    }
    g_progressPage = page;
    TheUiSession().progressPage = page->Window();
    SetMessageBoxOwner(page->Window());
    UpdateWindow(page->Window());
    PumpMessages();
}

void SetProgress(int position) {
    HWND page = ProgressWindow();
    if (page) PostMessageW(GetDlgItem(page, kIdProgressBar), PBM_SETPOS, WPARAM(position), 0);
    PumpMessages();
}

void SetStatus(const String& text) {
    if (ProgressWindow()) g_progressPage->SetText(kIdStatus, text);
    PumpMessages();
}

void SetStatusText(int languageId) { SetStatus(LanguageText(languageId)); }

void CloseProgressPage() {
    ProgressPage* page = g_progressPage;
    if (!page) return;
    g_progressPage = nullptr;
    delete page;
    // A page that went with its owner has unregistered itself already.
    UiSession& session = TheUiSession();
    if (session.progressPage) {
        session.progressPage = nullptr;
        SetMessageBoxOwner(session.backgroundWindow);
    }
}
