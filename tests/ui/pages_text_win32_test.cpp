// The greeting (page and box) and the licence and read-me pages: texts in
// every encoding read back as wide text, long texts, the view's colours.
#include <windows.h>

#include <string>

#include "archive/product_flags.h"
#include "tests/ui/pages_fixture_win32.h"
#include "tests/uidriver/uidriver.h"
#include "ui/page_ids.h"
#include "ui/ui_session.h"
#include "ui/wizard_pages.h"

namespace pages_test {
namespace {

class GreetingTest : public PagesTest {};
class TextPageTest : public PagesTest {};

String Bytes(const std::string& bytes) { return String(bytes.data(), int32_t(bytes.size())); }

TEST_F(GreetingTest, PageInStylesOneAndTwo) {
    struct Case {
        int style;
        int button;
        bool expected;
        const char* caption;
        const char* bannerLine;  // null: no banner
    };
    const Case cases[] = {
        {1, kIdOk, true, "65:en", nullptr},
        {1, kIdCancel, false, "65:en", nullptr},
        {2, kIdCancel, false, "65:en", "103:en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        SetAllStyles(c.style);
        bool answer = !c.expected;
        RunDriven([&] { return int(answer = ShowGreeting("Welcome, reader.")); },
                  [&](HWND page) {
                      ASSERT_NE(page, nullptr);
                      EXPECT_EQ(uidriver::ControlText(page, kIdHeading), "Welcome, reader.");
                      EXPECT_EQ(uidriver::ControlText(page, kIdOk), "48:en");
                      EXPECT_EQ(uidriver::ControlText(page, kIdCancel), "49:en");
                      EXPECT_EQ(Caption(page), c.caption);
                      if (c.bannerLine) {
                          EXPECT_EQ(uidriver::ControlText(page, kIdBannerLine1), "Banner title");
                          EXPECT_EQ(uidriver::ControlText(page, kIdBannerLine2), c.bannerLine);
                      }
                      uidriver::PressButton(page, c.button);
                  });
        EXPECT_EQ(answer, c.expected);
    }
}

TEST_F(GreetingTest, BoxInStyleZero) {
    SetAllStyles(0);
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(32512), IMAGE_ICON, 16, 16, LR_SHARED));
    TheUiSession().smallIcon = icon;
    TheInstallScript().SetProductFlag(kFlagSmallIcon, true);
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        bool answer = button != IDOK;
        RunDriven([&] { return int(answer = ShowGreeting("Welcome in a box.")); },
                  [&](HWND box) {
                      ASSERT_NE(box, nullptr);
                      uidriver::Box seen;
                      ASSERT_TRUE(uidriver::ReadBox(box, &seen));
                      EXPECT_EQ(seen.caption, "65:en");
                      EXPECT_EQ(seen.text, "Welcome in a box.");
                      EXPECT_EQ(uidriver::ControlText(box, IDCANCEL), "49:en");
                      EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(box, WM_GETICON, ICON_SMALL, 0)), icon);
                      UINT close = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
                      EXPECT_NE(close, UINT(-1));
                      EXPECT_EQ(close & (MF_GRAYED | MF_DISABLED), 0u);
                      if (button == IDCANCEL) Screenshot("greeting-style0-box");
                      uidriver::PressButton(box, button);
                  });
        EXPECT_EQ(answer, button == IDOK);
    }
}

TEST_F(TextPageTest, EveryEncodingReadsBackAsWideText) {
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring shown;
    };
    const Case cases[] = {
        {"utf8", "\xEF\xBB\xBF" "K\xC3\xA4se \xE2\x80\x93 \xD0\x96", L"K\u00E4se \u2013 \u0416"},
        {"utf16le", std::string("\xFF\xFE" "K\0\xE4\0s\0e\0 \0\x16\x04", 14), L"K\u00E4se \u0416"},
        {"utf16be-as-le", std::string("\xFE\xFF" "O\0K\0", 6), L"OK"},
        // English texts are in code page 1252: E4 is a-umlaut, 80 the euro sign.
        {"codepage", "K\xE4se \x80 5", L"K\u00E4se \u20AC 5"},
        {"lines", "one\ntwo\r\nthree", L"one\r\ntwo\r\nthree"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int result = RunDriven([&] { return ShowTextPage(true, Bytes(c.bytes)); },
                               [&](HWND page) {
                                   ASSERT_NE(page, nullptr);
                                   EXPECT_TRUE(WideControlText(page, kIdTextView) == c.shown);
                                   uidriver::PressButton(page, kIdOk);
                               });
        EXPECT_EQ(result, kPageAccepted);
    }
}

TEST_F(TextPageTest, LongTextWhiteViewAndButtons) {
    std::string text;
    std::wstring shown;
    for (int line = 0; text.size() < 100 * 1024; ++line) {
        std::string row = "Licence line " + std::to_string(line) + " of a long text.\r\n";
        text += row;
        shown += std::wstring(row.begin(), row.end());
    }
    struct Case {
        bool licence;
        int button;
        const char* heading;
        const char* ok;
        const char* cancel;
        const char* caption;
    };
    const Case cases[] = {
        {true, kIdCancel, "47:en", "45:en", "46:en", "44:en"},
        {false, kIdOk, "51:en", "48:en", "49:en", "50:en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.licence);
        int result = RunDriven([&] { return ShowTextPage(c.licence, Bytes(text)); },
                               [&](HWND page) {
                                   ASSERT_NE(page, nullptr);
                                   std::wstring got = WideControlText(page, kIdTextView);
                                   EXPECT_EQ(got.size(), shown.size());
                                   EXPECT_TRUE(got == shown);
                                   EXPECT_EQ(uidriver::ControlText(page, kIdHeading), c.heading);
                                   EXPECT_EQ(uidriver::ControlText(page, kIdOk), c.ok);
                                   EXPECT_EQ(uidriver::ControlText(page, kIdCancel), c.cancel);
                                   EXPECT_EQ(Caption(page), c.caption);
                                   // The read-only view asks its page for colours: black on white.
                                   HDC dc = CreateCompatibleDC(nullptr);
                                   LRESULT brush = SendMessageW(page, WM_CTLCOLORSTATIC, WPARAM(dc),
                                                                LPARAM(GetDlgItem(page, kIdTextView)));
                                   EXPECT_NE(brush, 0);
                                   EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
                                   EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
                                   DeleteDC(dc);
                                   uidriver::PressButton(page, c.button);
                               });
        EXPECT_EQ(result, c.button);
    }
}

}  // namespace
}  // namespace pages_test
