// The language page in the installer's own resources: its list, the
// pre-selection, relabelling on every change, OK, Cancel and double click.
#include <windows.h>

#include "archive/product_flags.h"
#include "tests/ui/pages_fixture_win32.h"
#include "tests/uidriver/uidriver.h"
#include "ui/background_window.h"
#include "ui/page_ids.h"
#include "ui/wizard_pages.h"

namespace pages_test {
namespace {

class LanguagePageTest : public PagesTest {};

std::string ListEntry(HWND page, int index) {
    char text[256] = {};
    SendDlgItemMessageA(page, kIdLanguageList, LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
    return text;
}

int Selection(HWND page) { return int(SendDlgItemMessageA(page, kIdLanguageList, LB_GETCURSEL, 0, 0)); }

TEST_F(LanguagePageTest, SwitchingRelabelsThePageAndTheBackgroundTitle) {
    struct Case {
        int style;
        bool keepTitle;  // ProductFlags bit 42
        const char* caption;
        int titleControl;  // where the page title goes (0: the caption)
    };
    const Case cases[] = {
        {1, false, "94:de", 0},
        {2, false, "65:de", kIdBannerLine2},
        {1, true, "94:de", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        SetAllStyles(c.style);
        TheInstallScript().SetProductFlag(kFlagKeepTitleOnLanguageChange, c.keepTitle);
        TheInstallScript().currentLanguage = 0;
        TheBackgroundSettings().defaultTitle = "untouched";
        int result = RunDriven(ShowLanguagePage, [&](HWND page) {
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(SendDlgItemMessageA(page, kIdLanguageList, LB_GETCOUNT, 0, 0), 2);
            EXPECT_EQ(ListEntry(page, 0), "English");
            EXPECT_EQ(ListEntry(page, 1), "Deutsch");
            EXPECT_EQ(uidriver::ControlText(page, kIdHeading), "82:en");
            EXPECT_TRUE(uidriver::SelectListEntry(page, kIdLanguageList, 1));
            EXPECT_EQ(WaitForControlText(page, kIdHeading, "82:de"), "82:de");
            EXPECT_EQ(uidriver::ControlText(page, kIdOk), "48:de");
            EXPECT_EQ(uidriver::ControlText(page, kIdCancel), "49:de");
            EXPECT_EQ(Caption(page), c.caption);
            if (c.titleControl) {
                EXPECT_EQ(uidriver::ControlText(page, c.titleControl), "94:de");
            }
            Screenshot("language-style" + std::to_string(c.style) + (c.keepTitle ? "-keep" : "") + "-de");
            uidriver::PressButton(page, kIdOk);
        });
        EXPECT_EQ(result, kPageAccepted);
        EXPECT_EQ(TheInstallScript().currentLanguage, 1);
        EXPECT_STREQ(TheBackgroundSettings().defaultTitle.Text(), c.keepTitle ? "untouched" : "0:de");
    }
}

TEST_F(LanguagePageTest, CancelAndDoubleClick) {
    int result = RunDriven(ShowLanguagePage, [](HWND page) {
        ASSERT_NE(page, nullptr);
        uidriver::PressButton(page, kIdCancel);
    });
    EXPECT_EQ(result, kPageCancelled);

    result = RunDriven(ShowLanguagePage, [](HWND page) {
        ASSERT_NE(page, nullptr);
        // A double click on an entry: the list selects it, then tells the page.
        HWND list = GetDlgItem(page, kIdLanguageList);
        SendMessageA(list, LB_SETCURSEL, 1, 0);
        PostMessageA(page, WM_COMMAND, MAKEWPARAM(kIdLanguageList, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
    });
    EXPECT_EQ(result, kPageAccepted);
    EXPECT_EQ(TheInstallScript().currentLanguage, 1);

    // Closing the window is Cancel.
    result = RunDriven(ShowLanguagePage, [](HWND page) {
        ASSERT_NE(page, nullptr);
        PostMessageW(page, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, kPageCancelled);
}

TEST_F(LanguagePageTest, PreselectsTheUsersLanguageElseEnglish) {
    wchar_t native[128] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNATIVELANGNAME, native, 128);
    if (wcsncmp(native, L"Deutsch", 7) == 0 || wcsncmp(native, L"English", 7) != 0)
        GTEST_SKIP() << "this test expects an English user locale";
    // English stands second, so the first entry is not simply taken; the
    // page's texts start in the pre-selected language (the second column of
    // the texts, "<id>:de").
    InstallScript& script = TheInstallScript();
    script.languages[0] = "Deutsch";
    script.languages[1] = "English (United States)";
    script.currentLanguage = 0;
    int result = RunDriven(ShowLanguagePage, [](HWND page) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Selection(page), 1);
        EXPECT_EQ(uidriver::ControlText(page, kIdHeading), "82:de");
        uidriver::PressButton(page, kIdOk);
    });
    EXPECT_EQ(result, kPageAccepted);
    EXPECT_EQ(script.currentLanguage, 1);
}

}  // namespace
}  // namespace pages_test
