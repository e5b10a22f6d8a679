// The greeting: in page style 0 an OK/Cancel box, otherwise a page with the
// greeting text as its body.
#include <windows.h>

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "ui/message_boxes.h"
#include "ui/page_frame_win32.h"
#include "ui/page_ids.h"
#include "ui/ui_session.h"
#include "ui/ui_texts.h"
#include "ui/wizard_pages.h"

namespace {

const int kStyleBox = 0;

// The one-shot hook of the greeting box: when the box activates it gets the
// installer's small icon and its Close command, and the hook removes itself.
HHOOK g_greetingHook = nullptr;

void RemoveGreetingHook() {
    if (g_greetingHook) UnhookWindowsHookEx(g_greetingHook);
    g_greetingHook = nullptr;
}

LRESULT CALLBACK GreetingHook(int code, WPARAM wParam, LPARAM lParam) {
    HHOOK hook = g_greetingHook;
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        char className[16] = {};
        GetClassNameA(box, className, sizeof className);
        if (lstrcmpA(className, kBoxDialogClass) == 0) {
            if (void* icon = TheUiSession().smallIcon)
                SendMessageW(box, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
            EnableMenuItem(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
            RemoveGreetingHook();
        }
    }
    return CallNextHookEx(hook, code, wParam, lParam);
}

bool ShowGreetingBox(const String& text) {
    if (TheInstallScript().ProductFlag(kFlagSmallIcon) && !g_greetingHook)
        g_greetingHook = SetWindowsHookExW(WH_CBT, GreetingHook, nullptr, GetCurrentThreadId());
    String caption = LanguageText(kLangGreetingCaption);
    int answer = ShowMessage(text.Text(), caption.Text(), kBoxOkCancel, nullptr);
    // A box that never came up leaves the hook behind.
    RemoveGreetingHook();
    // Only Cancel (or closing the box) stops; a box that could not be shown
    // counts like a page that could not be created.
    return answer != IDCANCEL;
}

class GreetingPage : public WizardPage {
public:
    explicit GreetingPage(const String& text) : WizardPage(kPageKindGreeting), text_(text) {}

protected:
    void OnInit() override { SetText(kIdHeading, text_); }

private:
    String text_;
};

}  // namespace

bool ShowGreeting(const String& text) {
    if (TheInstallScript().pageStyles[kStyleGreeting] == kStyleBox) return ShowGreetingBox(text);
    GreetingPage page(text);
    return page.RunModal() != kPageCancelled;
}
