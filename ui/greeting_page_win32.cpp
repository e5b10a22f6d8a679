// The greeting: in page style 0 an OK/Cancel box, otherwise a page with the
// greeting text as its body.
#include <windows.h>

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "ui/message_boxes.h"
#include "ui/page_frame_win32.h"
#include "ui/page_ids.h"
#include "ui/ui_texts.h"
#include "ui/wizard_pages.h"

namespace {

const int kStyleBox = 0;

// With the small icon (ProductFlags bit 52) the box also gets its Close
// command; the message boxes' own hook gives it the icon.
bool ShowGreetingBox(const String& text) {
    String caption = LanguageText(kLangGreetingCaption);
    int answer = TheInstallScript().ProductFlag(kFlagSmallIcon)
                     ? ShowMessageWithClose(text.Text(), caption.Text(), kBoxOkCancel)
                     : ShowMessage(text.Text(), caption.Text(), kBoxOkCancel, nullptr);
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
