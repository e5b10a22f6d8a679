// The summary page at the end of an installation: the check boxes the
// script offers (run the program, open the documents, view the log), placed
// one under the other; OK answers their states, closing the window answers
// all unchecked.
#include <windows.h>

#include "archive/install_script.h"
#include "ui/page_frame_win32.h"
#include "ui/page_ids.h"
#include "ui/summary_layout.h"
#include "ui/wizard_pages.h"

namespace {

class SummaryPage : public WizardPage {
public:
    explicit SummaryPage(SummaryAnswers& answers) : WizardPage(kPageKindSummary), answers_(answers) {}

protected:
    bool HasCloseCommand() const override { return false; }

    void OnInit() override {
        LayoutSummaryBoxes(TheInstallScript(), Look() == kLookBanner, boxes_);
        for (const SummaryBox& box : boxes_) PlaceBox(box);
        // The boxes' tab order is not their order on the page: the focus
        // starts on OK instead of the first box in the template.
        PostMessageW(Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(Window(), kIdOk)), TRUE);
    }

    bool OnCommand(int id, int notification) override {
        if (id == kIdOk) {
            for (const SummaryBox& box : boxes_) {
                HWND control = GetDlgItem(Window(), box.id);
                bool checked = box.offered && control && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
                SetSummaryAnswer(answers_, box.id, checked);
            }
            End(kPageAccepted);
            return true;
        }
        if (id == kIdCancel) {
            answers_ = SummaryAnswers();
            End(kPageCancelled);
            return true;
        }
        return false;
    }

private:
    void PlaceBox(const SummaryBox& box) {
        HWND control = GetDlgItem(Window(), box.id);
        if (!control) return;
        if (!box.offered) {
            SendMessageW(control, BM_SETCHECK, BST_UNCHECKED, 0);
            ShowWindow(control, SW_HIDE);
            return;
        }
        SetLanguageText(box.id, box.textId);
        RECT place = {box.left, box.top, box.left + box.width, box.top + box.height};
        MapDialogRect(Window(), &place);
        SetWindowPos(control, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        SendMessageW(control, BM_SETCHECK, box.checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }

    SummaryAnswers& answers_;
    SummaryBox boxes_[kSummaryBoxCount];
};

}  // namespace

void ShowSummaryPage(SummaryAnswers& answers) {
    answers = SummaryAnswers();
    SummaryPage page(answers);
    page.RunModal();
}
