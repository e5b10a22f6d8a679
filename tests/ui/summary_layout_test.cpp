// Which check boxes the summary page offers, their order and places.
#include <gtest/gtest.h>

#include "archive/product_flags.h"
#include "ui/page_ids.h"
#include "ui/summary_layout.h"

namespace {

struct Offers {
    bool program;
    bool firstDocument;
    bool secondDocument;
    bool log;
    bool firstChecked;  // InstallOptions bit 2
};

InstallScript ScriptOffering(const Offers& offers) {
    InstallScript script;
    if (offers.program) script.endTexts[kEndProgram] = "%AppDir%\\run.exe";
    if (offers.firstDocument) script.endTexts[kEndFirstDocument] = "%AppDir%\\readme.txt";
    if (offers.secondDocument) script.endTexts[kEndSecondDocument] = "%AppDir%\\notes.txt";
    script.SetProductFlag(kFlagSummaryOffersLog, offers.log);
    if (offers.firstChecked) script.installOptions |= 1u << 2;
    return script;
}

TEST(SummaryLayout, OrderPlacesAndStartStates) {
    InstallScript script = ScriptOffering({true, true, true, true, false});
    SummaryBox boxes[kSummaryBoxCount];
    for (bool banner : {false, true}) {
        SCOPED_TRACE(banner);
        LayoutSummaryBoxes(script, banner, boxes);
        const int ids[] = {kIdSummaryRunProgram, kIdSummaryFirstDocument, kIdSummarySecondDocument,
                           kIdSummaryViewLog};
        const int texts[] = {84, 83, 87, 85};
        const bool checked[] = {true, false, false, false};
        for (int i = 0; i < kSummaryBoxCount; ++i) {
            EXPECT_EQ(boxes[i].id, ids[i]);
            EXPECT_EQ(boxes[i].textId, texts[i]);
            EXPECT_TRUE(boxes[i].offered);
            EXPECT_EQ(boxes[i].checked, checked[i]);
            EXPECT_EQ(boxes[i].left, banner ? 20 : 102);
            EXPECT_EQ(boxes[i].top, (banner ? 78 : 52) + 14 * i);
            EXPECT_EQ(boxes[i].width, 173);
            EXPECT_EQ(boxes[i].height, 9);
        }
    }
}

TEST(SummaryLayout, OnlyOfferedBoxesTakePlaces) {
    // The second document and the log: they close up under the first top.
    InstallScript script = ScriptOffering({false, false, true, true, true});
    SummaryBox boxes[kSummaryBoxCount];
    LayoutSummaryBoxes(script, false, boxes);
    EXPECT_FALSE(boxes[0].offered);
    EXPECT_FALSE(boxes[1].offered);
    // Bit 2 checks the first document only when it is offered.
    EXPECT_FALSE(boxes[1].checked);
    EXPECT_EQ(boxes[0].width, 0);
    EXPECT_EQ(boxes[2].top, 52);
    EXPECT_EQ(boxes[3].top, 66);

    script = ScriptOffering({false, true, false, false, true});
    LayoutSummaryBoxes(script, true, boxes);
    EXPECT_TRUE(boxes[1].checked);
    EXPECT_EQ(boxes[1].top, 78);
}

TEST(SummaryLayout, HasOffersAndAnswers) {
    const Offers cases[] = {
        {false, false, false, false, true}, {true, false, false, false, false},
        {false, true, false, false, false}, {false, false, true, false, false},
        {false, false, false, true, false},
    };
    InstallScript saved = TheInstallScript();
    for (const Offers& offers : cases) {
        TheInstallScript() = ScriptOffering(offers);
        EXPECT_EQ(SummaryHasOffers(), offers.program || offers.firstDocument || offers.secondDocument || offers.log);
    }
    TheInstallScript() = saved;

    SummaryAnswers answers;
    SetSummaryAnswer(answers, kIdSummaryFirstDocument, true);
    SetSummaryAnswer(answers, kIdSummaryViewLog, true);
    EXPECT_FALSE(answers.runProgram);
    EXPECT_TRUE(answers.openFirstDocument);
    EXPECT_TRUE(answers.viewLog);
    EXPECT_FALSE(answers.openSecondDocument);
    SetSummaryAnswer(answers, kIdSummaryRunProgram, true);
    SetSummaryAnswer(answers, kIdSummarySecondDocument, true);
    SetSummaryAnswer(answers, kIdSummaryViewLog, false);
    EXPECT_TRUE(answers.runProgram);
    EXPECT_TRUE(answers.openSecondDocument);
    EXPECT_FALSE(answers.viewLog);
}

}  // namespace
