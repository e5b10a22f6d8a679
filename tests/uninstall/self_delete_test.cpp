// The text of "delunins.bat": the wait-and-delete loop, the pause, the
// uninstall folders from the deepest up, the installation folder, the
// batch's own deletion.
#include <gtest/gtest.h>

#include <string>

#include "tests/uninstall/uninstall_fixture.h"
#include "uninstall/self_delete.h"

using namespace uninstall_test;

namespace {

const char kLoop[] =
    ":Repeat\r\ndel \"C:\\P\\App\\uninst\\sub\\unins.exe\"\r\n"
    "if exist \"C:\\P\\App\\uninst\\sub\\unins.exe\" goto Repeat\r\nCHOICE /T 3 /D Y\r\n";

TEST(SelfDeleteBatch, FoldersFromTheDeepestUp)
{
    std::string text = Std(BuildSelfDeleteBatch(Str("C:\\P\\App\\uninst\\sub\\unins.exe"),
                                                 Str("C:\\P\\App"), Str("uninst\\sub"),
                                                 Str("C:\\Temp\\delunins.bat")));
    EXPECT_EQ(text, std::string(kLoop) +
                        "rd \"C:\\P\\App\\uninst\\sub\"\r\n"
                        "rd \"C:\\P\\App\\uninst\"\r\n"
                        "rd \"C:\\P\\App\"\r\n"
                        "del \"C:\\Temp\\delunins.bat\"\r\n");
}

TEST(SelfDeleteBatch, NoSubfolderAndTrailingBackslash)
{
    std::string plain = Std(BuildSelfDeleteBatch(Str("C:\\App\\u.exe"), Str("C:\\App"), Str(""),
                                                  Str("C:\\T\\delunins.bat")));
    EXPECT_EQ(plain, ":Repeat\r\ndel \"C:\\App\\u.exe\"\r\nif exist \"C:\\App\\u.exe\" goto Repeat\r\n"
                     "CHOICE /T 3 /D Y\r\nrd \"C:\\App\"\r\nrd \"C:\\App\"\r\ndel \"C:\\T\\delunins.bat\"\r\n");
    std::string trailing = Std(BuildSelfDeleteBatch(Str("C:\\App\\u\\u.exe"), Str("C:\\App"),
                                                     Str("u\\"), Str("C:\\T\\d.bat")));
    EXPECT_NE(trailing.find("rd \"C:\\App\\u\\\"\r\nrd \"C:\\App\"\r\ndel"), std::string::npos) << trailing;
}

TEST(SelfDeleteBatch, AtMostFiftyFolderLines)
{
    std::string deep;
    for (int i = 0; i < 80; ++i) deep += (i ? "\\d" : "d") + std::to_string(i);
    std::string text = Std(BuildSelfDeleteBatch(Str("C:\\A\\x.exe"), Str("C:\\A"), Str(deep),
                                                Str("C:\\T\\d.bat")));
    size_t lines = 0;
    for (size_t p = text.find("rd \""); p != std::string::npos; p = text.find("rd \"", p + 1)) ++lines;
    EXPECT_EQ(lines, 51u);  // 50 for the sub-folder chain, one for the installation folder
    EXPECT_NE(text.find("rd \"C:\\A\\" + deep + "\"\r\n"), std::string::npos);
}

TEST(SelfDeleteBatch, OneBatchPerUninstallerProcess)
{
    EXPECT_EQ(Std(SelfDeleteBatchPath(Str("C:\\Temp"), 1234)), "C:\\Temp\\delunins-1234.bat");
    EXPECT_EQ(Std(SelfDeleteBatchPath(Str("C:\\Temp\\"), 4294967295u)),
              "C:\\Temp\\delunins-4294967295.bat");
}

TEST(SelfDeleteBatch, PercentSignsAreKeptLiteral)
{
    std::string text = Std(BuildSelfDeleteBatch(Str("C:\\100%\\u.exe"), Str("C:\\100%"), Str(""),
                                                Str("C:\\T\\d.bat")));
    EXPECT_NE(text.find("del \"C:\\100%%\\u.exe\""), std::string::npos) << text;
    EXPECT_NE(text.find("rd \"C:\\100%%\"\r\n"), std::string::npos) << text;
}

}  // namespace
