// The modeless progress page: texts of the installer and the uninstaller,
// placement by the placement code, the Cancel button's state and question,
// the progress bar and status line, the refused end of the session, and
// the session and message-box owner it registers while it exists.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <stdlib.h>

#include <string>
#include <thread>

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "tests/ui/page_session_win32.h"
#include "tests/uidriver/uidriver.h"
#include "ui/ui_session.h"
#include "ui/wizard_pages.h"

namespace {

class ProgressPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        pagetest::PreparePageSession();
        TheInstallScript().SetProductFlag(kFlagProgressPage, true);
        TheInstallScript().pageStyles[kStyleProgress] = 1;
    }
    void TearDown() override {
        CloseProgressPage();
        TheUiSession().uninstalling = false;
    }
    HWND Show() {
        ShowProgressPage();
        return static_cast<HWND>(TheUiSession().progressPage);
    }
    // Lets the page paint.
    void Pump() {
        for (int i = 0; i < 10; ++i) {
            SetProgress(int(SendDlgItemMessageA(Page(), 1007, PBM_GETPOS, 0, 0)));
            Sleep(20);
        }
    }
    HWND Page() const { return static_cast<HWND>(TheUiSession().progressPage); }
};

RECT WorkArea() {
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

TEST_F(ProgressPageTest, ShownOnlyWithItsFlag) {
    TheInstallScript().SetProductFlag(kFlagProgressPage, false);
    EXPECT_EQ(Show(), nullptr);
    SetProgress(10);
    SetStatus("nothing to show");
    CloseProgressPage();
}

TEST_F(ProgressPageTest, TextsAndUpdatesInEveryStyle) {
    struct Case {
        int style;
        bool uninstalling;
        const char* caption;
        const char* heading;
        const char* bannerLine2;
    };
    const Case cases[] = {
        {0, false, "54:en", "39:en", ""},     {1, false, "54:en", "39:en", ""},
        {2, false, "65:en", "39:en", "54:en"}, {0, true, "55:en", "71:en", ""},
        {1, true, "55:en", "71:en", ""},       {2, true, "55:en", "71:en", "55:en"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + (c.uninstalling ? " uninstalling" : ""));
        TheInstallScript().pageStyles[kStyleProgress] = c.style;
        TheInstallScript().pagePlacement = 27;
        TheUiSession().uninstalling = c.uninstalling;
        HWND page = Show();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(IsWindowVisible(page));
        EXPECT_EQ(pagetest::Text(page), c.caption);
        EXPECT_EQ(uidriver::ControlText(page, 1009), c.heading);
        EXPECT_EQ(uidriver::ControlText(page, 1003), "49:en");
        EXPECT_EQ(uidriver::ControlText(page, 1035), c.bannerLine2);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 1003)) != FALSE, !c.uninstalling);
        SetProgress(42);
        EXPECT_EQ(SendDlgItemMessageA(page, 1007, PBM_GETPOS, 0, 0), 42);
        SetStatus("C:\\Program Files\\Page Test\\file.dll");
        EXPECT_EQ(uidriver::ControlText(page, 1011), "C:\\Program Files\\Page Test\\file.dll");
        if (!c.uninstalling) {
            Pump();
            pagetest::Screenshot("progress-style" + std::to_string(c.style));
        }
        SetStatusText(36);
        EXPECT_EQ(uidriver::ControlText(page, 1011), "36:en");
        SetProgress(100);
        EXPECT_EQ(SendDlgItemMessageA(page, 1007, PBM_GETRANGE, FALSE, 0), 100);
        if (c.uninstalling && c.style == 2) {
            Pump();
            pagetest::Screenshot("progress-uninstall-style2");
        }
        CloseProgressPage();
        EXPECT_FALSE(IsWindow(page));
        EXPECT_EQ(TheUiSession().progressPage, nullptr);
    }
}

TEST_F(ProgressPageTest, PlacementCodeAlignsThePageInTheWorkArea) {
    struct Case {
        uint32_t code;
        int horizontal;  // -1 left, 0 centre, 1 right
        int vertical;    // -1 top, 0 centre, 1 bottom
    };
    const Case cases[] = {{9, -1, -1}, {27, 0, 0}, {18, 1, 1}, {10, 1, -1}, {17, -1, 1}, {11, 0, -1}};
    RECT area = WorkArea();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TheInstallScript().pagePlacement = c.code;
        HWND page = Show();
        ASSERT_NE(page, nullptr);
        RECT rect;
        GetWindowRect(page, &rect);
        int leftGap = rect.left - area.left, rightGap = area.right - rect.right;
        int topGap = rect.top - area.top, bottomGap = area.bottom - rect.bottom;
        if (c.horizontal < 0) EXPECT_EQ(leftGap, 0);
        if (c.horizontal > 0) EXPECT_EQ(rightGap, 0);
        if (c.horizontal == 0) EXPECT_LE(abs(leftGap - rightGap), 1);
        if (c.vertical < 0) EXPECT_EQ(topGap, 0);
        if (c.vertical > 0) EXPECT_EQ(bottomGap, 0);
        if (c.vertical == 0) EXPECT_LE(abs(topGap - bottomGap), 1);
        CloseProgressPage();
    }
}

TEST_F(ProgressPageTest, CancelDisabledByTheFlag) {
    TheInstallScript().SetProductFlag(kFlagProgressCancelDisabled, true);
    HWND page = Show();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, 1003)));
    // Escape and Close cannot cancel either: no question comes.
    PostMessageA(page, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(page, WM_CLOSE, 0, 0);
    SetProgress(3);
    EXPECT_EQ(pagetest::WaitForTopWindow(nullptr, page, 300), nullptr);
    EXPECT_TRUE(IsWindow(page));
}

TEST_F(ProgressPageTest, CancelAsksAndNoGoesOn) {
    HWND page = Show();
    ASSERT_NE(page, nullptr);
    struct {
        std::string caption, text, no;
        HWND owner = nullptr;
        bool seen = false;
    } box;
    volatile bool done = false;
    std::thread driver([&] {
        uidriver::PressButton(page, 1003);
        HWND question = pagetest::WaitForTopWindow("20:en", page, pagetest::kWaitMs);
        if (question) {
            uidriver::Box read;
            uidriver::ReadBox(question, &read);
            box.seen = true;
            box.caption = read.caption;
            box.text = read.text;
            box.no = uidriver::ControlText(question, IDNO);
            box.owner = GetWindow(question, GW_OWNER);
            uidriver::PressButton(question, IDNO);
            pagetest::WaitUntilGone(question, pagetest::kWaitMs);
        }
        done = true;
    });
    DWORD start = GetTickCount();
    while (!done && GetTickCount() - start < DWORD(2 * pagetest::kWaitMs)) {
        SetProgress(5);
        Sleep(20);
    }
    driver.join();
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.caption, "20:en");
    EXPECT_EQ(box.text, "28:en");
    EXPECT_EQ(box.no, "80:en");
    EXPECT_EQ(box.owner, page);
    EXPECT_TRUE(IsWindow(page));
    EXPECT_EQ(TheUiSession().progressPage, page);
}

TEST_F(ProgressPageTest, RefusesTheEndOfTheSessionWhileItExists) {
    HWND page = Show();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SendMessageA(page, WM_QUERYENDSESSION, 0, 0), FALSE);
}

// The page is owned by the background window and registered while it
// exists, also when it goes with its owner.
TEST_F(ProgressPageTest, RegisteredWhileItExists) {
    HWND background = CreateWindowExA(0, "STATIC", "background", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      nullptr, nullptr);
    TheUiSession().backgroundWindow = background;
    HWND page = Show();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(GetWindow(page, GW_OWNER), background);
    CloseProgressPage();
    EXPECT_EQ(TheUiSession().progressPage, nullptr);
    // A second page after the first one's close, and one that goes with
    // its owner, unregister as well.
    page = Show();
    ASSERT_NE(page, nullptr);
    DestroyWindow(background);
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(TheUiSession().progressPage, nullptr);
    TheUiSession().backgroundWindow = nullptr;
    SetProgress(7);
    SetStatus("after the owner went");
}

}  // namespace
