// The folder browser opened from the folder pages: its title, no
// context-help button, the typed path as starting selection, the chosen
// folder written back (relative to the Programs folder on the Start-menu
// page), and the page alive after the browser is cancelled.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "archive/install_script.h"
#include "tests/ui/page_session_win32.h"
#include "tests/uidriver/uidriver.h"
#include "ui/wizard_pages.h"

using pagetest::PageDriver;

namespace {

struct BrowserSeen {
    bool opened = false;
    LONG style = 0;
    LONG exStyle = 0;
    bool pageAliveAfterCancel = false;
    std::string editAfterCancel;
    std::string editAfterOk;
};

// Opens the browser from `page`, looks at it, cancels it; opens it again
// and accepts the starting selection.
void BrowseTwice(HWND page, const char* browserTitle, const char* shot, BrowserSeen& seen) {
    uidriver::PressButton(page, 1013);
    HWND browser = pagetest::WaitForTopWindow(browserTitle, page, pagetest::kWaitMs);
    if (!browser) return;
    seen.opened = true;
    seen.style = GetWindowLongA(browser, GWL_STYLE);
    seen.exStyle = GetWindowLongA(browser, GWL_EXSTYLE);
    PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
    pagetest::WaitUntilGone(browser, pagetest::kWaitMs);
    Sleep(200);
    seen.pageAliveAfterCancel = IsWindow(page) && IsWindowVisible(page) && IsWindowEnabled(page);
    seen.editAfterCancel = uidriver::ControlText(page, 1015);

    uidriver::PressButton(page, 1013);
    browser = pagetest::WaitForTopWindow(browserTitle, page, pagetest::kWaitMs);
    if (!browser) return;
    // The browser took its selection from the edit; what it answers must
    // replace whatever the edit holds now.
    pagetest::Screenshot(shot);
    uidriver::TypeText(page, 1015, "changed meanwhile");
    PostMessageA(browser, WM_COMMAND, IDOK, 0);
    pagetest::WaitUntilGone(browser, pagetest::kWaitMs);
    Sleep(200);
    seen.editAfterOk = uidriver::ControlText(page, 1015);
}

// A folder made for the test and removed afterwards.
class TestFolder {
public:
    explicit TestFolder(const std::string& path) : path_(path) { CreateDirectoryA(path_.c_str(), nullptr); }
    ~TestFolder() { RemoveDirectoryA(path_.c_str()); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::string FolderPath(int csidl) {
    char path[MAX_PATH] = {};
    return SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE) ? path : "";
}

// The browser's new dialog style needs COM on the thread (start-up
// initialises it in the installer).
class FolderBrowser : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(FolderBrowser, InstallFolderBrowseStartsAtTheTypedPathAndWritesTheChoiceBack) {
    pagetest::PreparePageSession();
    TheInstallScript().pageStyles[kStyleInstallFolder] = 1;
    TestFolder target("C:\\ost browse target");
    BrowserSeen seen;
    PageDriver driver("24:en", [&](HWND page) {
        uidriver::TypeText(page, 1015, target.Path());
        BrowseTwice(page, "11:en", "browser-install-folder", seen);
        uidriver::PressButton(page, 1003);
    });
    String folder = "C:\\Proposal";
    EXPECT_FALSE(ShowInstallFolderPage(folder, nullptr));
    ASSERT_TRUE(driver.Finish());
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.style & DS_CONTEXTHELP, 0);
    EXPECT_EQ(seen.exStyle & WS_EX_CONTEXTHELP, 0);
    EXPECT_TRUE(seen.pageAliveAfterCancel);
    EXPECT_EQ(seen.editAfterCancel, target.Path());
    EXPECT_EQ(seen.editAfterOk, target.Path());
}

TEST_F(FolderBrowser, StartMenuBrowseWorksRelativeToThePrograms) {
    struct Case {
        int shortcutMode;
        int programs;
    };
    for (const Case& c : {Case{0, CSIDL_PROGRAMS}, Case{1, CSIDL_COMMON_PROGRAMS}}) {
        SCOPED_TRACE(c.shortcutMode);
        pagetest::PreparePageSession();
        TheInstallScript().pageStyles[kStyleStartMenuFolder] = 2;
        TheInstallScript().shortcutMode = uint8_t(c.shortcutMode);
        std::string programs = FolderPath(c.programs);
        ASSERT_FALSE(programs.empty());
        TestFolder target(programs + "\\Ost Browse Group");
        BrowserSeen seen;
        PageDriver driver("65:en", [&](HWND page) {
            uidriver::TypeText(page, 1015, "Ost Browse Group");
            BrowseTwice(page, "88:en", c.shortcutMode ? "browser-start-menu-common" : "browser-start-menu", seen);
            uidriver::PressButton(page, 1001);
        });
        String folder = "Page Test";
        EXPECT_TRUE(ShowStartMenuPage(folder));
        ASSERT_TRUE(driver.Finish());
        ASSERT_TRUE(seen.opened);
        EXPECT_EQ(seen.style & DS_CONTEXTHELP, 0);
        EXPECT_EQ(seen.exStyle & WS_EX_CONTEXTHELP, 0);
        EXPECT_TRUE(seen.pageAliveAfterCancel);
        EXPECT_EQ(seen.editAfterOk, "Ost Browse Group");
        EXPECT_STREQ(folder.Text(), "Ost Browse Group");
    }
}

}  // namespace
