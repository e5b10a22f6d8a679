// The text of "SETUPBAT.BAT": the SET lines in order, PAUSE lines dropped
// for hidden or silent runs, CR LF everywhere; the command-line additions,
// the kinds' table and where the SET values come from.
#include <gtest/gtest.h>

#include "engine/batch_files.h"
#include "engine/engine_io_texts.h"
#include "engine/path_variables.h"

namespace {

Vector<String> NumberedValues() {
    Vector<String> values;
    for (int i = 0; i < kBatchSetCount; i++) values.Add(String::FromInt(i));
    return values;
}

TEST(BatchText, WholeLayout) {
    String text = BuildBatchText(String("d:\\Apps\\Example"), NumberedValues(),
                                 String("echo one\ncopy a b\r\n@Pause"), false);
    const char* expected =
        "@echo off\r\n"
        "SET InstallDir=d:\\Apps\\Example\r\n"
        "SET InstallDrive=D:\r\n"
        "SET Bits=0\r\nSET UninstallDir=1\r\nSET SharedDir=2\r\nSET InstallerFilepath=3\r\n"
        "SET InstallerDir=4\r\nSET InstallerFilename=5\r\nSET InstallerDrive=6\r\n"
        "SET SystemDir=7\r\nSET DeviceDir=8\r\nSET MediaDir=9\r\nSET FavoritesDir=10\r\n"
        "SET FavoritesAllDir=11\r\nSET FontDir=12\r\nSET DesktopDir=13\r\nSET DesktopAllDir=14\r\n"
        "SET DocumentDir=15\r\nSET DocumentAllDir=16\r\nSET ProductName=17\r\n"
        "SET ProgramsDir=18\r\nSET StartMenuDir=19\r\nSET StartMenuAllDir=20\r\n"
        "SET SMProgramsDir=21\r\nSET SMProgramsAllDir=22\r\nSET StartupDir=23\r\n"
        "SET StartupAllDir=24\r\nSET BootDrive=25\r\nSET CommonDir=26\r\nSET Inetpub=27\r\n"
        "SET AppDataDir=28\r\nSET AppDataAllDir=29\r\nSET Version=30\r\n"
        "echo one\r\ncopy a b\r\n@Pause\r\n";
    EXPECT_STREQ(text.Text(), expected);
}

TEST(BatchText, FolderLinesOnlyWithAFolder) {
    String noFolder = BuildBatchText(String(), NumberedValues(), String("x"), false);
    EXPECT_TRUE(noFolder.BeginsWith("@echo off\r\nSET Bits=0\r\n")) << noFolder.Text();
    String network = BuildBatchText(String("\\\\server\\share"), NumberedValues(), String("x"), false);
    EXPECT_TRUE(network.Contains("SET InstallDir=\\\\server\\share\r\nSET InstallDrive=\r\n"));
}

TEST(BatchText, PauseLinesDroppedWhenAsked) {
    const char* commands =
        "echo a\r\n@pause\r\n  PAUSE \t\r\n@ Pause\npause now\r\necho pause\r\n@@pause\rpause";
    String text = BuildBatchText(String("C:\\P"), NumberedValues(), String(commands), true);
    int32_t body = text.Find("SET Version=30\r\n");
    ASSERT_GE(body, 0);
    String tail = text.Substring(body + 16);
    EXPECT_STREQ(tail.Text(), "echo a\r\npause now\r\necho pause\r\n@@pause\r\n");
    String kept = BuildBatchText(String("C:\\P"), NumberedValues(), String("@pause"), false);
    EXPECT_TRUE(kept.EndsWith("SET Version=30\r\n@pause\r\n"));
}

TEST(BatchText, LineEnds) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\nb", "a\r\nb\r\n"},      {"a\rb\r\n", "a\r\nb\r\n"}, {"a\n\rb", "a\r\n\r\nb\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n"}, {"", "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_STREQ(BatchLineEnds(String(c.in)).Text(), c.out);
    }
}

TEST(BatchText, AdditionsAndEmptiness) {
    EXPECT_STREQ(AppendBatchAddition(String("a"), String("b")).Text(), "a\r\nb");
    EXPECT_STREQ(AppendBatchAddition(String("a\n"), String("b")).Text(), "a\nb");
    EXPECT_STREQ(AppendBatchAddition(String(), String("b")).Text(), "\r\nb");
    EXPECT_STREQ(AppendBatchAddition(String("a"), String()).Text(), "a");
    // A script without text plus an empty addition stays empty; line ends
    // alone count as empty.
    EXPECT_TRUE(IsEmptyBatchText(AppendBatchAddition(String(), String())));
    EXPECT_TRUE(IsEmptyBatchText(String(" \t\r\n\r\n")));
    EXPECT_FALSE(IsEmptyBatchText(String("\r\n:")));
}

TEST(BatchText, InterpreterCommandLine) {
    String cmd("C:\\WINDOWS\\system32\\cmd.exe");
    EXPECT_STREQ(BatchCommandLine(cmd, String("C:\\PROGRA~1\\SETUPBAT.BAT"), String()).Text(),
                 "\"C:\\WINDOWS\\system32\\cmd.exe\" /e:10000 /c C:\\PROGRA~1\\SETUPBAT.BAT");
    EXPECT_STREQ(BatchCommandLine(cmd, String("C:\\P\\SETUPBAT.BAT"), String("C:\\P\\cs_batch.log")).Text(),
                 "\"C:\\WINDOWS\\system32\\cmd.exe\" /e:10000 /c C:\\P\\SETUPBAT.BAT > C:\\P\\cs_batch.log");
    // No short form on the volume: the paths keep their spaces.
    EXPECT_STREQ(BatchCommandLine(cmd, String("C:\\My App\\SETUPBAT.BAT"), String("C:\\My App\\cs_batch.log")).Text(),
                 "\"C:\\WINDOWS\\system32\\cmd.exe\" /e:10000 /c \"\"C:\\My App\\SETUPBAT.BAT\" > \"C:\\My App\\cs_batch.log\"\"");
    EXPECT_STREQ(BatchCommandLine(cmd, String("C:\\My App\\SETUPBAT.BAT"), String()).Text(),
                 "\"C:\\WINDOWS\\system32\\cmd.exe\" /e:10000 /c \"\"C:\\My App\\SETUPBAT.BAT\"\"");
}

TEST(BatchKinds, TableAndFolders) {
    EXPECT_STREQ(BatchKindOf(kBatchPreInstallation).logName, "Pre-Installation Batch");
    EXPECT_STREQ(BatchKindOf(kBatchUpgrade).logName, "Upgrade Batch");
    EXPECT_STREQ(BatchKindOf(kBatchReinstall).logName, "Reinstall Batch");
    EXPECT_STREQ(BatchKindOf(kBatchPostInstallation).logName, "Post-Installation Batch");
    EXPECT_EQ(BatchKindOf(kBatchInstallationExit).logName, nullptr);
    EXPECT_EQ(BatchKindOf(kBatchUninstall1).logName, nullptr);
    EXPECT_EQ(BatchKindOf(kBatchUninstall2).logName, nullptr);
    const int hidden[kScriptBatches] = {23, 24, 25, 26, 27, 60, 61};
    for (int k = 0; k < kScriptBatches; k++) EXPECT_EQ(BatchKindOf(ScriptBatch(k)).hiddenBit, hidden[k]);
    EXPECT_TRUE(BatchKindOf(kBatchUninstall2).inDriveRoot);
    EXPECT_STREQ(BatchDriveRoot(String("e:\\Apps\\X")).Text(), "E:\\");
    EXPECT_STREQ(BatchDriveRoot(String("\\\\srv\\x")).Text(), "");

    InstallScript script;
    script.batches[kBatchPostInstallation] = "echo post";
    script.batches[kBatchUpgrade] = "echo up";
    String additions[3] = {String("one"), String("two"), String("three")};
    EXPECT_STREQ(ScriptBatchText(script, kBatchPostInstallation, additions).Text(), "echo post\r\ntwo");
    EXPECT_STREQ(ScriptBatchText(script, kBatchInstallationExit, additions).Text(), "\r\nthree");
    EXPECT_STREQ(ScriptBatchText(script, kBatchUpgrade, additions).Text(), "echo up");
}

void KnownRunValues(PathRunValues& values) {
    values.installFolder = "D:\\App";
    values.uninstallFolder = "D:\\App\\uninst";
    values.productName = "Example App";
    values.productVersion = "2.5";
}

TEST(BatchValues, FromThePathVariables) {
    PathRunValuesFunction previous = SetPathRunValuesFunction(KnownRunValues);
    Vector<String> values = BatchSetValues();
    SetPathRunValuesFunction(previous);
    ASSERT_EQ(values.Count(), kBatchSetCount);
    EXPECT_TRUE(values[0] == "32" || values[0] == "64");
    EXPECT_STREQ(values[1].Text(), "D:\\App\\uninst");
    EXPECT_STREQ(values[17].Text(), "Example App");
    EXPECT_STREQ(values[30].Text(), "2.5");
    EXPECT_STREQ(values[3].Text(), PathVariableValue("%InstallerFilepath%").Text());
    // The batch's InstallerDrive has the colon that the path variable lacks.
    String drive = PathVariableValue("%InstallerDrive%");
    EXPECT_STREQ(values[6].Text(), drive.IsEmpty() ? "" : (drive + ":").Text());
}

}  // namespace
