// Writing "Uninstall.DAT": the exact bytes of a file with every section, the
// sections left out when empty, the quoting of close-window rule fields, and
// the save into the record's folder.
#include <gtest/gtest.h>

#include "core/nr_file.h"
#include "core/nr_path.h"
#include "tests/uninstall/uninstall_fixture.h"
#include "uninstall/uninstall_data.h"

using namespace uninstall_test;

namespace {

const char kStringsPart[] =
    "\r\n\r\n[Strings]\r\n"
    "~10\r\ntext 10\r\n~15\r\ntext 15\r\n~20\r\ntext 20\r\n~30\r\ntext 30\r\n"
    "~34\r\ntext 34\r\n~35\r\ntext 35\r\n~39\r\ntext 39\r\n~49\r\ntext 49\r\n"
    "~53\r\ntext 53\r\n~55\r\nRemove Example\r\nsecond line\r\n~56\r\ntext 56\r\n"
    "~57\r\ntext 57\r\n~58\r\ntext 58\r\n~59\r\ntext 59\r\n~65\r\ntext 65\r\n"
    "~67\r\ntext 67\r\n~68\r\ntext 68\r\n~69\r\ntext 69\r\n~70\r\ntext 70\r\n"
    "~71\r\ntext 71\r\n~74\r\ntext 74\r\n~79\r\ntext 79\r\n~80\r\ntext 80\r\n"
    "~99\r\ntext 99\r\n~100\r\ntext 100\r\n~101\r\ntext 101\r\n";

TEST(UninstallDataWriter, ExactBytesWithEverySection)
{
    InstallScript script = ScriptWithTexts();
    std::string expected = std::string(
        "C:\\Program Files\\Example\\app.exe\r\n"
        "~C:\\Program Files\\Example\\data\r\n"
        "!Example.Document\r\n") +
        kStringsPart +
        "~999\r\nExample 2.0\r\n"
        "\r\n\r\n[AutoClose]\r\n"
        "ExampleMain,,Example,0\r\n"
        ",\"*Viewer, \"\"beta\"\"\",\" Example Viewer\",2\r\n"
        "\r\n\r\n[Associations]\r\n"
        ".exm~!~Example.Document~!~open\r\n"
        "\r\n\r\n[Firewall]\r\n"
        "%AppDir%\\app.exe;Example;0;0\r\n"
        "\r\n\r\n[INF]\r\n"
        "C:\\WINDOWS\\inf\\oem3.inf\r\n"
        "\r\n\r\n[Registry]\r\n"
        "\\HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls\\example\r\n";
    EXPECT_EQ(Std(BuildUninstallData(FullRecord(), script)), expected);
}

TEST(UninstallDataWriter, EmptyRecordHasStringsOnly)
{
    // The uninstaller's rewrite after a clean run of everything: no files,
    // and texts missing from the script are written empty.
    InstallScript script;
    std::string text = Std(BuildUninstallData(UninstallRecord(), script));
    std::string expected = "\r\n\r\n[Strings]\r\n";
    for (int i = 0; i < kUninstallTextIdCount; ++i)
        expected += "~" + std::to_string(kUninstallTextIds[i]) + "\r\n\r\n";
    expected += "~999\r\n\r\n";
    EXPECT_EQ(text, expected);
}

TEST(UninstallDataWriter, AutoCloseFieldQuoting)
{
    struct Case {
        const char* field;
        const char* written;
    } const cases[] = {
        {"", ""},
        {"Plain Title", "Plain Title"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"tab\there", "\"tab\there\""},
        {"semi;colon", "\"semi;colon\""},
        {"pipe|d", "\"pipe|d\""},
        {"line\r\nbreak", "\"line\r\nbreak\""},
        {" leading", "\" leading\""},
        {"trailing ", "\"trailing \""},
        {"'quoted'", "\"'quoted'\""},
        {"inner ' quote", "inner ' quote"},
        {"inner  spaces", "inner  spaces"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Std(QuoteAutoCloseField(String(c.field))), c.written) << c.field;
}

TEST(UninstallDataWriter, SavesIntoTheRecordsFolder)
{
    ScratchFolder folder;
    InstallScript script = ScriptWithTexts();
    UninstallRecord record = FullRecord();
    record.SetFolder(folder.Path());
    String path = JoinPath(folder.Path(), String("Uninstall.DAT"));
    EXPECT_EQ(Std(UninstallDataPath(folder.Path())), Std(path));
    ASSERT_EQ(SaveFile(path, String("an older, longer file that must be replaced entirely")), kFileOk);
    ASSERT_TRUE(SaveUninstallRecord(record, script));
    String saved;
    ASSERT_EQ(LoadFile(path, saved), kFileOk);
    EXPECT_EQ(Std(saved), Std(BuildUninstallData(record, script)));
}

TEST(UninstallDataWriter, SaveFailsWithoutAUsableFolder)
{
    ScratchFolder folder;
    InstallScript script = ScriptWithTexts();
    UninstallRecord record;
    EXPECT_FALSE(SaveUninstallRecord(record, script));
    EXPECT_NE(FileLastError(), 0u);
    record.SetFolder(JoinPath(folder.Path(), String("missing")));
    SetFileLastError(0);
    EXPECT_FALSE(SaveUninstallRecord(record, script));
    EXPECT_NE(FileLastError(), 0u);
    EXPECT_FALSE(FileExists(UninstallDataPath(record.Folder())));
}

}  // namespace
