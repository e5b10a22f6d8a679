// Which program file the self-deleting batch removes: the registered
// uninstaller copy named by the uninstall command, and only when it lies in
// the uninstall folder; with none the batch removes folders only.
#include <gtest/gtest.h>

#include <string>

#include "tests/uninstall/uninstall_fixture.h"
#include "uninstall/self_delete.h"

using namespace uninstall_test;

TEST(SelfDeleteTarget, TheRegisteredCopyInTheUninstallFolderOnly)
{
    struct Case {
        const char* command;
        const char* folder;
        const char* target;
    } cases[] = {
        {"\"C:\\P\\App\\Uninstall\\uninstall.exe\" /u:\"App\"", "C:\\P\\App\\Uninstall",
         "C:\\P\\App\\Uninstall\\uninstall.exe"},
        {"  \"C:\\P\\App\\Uninstall\\uninstall.exe\" /a /u:\"App\"", "c:\\p\\app\\uninstall\\",
         "C:\\P\\App\\Uninstall\\uninstall.exe"},
        {"C:\\P\\App\\unins.exe /u:App", "C:\\P\\App", "C:\\P\\App\\unins.exe"},
        // A command naming a file elsewhere, or nothing usable: no file.
        {"\"C:\\Windows\\notepad.exe\" /u:\"App\"", "C:\\P\\App\\Uninstall", ""},
        {"\"C:\\P\\App\\Uninstall\\deeper\\x.exe\"", "C:\\P\\App\\Uninstall", ""},
        {"\"C:\\P\\App\\Uninstall\\uninstall.exe", "C:\\P\\App\\Uninstall", ""},
        {"", "C:\\P\\App\\Uninstall", ""},
        {"\"C:\\P\\App\\Uninstall\\uninstall.exe\"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Std(SelfDeleteTarget(Str(c.command), Str(c.folder))), c.target);
    }
}

TEST(SelfDeleteTarget, WithoutAProgramTheBatchRemovesFoldersOnly)
{
    std::string text = Std(BuildSelfDeleteBatch(Str(""), Str("C:\\P\\App"), Str("Uninstall"),
                                                 Str("C:\\Temp\\delunins.bat")));
    EXPECT_EQ(text.find(":Repeat"), std::string::npos) << text;
    EXPECT_EQ(text.find("del \""), text.rfind("del \"")) << text;  // only the batch itself
    EXPECT_NE(text.find("rd \"C:\\P\\App\\Uninstall\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("del \"C:\\Temp\\delunins.bat\"\r\n"), std::string::npos) << text;
}
