// The installation log: the working file's life, the exact block layout of
// "Install.LOG" over two runs, and the end-of-run report decision.
#include <gtest/gtest.h>

#include "core/nr_file.h"
#include "engine/install_log.h"
#include "tests/engine/engine_io_fixture.h"

namespace {

// Fields not set here keep their LogBlockHeader defaults. OptionalLinesAreLeftOut relies on that:
// it expects neither an install type nor an overwritten version from a header on which nobody set
// them.
LogBlockHeader SampleHeader() {
    LogBlockHeader header;
    header.displayName = "Example App";
    header.dateText = "5-3-26 9:07:02pm";
    header.installFolder = "C:\\Program Files\\Example";
    header.productVersion = "2.1";
    header.systemName = "Windows 7 Service Pack 1";
    return header;
}

TEST(InstallLogFile, WorkingFileLivesUntilDiscarded) {
    InstallLog log;
    ASSERT_TRUE(log.Open());
    // The path is taken while the log is open, because the check after Discard still needs it to
    // look for the file.
    String path = log.WorkingPath();
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_TRUE(FileExists(path));
    // Action leaves its line unfinished, ending in three dots, and the outcome call that follows
    // completes it and adds the line end. The two therefore have to be called in pairs and in this
    // order.
    log.Action("Installing file", String("C:\\a.dll"));
    log.Ok();
    log.Action("Registering", String("C:\\b.dll"));
    log.Crashed();
    MemoryStream copy;
    ASSERT_TRUE(log.CopyBodyTo(copy));
    EXPECT_STREQ(copy.Buffer().Text(),
                 "Installing file \"C:\\a.dll\"...OK\r\nRegistering \"C:\\b.dll\"...CRASHED!\r\n");
    // Writing goes on at the end after a copy.
    log.WriteText("tail\r\n");
    MemoryStream second;
    ASSERT_TRUE(log.CopyBodyTo(second));
    // The tail must directly follow the last outcome. If reading the body for the first copy left
    // the write position elsewhere, the new text would land over older lines and this ending would
    // not match.
    EXPECT_TRUE(second.Buffer().EndsWith("CRASHED!\r\ntail\r\n"));
    log.Discard();
    EXPECT_FALSE(FileExists(path));
    EXPECT_FALSE(log.IsOpen());
    // A write after Discard reports false and does not reopen the file.
    EXPECT_FALSE(log.Write("x", 1));
    log.Discard();  // twice is harmless
}

TEST(InstallLogFile, FailedOutcomeCarriesCodeAndEmptyLine) {
    InstallLog log;
    ASSERT_TRUE(log.Open());
    log.Failed(2);
    MemoryStream copy;
    ASSERT_TRUE(log.CopyBodyTo(copy));
    const String& text = copy.Buffer();
    // Just the start and the end are compared; whatever text follows the colon is left open. The
    // double line end closes the message line and adds the empty line that separates it from the
    // next entry.
    EXPECT_TRUE(text.BeginsWith("FAILED code 2: ")) << text.Text();
    EXPECT_TRUE(text.EndsWith("\r\n\r\n")) << text.Text();
}

TEST(InstallLogBlock, TwoRunsGiveTheExactLayout) {
    EngineScratchFolder folder;
    String logPath = folder.File("Install.LOG");
    InstallLog body;
    ASSERT_TRUE(body.Open());
    body.WriteText("Installing file \"C:\\Program Files\\Example\\a.exe\"...OK\r\n");

    LogBlockHeader first = SampleHeader();
    first.showInstallType = true;
    // The log file does not exist yet, so this call also has to create it. The first block starts
    // without the asterisk separator.
    ASSERT_TRUE(AppendLogBlock(logPath, first, body, String(), String("Installation complete")));

    LogBlockHeader second = SampleHeader();
    second.showInstallType = true;
    second.reinstall = true;
    second.replacedVersion = "2.0";
    String failures("Failed to install: C:\\x.dll\r\nAccess is denied.\r\n\r\n");
    // The same body goes into both blocks, so appending must copy it and leave it intact. The
    // completion text is passed again, but with a non-empty failure list the expected block ends
    // in the failure summary and the completion text does not appear.
    ASSERT_TRUE(AppendLogBlock(logPath, second, body, failures, String("Installation complete")));

    const char* expected =
        "Installation log for: Example App\r\n"
        "Install date: 5-3-26 9:07:02pm\r\n"
        "Install type: New\r\n"
        "Install location: C:\\Program Files\\Example\r\n"
        "Installer version: 25.1\r\n"
        "Product version: 2.1\r\n"
        "Operating system: Windows 7 Service Pack 1\r\n"
        "\r\n"
        "Installing file \"C:\\Program Files\\Example\\a.exe\"...OK\r\n"
        "\r\n"
        "Installation complete\r\n"
        "\r\n\r\n**********************************************\r\n"
        "Installation log for: Example App\r\n"
        "Install date: 5-3-26 9:07:02pm\r\n"
        "Install type: Reinstall\r\n"
        "Install location: C:\\Program Files\\Example\r\n"
        "Installer version: 25.1\r\n"
        "Product version: 2.1\r\n"
        "Overwriting version: 2.0\r\n"
        "Operating system: Windows 7 Service Pack 1\r\n"
        "\r\n"
        "Installing file \"C:\\Program Files\\Example\\a.exe\"...OK\r\n"
        "\r\n"
        "*** FAILURE SUMMARY ***\r\n"
        "Failed to install: C:\\x.dll\r\nAccess is denied.\r\n\r\n";
    // The whole file is compared at once, which pins the order of the header lines, the empty
    // lines between the parts and the separator that the second block puts in front of itself.
    EXPECT_STREQ(FileText(logPath).Text(), expected);
}

TEST(InstallLogBlock, OptionalLinesAreLeftOut) {
    LogBlockHeader header = SampleHeader();
    header.productVersion.Clear();
    // With false as the second argument the header comes without the asterisk separator, as for
    // the first block in a new file.
    String text = FormatLogBlockHeader(header, false);
    EXPECT_FALSE(text.Contains("Install type:"));
    EXPECT_FALSE(text.Contains("Product version:"));
    EXPECT_FALSE(text.Contains("Overwriting version:"));
    EXPECT_FALSE(text.Contains("*****"));
    // The header brings its own closing empty line, so the body can follow it directly.
    EXPECT_TRUE(text.EndsWith("Operating system: Windows 7 Service Pack 1\r\n\r\n"));
}

TEST(InstallLogBlock, UnopenableLogFileWritesNothing) {
    EngineScratchFolder folder;
    InstallLog body;
    ASSERT_TRUE(body.Open());
    // The subfolder is not created beforehand, so the file cannot be opened, and appending must
    // not create the folder either.
    String missing = folder.File("no such folder\\Install.LOG");
    EXPECT_FALSE(AppendLogBlock(missing, SampleHeader(), body, String(), String("done")));
    EXPECT_FALSE(FileExists(missing));
    EXPECT_FALSE(AppendLogBlock(String(), SampleHeader(), body, String(), String("done")));
}

// Bits of the decision.
const int kAlwaysLog = 6;
const int kRestart = 14;
const int kNoReport = 22;
const int kOffersLog = 57;

// One row of the end-of-run decision: the state of the run, the flags set in the script and the
// report expected from them. The name appears in the trace when a row fails.
struct ReportCase {
    const char* name;
    bool showCompletion, silent, failures;
    // Slots a row leaves out are zero, and the loop below skips zeros, so flag number 0 cannot be
    // expressed here.
    int bits[3];  // set bits, 0 ends
    bool document;
    EndReport expected;
    // State of the offer-log flag after the decision, which may clear it. In "no log, no check
    // box" flag 57 goes in set but flag 6 is missing, so the flag must come out cleared; with both
    // set it stays.
    bool offersLogAfter;
};

// The rows also show which condition wins. Silent beats failures, flag 22 beats an offered
// document, and a pending restart turns the summary page for a document into the plain completion
// box. With failures, flag 57 alone is enough to ask about opening the log, without flag 6.
const ReportCase kReportCases[] = {
    {"crash handler", false, false, true, {kAlwaysLog}, false, kEndReportNone, false},
    {"silent with failures", true, true, true, {}, false, kEndReportNone, false},
    {"failures ask", true, false, true, {kOffersLog}, false, kEndReportAskOpenLog, true},
    {"no report bit", true, false, false, {kNoReport}, true, kEndReportNone, false},
    {"nothing to offer", true, false, false, {kAlwaysLog}, false, kEndReportCompletionBox, false},
    {"log offered", true, false, false, {kAlwaysLog, kOffersLog}, false, kEndReportSummaryPage, true},
    {"no log, no check box", true, false, false, {kOffersLog}, false, kEndReportCompletionBox, false},
    {"document offered", true, false, false, {}, true, kEndReportSummaryPage, false},
    {"restart pending", true, false, false, {kRestart}, true, kEndReportCompletionBox, false},
};

TEST(InstallLogReport, DecisionTable) {
    for (const ReportCase& c : kReportCases) {
        SCOPED_TRACE(c.name);
        // A scope per row keeps flags set or cleared in one case from reaching the next.
        ScriptScope scope;
        InstallScript& script = scope.Script();
        for (int bit : c.bits)
            if (bit) script.SetProductFlag(bit, true);
        if (c.document) script.endTexts[kEndSecondDocument] = "%InstallDir%\\readme.txt";
        EXPECT_EQ(ChooseEndReport(script, c.showCompletion, c.silent, c.failures), c.expected);
        // Checked after the choice, because ChooseEndReport itself may change this flag.
        EXPECT_EQ(script.ProductFlag(kOffersLog), c.offersLogAfter);
    }
}

TEST(InstallLogReport, BlockWrittenWithBitSixOrFailures) {
    ScriptScope scope;
    // With neither the flag nor a failure no block is wanted; either one alone is enough.
    EXPECT_FALSE(LogBlockWanted(scope.Script(), false));
    EXPECT_TRUE(LogBlockWanted(scope.Script(), true));
    scope.Script().SetProductFlag(kAlwaysLog, true);
    EXPECT_TRUE(LogBlockWanted(scope.Script(), false));
}

}  // namespace
