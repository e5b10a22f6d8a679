// The installation folder and Start-menu folder pages, shown modally on the
// test thread from the stub's templates and driven from a second thread:
// texts, space lines, what OK and Cancel return, the Start-menu name rule
// on OK, the pages that cannot be created, and the folder browser.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "core/nr_format.h"
#include "tests/ui/page_session_win32.h"
#include "tests/uidriver/uidriver.h"
#include "ui/wizard_pages.h"

using pagetest::PageDriver;

namespace {

const char kProposal[] = "C:\\Program Files\\Page Test";

// The size the run would need: 1 KB per character of the typed path, so
// that a test sees which path it was given.
int64_t SizeByLength(const String& folder) { return int64_t(folder.Length()) * 1024; }

std::string NeededLine(const std::string& path) {
    return std::string("92:en ") + FormatByteCount(int64_t(path.size()) * 1024).Text();
}

bool IsEnabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }

class FolderPageTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        pagetest::PreparePageSession();
        TheInstallScript().pageStyles[kStyleInstallFolder] = GetParam();
        TheInstallScript().pageStyles[kStyleStartMenuFolder] = GetParam();
    }
    // The page's caption: the title in the picture look, the banner
    // caption in the banner look.
    const char* Caption(const char* title) const { return GetParam() == 1 ? title : "65:en"; }
    std::string Shot(const char* page) const { return std::string(page) + "-style" + std::to_string(GetParam()); }
};

TEST_P(FolderPageTest, ShowsProposalAndSpaceLinesAndReturnsTypedTextOnOk) {
    struct Seen {
        std::string heading, ok, browse, cancel, edit, needed, freeLine;
        std::string typedNeeded, otherDriveFree, lowerNeeded, lowerFree;
        LRESULT limit = 0;
    } seen;
    const std::string typed = "C:\\Tools\\Typed";
    PageDriver driver(Caption("24:en"), [&](HWND page) {
        seen.heading = uidriver::ControlText(page, 1009);
        seen.ok = uidriver::ControlText(page, 1001);
        seen.cancel = uidriver::ControlText(page, 1003);
        seen.browse = uidriver::ControlText(page, 1013);
        seen.edit = uidriver::ControlText(page, 1015);
        seen.limit = SendDlgItemMessageA(page, 1015, EM_GETLIMITTEXT, 0, 0);
        seen.needed = uidriver::ControlText(page, 1036);
        seen.freeLine = uidriver::ControlText(page, 1037);
        pagetest::Screenshot(Shot("install-folder"));
        // A drive the system does not have: no free-space line.
        uidriver::TypeText(page, 1015, "Q:\\Nowhere");
        seen.otherDriveFree = uidriver::ControlText(page, 1037);
        uidriver::TypeText(page, 1015, "c:\\lower");
        seen.lowerNeeded = uidriver::ControlText(page, 1036);
        seen.lowerFree = uidriver::ControlText(page, 1037);
        uidriver::TypeText(page, 1015, typed);
        seen.typedNeeded = uidriver::ControlText(page, 1036);
        uidriver::PressButton(page, 1001);
    });
    String folder = kProposal;
    bool accepted = ShowInstallFolderPage(folder, SizeByLength);
    ASSERT_TRUE(driver.Finish());
    EXPECT_TRUE(accepted);
    EXPECT_STREQ(folder.Text(), typed.c_str());
    EXPECT_EQ(seen.heading, "11:en");
    EXPECT_EQ(seen.ok, "90:en");
    EXPECT_EQ(seen.cancel, "49:en");
    EXPECT_EQ(seen.browse, "52:en");
    EXPECT_EQ(seen.edit, kProposal);
    EXPECT_EQ(seen.limit, 259);
    EXPECT_EQ(seen.needed, NeededLine(kProposal));
    // Free space changes while other tests run: the form and the order of
    // magnitude are checked.
    const std::regex size("93:en ([0-9]+ bytes|[0-9]+\\.[0-9][0-9] (KB|MB|GB|TB))");
    EXPECT_TRUE(std::regex_match(seen.freeLine, size)) << seen.freeLine;
    ULARGE_INTEGER available, total, totalFree;
    ASSERT_TRUE(GetDiskFreeSpaceExA("C:\\", &available, &total, &totalFree));
    std::string unit = FormatByteCount(int64_t(totalFree.QuadPart)).Text();
    EXPECT_EQ(seen.freeLine.substr(seen.freeLine.rfind(' ')), unit.substr(unit.rfind(' ')));
    EXPECT_EQ(seen.otherDriveFree, "");
    EXPECT_EQ(seen.lowerNeeded, NeededLine("c:\\lower"));
    EXPECT_TRUE(std::regex_match(seen.lowerFree, size)) << seen.lowerFree;
    EXPECT_EQ(seen.typedNeeded, NeededLine(typed));
}

TEST_P(FolderPageTest, NextLabelWhenTheStartMenuPageFollows) {
    TheInstallScript().SetProductFlag(kFlagStartMenuFolderPage, true);
    std::string ok;
    PageDriver driver(Caption("24:en"), [&](HWND page) {
        ok = uidriver::ControlText(page, 1001);
        uidriver::PressButton(page, 1003);
    });
    String folder = kProposal;
    EXPECT_FALSE(ShowInstallFolderPage(folder, nullptr));
    ASSERT_TRUE(driver.Finish());
    EXPECT_EQ(ok, "48:en");
    EXPECT_STREQ(folder.Text(), kProposal);
}

// The page only takes the text; the run checks it afterwards.
TEST_P(FolderPageTest, BadTextIsTakenAsTypedAndCancelKeepsTheProposal) {
    const std::string bad = "C:\\a<b>|?*\"" + std::string(300, 'x');
    std::string needed, freeLine;
    PageDriver driver(Caption("24:en"), [&](HWND page) {
        uidriver::TypeText(page, 1015, bad);
        needed = uidriver::ControlText(page, 1036);
        uidriver::PressButton(page, 1001);
    });
    String folder = kProposal;
    EXPECT_TRUE(ShowInstallFolderPage(folder, SizeByLength));
    ASSERT_TRUE(driver.Finish());
    EXPECT_EQ(std::string(folder.Text()), bad);
    EXPECT_EQ(needed, NeededLine(bad));

    PageDriver canceller(Caption("24:en"), [&](HWND page) {
        uidriver::TypeText(page, 1015, "C:\\Other");
        uidriver::PressButton(page, 1003);
    });
    folder = kProposal;
    EXPECT_FALSE(ShowInstallFolderPage(folder, SizeByLength));
    ASSERT_TRUE(canceller.Finish());
    EXPECT_STREQ(folder.Text(), kProposal);
}

TEST_P(FolderPageTest, StartMenuOkFollowsTheNameRule) {
    struct Case {
        const char* name;
        bool enabled;
    };
    const Case cases[] = {
        {"Tools\\Backup", true}, {"\\Tools", false}, {"Tools\\\\Backup", false}, {"A:B", false},
        {"", true},              {"a/b", false},     {"x;y", false},             {"Tools\\", true},
    };
    std::string heading, browse, edit;
    bool enabledAtStart = false;
    LRESULT limit = 0;
    std::vector<bool> enabled;
    PageDriver driver(Caption("89:en"), [&](HWND page) {
        heading = uidriver::ControlText(page, 1009);
        browse = uidriver::ControlText(page, 1013);
        edit = uidriver::ControlText(page, 1015);
        limit = SendDlgItemMessageA(page, 1015, EM_GETLIMITTEXT, 0, 0);
        enabledAtStart = IsEnabled(page, 1001);
        pagetest::Screenshot(Shot("start-menu"));
        for (const Case& c : cases) {
            uidriver::TypeText(page, 1015, c.name);
            enabled.push_back(IsEnabled(page, 1001));
        }
        // Enter reaches OK while it is disabled: nothing happens.
        uidriver::TypeText(page, 1015, "A:B");
        PostMessageA(page, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
        Sleep(200);
        uidriver::TypeText(page, 1015, "Tools\\Backup");
        uidriver::PressButton(page, 1001);
    });
    String folder = "Page Test";
    EXPECT_TRUE(ShowStartMenuPage(folder));
    ASSERT_TRUE(driver.Finish());
    EXPECT_STREQ(folder.Text(), "Tools\\Backup");
    EXPECT_EQ(heading, "88:en");
    EXPECT_EQ(browse, "52:en");
    EXPECT_EQ(edit, "Page Test");
    EXPECT_EQ(limit, 259);
    EXPECT_TRUE(enabledAtStart);
    ASSERT_EQ(enabled.size(), sizeof cases / sizeof cases[0]);
    for (size_t i = 0; i < enabled.size(); ++i) EXPECT_EQ(enabled[i], cases[i].enabled) << cases[i].name;
}

TEST_P(FolderPageTest, StartMenuCancelKeepsTheName) {
    PageDriver driver(Caption("89:en"), [&](HWND page) {
        uidriver::TypeText(page, 1015, "Other");
        uidriver::PressButton(page, 1003);
    });
    String folder = "Page Test";
    EXPECT_FALSE(ShowStartMenuPage(folder));
    ASSERT_TRUE(driver.Finish());
    EXPECT_STREQ(folder.Text(), "Page Test");
}

INSTANTIATE_TEST_SUITE_P(Styles, FolderPageTest, ::testing::Values(1, 2));

TEST(FolderPagePlainStyle, CannotBeCreatedAndCountsAsAccepted) {
    pagetest::PreparePageSession();
    TheInstallScript().pageStyles[kStyleInstallFolder] = 0;
    TheInstallScript().pageStyles[kStyleStartMenuFolder] = 0;
    String folder = kProposal;
    EXPECT_TRUE(ShowInstallFolderPage(folder, SizeByLength));
    EXPECT_STREQ(folder.Text(), kProposal);
    String startMenu = "Page Test";
    EXPECT_TRUE(ShowStartMenuPage(startMenu));
    EXPECT_STREQ(startMenu.Text(), "Page Test");
}

}  // namespace
