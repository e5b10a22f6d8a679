// Every page of this set in each of its styles comes up from the program's
// templates, with realistic English texts, and is saved as a screenshot
// for a look at clipping, overlaps and colours.
#include <windows.h>

#include <functional>
#include <string>

#include "archive/product_flags.h"
#include "tests/ui/pages_fixture_win32.h"
#include "tests/uidriver/uidriver.h"
#include "ui/page_ids.h"
#include "ui/ui_session.h"
#include "ui/wizard_pages.h"

namespace pages_test {
namespace {

class PageStylesTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        const struct {
            int id;
            const char* text;
        } texts[] = {
            {0, "Ostrivane Demo"},
            {1, "Welcome to the installation of Ostrivane Demo.\r\n\r\nIt is recommended that you close all "
                "other programs before you continue.\r\n\r\nClick Next to continue, or Cancel to leave the "
                "installation."},
            {9, "An earlier version of Ostrivane Demo must be uninstalled before this version can be installed."},
            {21, "Error"},
            {42, "Ostrivane Demo has been installed successfully."},
            {43, "Installation complete."},
            {44, "Licence Agreement"},
            {45, "I Agree"},
            {46, "I Decline"},
            {47, "Please read the following licence agreement. You must accept it to install Ostrivane Demo."},
            {48, "Next >"},
            {49, "Cancel"},
            {50, "Read Me"},
            {51, "Please read the following information before you continue."},
            {65, "Ostrivane Demo Setup"},
            {82, "Please choose the language of the installation:"},
            {83, "Open the documentation"},
            {84, "Start Ostrivane Demo"},
            {85, "View the installation log"},
            {87, "Open the second document"},
            {94, "Language"},
            {95, "Finish"},
            {103, "Welcome"},
            {104, "Uninstall"},
        };
        for (const auto& t : texts) SetText(t.id, 0, t.text);
        TheUiSession().bannerTitle = "Ostrivane Demo 1.0";
        InstallScript& script = TheInstallScript();
        script.endTexts[kEndProgram] = "run.exe";
        script.endTexts[kEndFirstDocument] = "first.txt";
        script.endTexts[kEndSecondDocument] = "second.txt";
        script.SetProductFlag(kFlagSummaryOffersLog, true);
    }
};

String LicenceText() {
    String text;
    for (int i = 1; i <= 40; ++i)
        text.AppendFormat("%d. The licensee may use the software on any number of machines.\r\n", i);
    return text;
}

TEST_F(PageStylesTest, EveryPageInEveryStyleComesUp) {
    struct Page {
        const char* name;
        std::function<int()> show;
    };
    SummaryAnswers answers;
    const Page pages[] = {
        {"language", [] { return ShowLanguagePage(); }},
        {"greeting", [] { return ShowGreeting(LanguageText(1)) ? kPageAccepted : kPageCancelled; }},
        {"licence", [] { return ShowTextPage(true, LicenceText()); }},
        {"readme", [] { return ShowTextPage(false, "Read this first.\r\nThen the rest."); }},
        {"summary",
         [&] {
             ShowSummaryPage(answers);
             return kPageAccepted;
         }},
    };
    for (const Page& page : pages) {
        for (int style : {0, 1, 2}) {
            SCOPED_TRACE(std::string(page.name) + " style " + std::to_string(style));
            SetAllStyles(style);
            TheInstallScript().currentLanguage = 0;
            bool shown = false;
            int result = RunDriven(page.show, [&](HWND window) {
                ASSERT_NE(window, nullptr);
                shown = true;
                Screenshot(std::string(page.name) + "-style" + std::to_string(style));
                PostMessageW(window, WM_CLOSE, 0, 0);
            });
            EXPECT_TRUE(shown);
            EXPECT_NE(result, kPageNotCreated);
        }
    }
    int result = RunDriven([] { return ShowMustUninstall("echo", "echo"); }, [](HWND window) {
        ASSERT_NE(window, nullptr);
        Screenshot("must-uninstall-texts");
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, kPageCancelled);
}

TEST_F(PageStylesTest, OneLineHeadingWrapsOnlyATextTooLongForIt) {
    const char* german = "Bitte w\xE4hlen Sie die Sprache, in der die Installation Sie durch alle Schritte f\xFChrt:";
    SetText(82, 1, german);
    auto centred = [](HWND page) {
        return (GetWindowLongW(GetDlgItem(page, kIdHeading), GWL_STYLE) & SS_CENTERIMAGE) != 0;
    };
    int result = RunDriven(ShowLanguagePage, [&](HWND page) {
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(centred(page));
        uidriver::SelectListEntry(page, kIdLanguageList, 1);
        WaitForControlText(page, kIdHeading, german);
        EXPECT_FALSE(centred(page));
        Screenshot("language-style1-long-heading");
        uidriver::SelectListEntry(page, kIdLanguageList, 0);
        WaitForControlText(page, kIdHeading, "Please choose the language of the installation:");
        EXPECT_TRUE(centred(page));
        uidriver::PressButton(page, kIdCancel);
    });
    EXPECT_EQ(result, kPageCancelled);
}

}  // namespace
}  // namespace pages_test
