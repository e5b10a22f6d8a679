// Batches run for real under the command interpreter: a hidden batch's
// output lands in the log (with PAUSE lines dropped, or it would wait for
// a key forever), silent batches print nothing into it, and the temporary
// files are gone afterwards.
#include <gtest/gtest.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "engine/batch_files.h"
#include "engine/install_log.h"
#include "tests/engine/engine_io_fixture.h"

namespace {

String LogBody() {
    MemoryStream copy;
    EXPECT_TRUE(TheInstallLog().CopyBodyTo(copy));
    return copy.Buffer();
}

struct LogScope {
    LogScope() { EXPECT_TRUE(TheInstallLog().Open()); }
    ~LogScope() { TheInstallLog().Discard(); }
};

TEST(BatchRun, HiddenBatchOutputGoesToTheLog) {
    ScriptScope scope;
    LogScope log;
    EngineScratchFolder folder;
    String commands("echo first %InstallDrive%\n@PAUSE\r\ncd\r\necho last   \r\n");
    ASSERT_TRUE(RunBatch(folder.Path(), true, commands, "Pre-Installation Batch"));
    String expected;
    expected.Format("\r\nRunning Pre-Installation Batch...\r\nfirst %c:\r\n%s\r\nlast\r\n",
                    folder.Path().CharAt(0) & ~0x20, folder.Path().Text());
    EXPECT_STREQ(LogBody().Text(), expected.Text());
    EXPECT_FALSE(FileExists(folder.File("SETUPBAT.BAT")));
    EXPECT_FALSE(FileExists(folder.File("cs_batch.log")));
}

TEST(BatchRun, FolderWithSpaces) {
    ScriptScope scope;
    LogScope log;
    EngineScratchFolder scratch;
    String folder = scratch.File("My Product Folder");
    ASSERT_TRUE(MakeDirectory(folder));
    ASSERT_TRUE(RunBatch(folder, true, String("echo spaced"), "Post-Installation Batch"));
    EXPECT_STREQ(LogBody().Text(), "\r\nRunning Post-Installation Batch...\r\nspaced\r\n");
}

TEST(BatchRun, NothingPrintedAddsNothing) {
    ScriptScope scope;
    LogScope log;
    EngineScratchFolder folder;
    ASSERT_TRUE(RunBatch(folder.Path(), true, String("echo made> made.txt\r\n"), "Upgrade Batch"));
    EXPECT_TRUE(FileExists(folder.File("made.txt")));  // ran in the folder
    EXPECT_STREQ(LogBody().Text(), "");
}

TEST(BatchRun, UninstallBatchesNeverCapture) {
    ScriptScope scope;
    scope.Script().SetProductFlag(26, true);  // hidden
    LogScope log;
    EngineScratchFolder folder;
    ASSERT_TRUE(RunBatchOfKind(kBatchUninstall1, folder.Path(), String("echo quiet> out.txt\r\necho x")));
    EXPECT_TRUE(FileExists(folder.File("out.txt")));
    EXPECT_STREQ(LogBody().Text(), "");
}

TEST(BatchRun, EmptyTextStartsNothing) {
    ScriptScope scope;
    EngineScratchFolder folder;
    EXPECT_TRUE(RunBatch(folder.Path(), true, String(" \r\n\t"), "Pre-Installation Batch"));
    EXPECT_FALSE(FileExists(folder.File("SETUPBAT.BAT")));
}

TEST(BatchRun, UnwritableBatchFailsQuietlyWhenSilent) {
    ScriptScope scope;
    scope.Script().automatic = true;
    EngineScratchFolder folder;
    EXPECT_FALSE(RunBatch(folder.File("missing\\deeper"), true, String("echo x"), "Upgrade Batch"));
}

}  // namespace
