// The summary page's check boxes and answers, and the must-uninstall page
// with the batch it leaves behind.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "archive/product_flags.h"
#include "tests/ui/pages_fixture_win32.h"
#include "tests/uidriver/uidriver.h"
#include "ui/page_ids.h"
#include "ui/wizard_pages.h"

namespace pages_test {
namespace {

class SummaryPageTest : public PagesTest {
protected:
    void OfferAll() {
        InstallScript& script = TheInstallScript();
        script.endTexts[kEndProgram] = "run.exe";
        script.endTexts[kEndFirstDocument] = "first.txt";
        script.endTexts[kEndSecondDocument] = "second.txt";
        script.SetProductFlag(kFlagSummaryOffersLog, true);
        script.installOptions |= 1u << 2;
    }
};

class MustUninstallTest : public PagesTest {};

bool Checked(HWND page, int id) { return SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool Visible(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)) != FALSE; }

RECT ClientRectOf(HWND page, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(page, id), &rect);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(SummaryPageTest, OffersInOrderAndOkRecordsTheStates) {
    OfferAll();
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        SetAllStyles(style);
        SummaryAnswers answers;
        RunDriven([&] { ShowSummaryPage(answers); return 0; }, [&](HWND page) {
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(uidriver::ControlText(page, kIdHeading), "42:en");
            EXPECT_EQ(uidriver::ControlText(page, kIdOk), "95:en");
            const int order[] = {kIdSummaryRunProgram, kIdSummaryFirstDocument, kIdSummarySecondDocument,
                                 kIdSummaryViewLog};
            const char* texts[] = {"84:en", "83:en", "87:en", "85:en"};
            const bool checked[] = {true, true, false, false};
            int left = style == 2 ? 20 : 102, top = style == 2 ? 78 : 52;
            RECT first = {left, top, left + 173, top + 9};
            MapDialogRect(page, &first);
            for (int i = 0; i < 4; ++i) {
                SCOPED_TRACE(order[i]);
                EXPECT_TRUE(Visible(page, order[i]));
                EXPECT_EQ(uidriver::ControlText(page, order[i]), texts[i]);
                EXPECT_EQ(Checked(page, order[i]), checked[i]);
                RECT place = ClientRectOf(page, order[i]);
                EXPECT_EQ(place.left, first.left);
                EXPECT_EQ(place.right, first.right);
                EXPECT_NEAR(place.bottom - place.top, first.bottom - first.top, 1);
                if (i == 0) {
                    EXPECT_EQ(place.top, first.top);
                    EXPECT_EQ(place.bottom, first.bottom);
                } else {
                    EXPECT_GT(place.top, ClientRectOf(page, order[i - 1]).bottom);
                }
            }
            Screenshot("summary-style" + std::to_string(style));
            // The user unticks the program and ticks the log.
            uidriver::PressButton(page, kIdSummaryRunProgram);
            uidriver::PressButton(page, kIdSummaryViewLog);
            for (int i = 0; i < 100 && !Checked(page, kIdSummaryViewLog); ++i) Sleep(20);
            uidriver::PressButton(page, kIdOk);
        });
        EXPECT_FALSE(answers.runProgram);
        EXPECT_TRUE(answers.openFirstDocument);
        EXPECT_FALSE(answers.openSecondDocument);
        EXPECT_TRUE(answers.viewLog);
    }
}

TEST_F(SummaryPageTest, BoxesNotOfferedAreHiddenAndClosingAnswersNo) {
    TheInstallScript().endTexts[kEndSecondDocument] = "second.txt";
    TheInstallScript().endTexts[kEndProgram] = "run.exe";
    EXPECT_TRUE(SummaryHasOffers());
    SummaryAnswers answers;
    answers.viewLog = true;
    RunDriven([&] { ShowSummaryPage(answers); return 0; }, [&](HWND page) {
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(Visible(page, kIdSummaryRunProgram));
        EXPECT_TRUE(Visible(page, kIdSummarySecondDocument));
        EXPECT_FALSE(Visible(page, kIdSummaryFirstDocument));
        EXPECT_FALSE(Visible(page, kIdSummaryViewLog));
        EXPECT_FALSE(Checked(page, kIdSummaryFirstDocument));
        // The second document closes up under the first box.
        RECT first = ClientRectOf(page, kIdSummaryRunProgram);
        RECT second = ClientRectOf(page, kIdSummarySecondDocument);
        RECT step = {0, 0, 0, 14};
        MapDialogRect(page, &step);
        EXPECT_NEAR(second.top - first.top, step.bottom, 1);
        uidriver::PressButton(page, kIdSummarySecondDocument);
        for (int i = 0; i < 100 && !Checked(page, kIdSummarySecondDocument); ++i) Sleep(20);
        PostMessageW(page, WM_CLOSE, 0, 0);
    });
    EXPECT_FALSE(answers.runProgram);
    EXPECT_FALSE(answers.openFirstDocument);
    EXPECT_FALSE(answers.openSecondDocument);
    EXPECT_FALSE(answers.viewLog);

    TheInstallScript().endTexts[kEndSecondDocument].Clear();
    TheInstallScript().endTexts[kEndProgram].Clear();
    EXPECT_FALSE(SummaryHasOffers());
}

// The batch goes to the temporary folder: the test gives the process a
// temporary folder of its own for the time of a case.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::string& folder) {
        for (int i = 0; i < 2; ++i) {
            DWORD n = GetEnvironmentVariableA(kNames[i], saved_[i], sizeof saved_[i]);
            had_[i] = n > 0 && n < sizeof saved_[i];
            SetEnvironmentVariableA(kNames[i], folder.c_str());
        }
    }
    ~TemporaryFolderOverride() {
        for (int i = 0; i < 2; ++i) SetEnvironmentVariableA(kNames[i], had_[i] ? saved_[i] : nullptr);
    }

private:
    static constexpr const char* kNames[2] = {"TMP", "TEMP"};
    char saved_[2][MAX_PATH] = {};
    bool had_[2] = {};
};

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST_F(MustUninstallTest, UninstallWritesAndStartsTheBatch) {
    uidriver::ScratchFolder scratch("ost must uninstall");
    TemporaryFolderOverride temp(scratch.Path());
    std::string batch = scratch.File("utrri.bat");
    // The "uninstall" keeps a copy of the running batch; the installer's
    // "own command line" leaves a mark.
    std::string uninstall = "copy \"" + batch + "\" \"" + scratch.File("seen.txt") + "\"";
    std::string own = "echo again>\"" + scratch.File("again.txt") + "\"";
    int result = RunDriven([&] { return ShowMustUninstall(uninstall.c_str(), own.c_str()); }, [](HWND page) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Caption(page), "21:en");
        EXPECT_EQ(uidriver::ControlText(page, kIdHeading), "9:en");
        EXPECT_EQ(uidriver::ControlText(page, kIdOk), "104:en");
        EXPECT_EQ(uidriver::ControlText(page, kIdCancel), "49:en");
        Screenshot("must-uninstall");
        uidriver::PressButton(page, kIdOk);
    });
    EXPECT_EQ(result, kPageAccepted);
    // The batch runs on its own: wait for its last line to delete it.
    DWORD start = GetTickCount();
    while ((Exists(batch) || !Exists(scratch.File("again.txt"))) && GetTickCount() - start < 20000) Sleep(50);
    EXPECT_FALSE(Exists(batch));
    EXPECT_TRUE(Exists(scratch.File("again.txt")));
    EXPECT_EQ(ReadWholeFile(scratch.File("seen.txt")), uninstall + "\r\n" + own + "\r\ndel \"" + batch + "\"\r\n");
}

TEST_F(MustUninstallTest, CancelAndClosingWriteNothing) {
    uidriver::ScratchFolder scratch("ost must uninstall");
    TemporaryFolderOverride temp(scratch.Path());
    for (bool close : {false, true}) {
        SCOPED_TRACE(close);
        int result = RunDriven([] { return ShowMustUninstall("echo never", "echo never"); }, [&](HWND page) {
            ASSERT_NE(page, nullptr);
            if (close) PostMessageW(page, WM_CLOSE, 0, 0);
            else uidriver::PressButton(page, kIdCancel);
        });
        EXPECT_EQ(result, kPageCancelled);
        EXPECT_FALSE(Exists(scratch.File("utrri.bat")));
    }
}

}  // namespace
}  // namespace pages_test
