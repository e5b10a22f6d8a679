#include "ui/summary_layout.h"

#include "archive/product_flags.h"
#include "ui/page_ids.h"
#include "ui/ui_texts.h"

namespace {

const int kLeftBanner = 20;
const int kLeftOther = 102;
const int kTopBanner = 78;
const int kTopOther = 52;
const int kBoxWidth = 173;
const int kBoxHeight = 9;
const int kBoxStep = 14;

// InstallOptions bit that checks the first-document box at start.
const int kOptionOpenFirstDocument = 2;

}  // namespace

void LayoutSummaryBoxes(const InstallScript& script, bool bannerLook, SummaryBox boxes[kSummaryBoxCount]) {
    struct Offer {
        int id;
        int textId;
        bool offered;
        bool checked;
    };
    const Offer offers[kSummaryBoxCount] = {
        {kIdSummaryRunProgram, kLangSummaryRunProgram, !script.endTexts[kEndProgram].IsEmpty(), true},
        {kIdSummaryFirstDocument, kLangSummaryFirstDocument, !script.endTexts[kEndFirstDocument].IsEmpty(),
         script.InstallOption(kOptionOpenFirstDocument)},
        {kIdSummarySecondDocument, kLangSummarySecondDocument, !script.endTexts[kEndSecondDocument].IsEmpty(),
         false},
        {kIdSummaryViewLog, kLangSummaryViewLog, script.ProductFlag(kFlagSummaryOffersLog), false},
    };
    int top = bannerLook ? kTopBanner : kTopOther;
    for (int i = 0; i < kSummaryBoxCount; ++i) {
        SummaryBox box;
        box.id = offers[i].id;
        box.textId = offers[i].textId;
        box.offered = offers[i].offered;
        if (box.offered) {
            box.checked = offers[i].checked;
            box.left = bannerLook ? kLeftBanner : kLeftOther;
            box.top = top;
            box.width = kBoxWidth;
            box.height = kBoxHeight;
            top += kBoxStep;
        }
        boxes[i] = box;
    }
}

void SetSummaryAnswer(SummaryAnswers& answers, int id, bool checked) {
    if (id == kIdSummaryRunProgram) answers.runProgram = checked;
    else if (id == kIdSummaryFirstDocument) answers.openFirstDocument = checked;
    else if (id == kIdSummarySecondDocument) answers.openSecondDocument = checked;
    else if (id == kIdSummaryViewLog) answers.viewLog = checked;
}

bool SummaryHasOffers() {
    SummaryBox boxes[kSummaryBoxCount];
    LayoutSummaryBoxes(TheInstallScript(), false, boxes);
    for (const SummaryBox& box : boxes) {
        if (box.offered) return true;
    }
    return false;
}
