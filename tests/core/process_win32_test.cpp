// Starting programs (through the command interpreter) and the shell-open
// retry rules.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/nr_process.h"
#include "core/nr_sysinfo.h"

namespace {

// Starts real command interpreters through RunProgram and checks exit codes, working folders and
// error boxes, then checks the rules for command lines, window flags and shell opening.
// ProcessTest sends error boxes to g_boxes while a test runs and deletes its temporary files
// afterwards. The ProcessRulesTest cases need no fixture and mostly call plain functions; for the
// retry rules they pass in FakeShell, which answers from g_answers and records into g_verbs. These
// lists are global, so they are reset before use.
std::vector<std::string> g_boxes;
// Joins caption and text with "|", so one comparison covers both and no dialog holds up the run.
void CaptureBox(const char* text, const char* caption) {
    g_boxes.push_back(std::string(caption) + "|" + text);
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_boxes.clear();
        // The function that was in place is kept for TearDown. Without putting it back, later
        // tests would go on writing into g_boxes.
        previous_ = SetErrorBoxFunction(&CaptureBox);
        char buffer[MAX_PATH];
        GetSystemDirectoryA(buffer, sizeof buffer);
        system_ = buffer;
        // The full path gives kRunProgramFolder a folder to work from, and the quotes keep it
        // whole if it contains a blank.
        cmd_ = "\"" + system_ + "\\cmd.exe\"";
    }
    void TearDown() override {
        SetErrorBoxFunction(previous_);
        for (const std::string& f : files_) {
            DeleteFileA(f.c_str());
        }
    }
    // Only makes up a name and notes it for deletion in TearDown; the file appears when a started
    // program writes to it. The process id keeps parallel runs apart. GetTempPathA ends its result
    // in a backslash, so the format adds none.
    std::string TempFile(const char* tag) {
        char folder[MAX_PATH];
        GetTempPathA(sizeof folder, folder);
        char name[MAX_PATH];
        snprintf(name, sizeof name, "%sost_process_%lu_%s.txt", folder, GetCurrentProcessId(),
                 tag);
        files_.push_back(name);
        return name;
    }
    // Reads up to 1024 bytes and cuts line ends and blanks from the end, since the output of cmd
    // ends in a line break. A missing file gives an empty text, which makes the caller's
    // comparison fail.
    static std::string ReadFile(const std::string& path) {
        FILE* f = fopen(path.c_str(), "rb");
        if (f == nullptr) {
            return "";
        }
        char buffer[1024];
        size_t n = fread(buffer, 1, sizeof buffer, f);
        fclose(f);
        std::string text(buffer, n);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        return text;
    }

    ErrorBoxFunction previous_ = nullptr;
    std::string system_;
    std::string cmd_;
    std::vector<std::string> files_;
};

TEST_F(ProcessTest, EmptyCommandLineIsNotStartedAndShowsNothing) {
    // The cast gives both list elements the type const char*; a bare nullptr would keep the
    // compiler from deducing the list's type.
    for (const char* line : {"", static_cast<const char*>(nullptr)}) {
        SetLastError(0);
        EXPECT_EQ(kRunNotStarted, RunProgram(line, kRunErrorBox | kRunWait));
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    }
    EXPECT_TRUE(g_boxes.empty());
}

TEST_F(ProcessTest, MissingProgramFailsWithBoxWhenAsked) {
    const char* line = "C:\\no\\such\\program.exe /x";
    EXPECT_EQ(kRunNotStarted, RunProgram(line, 0));
    EXPECT_NE(0u, GetLastError());
    EXPECT_TRUE(g_boxes.empty());
    // The same failure as above, but now the option brings exactly one box that quotes the command
    // line.
    EXPECT_EQ(kRunNotStarted, RunProgram(line, kRunErrorBox));
    ASSERT_EQ(1u, g_boxes.size());
    EXPECT_EQ(std::string("Error|Unable to create process:\r\n") + line, g_boxes[0]);
}

TEST_F(ProcessTest, WaitingReturnsTheExitCode) {
    struct Case {
        uint32_t flags;
        uint32_t expected;
    };
    // The interpreter ends with code 7, which comes back whenever kRunWait is set, whatever the
    // window and priority flags. Without waiting the program may still be running, so a fixed
    // value is returned instead.
    const Case cases[] = {
        {kRunWait | kRunHidden, 7},
        {kRunWait | kRunPumpMessages | kRunIdlePriority, 7},
        {kRunWait | kRunHighPriority | kRunIdlePriority | kRunMinimized, 7},
        {kRunHidden, kRunStartedNoExitCode},
    };
    std::string line = cmd_ + " /c exit 7";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(c.expected, RunProgram(line.c_str(), c.flags));
    }
}

TEST_F(ProcessTest, WorkingFolderDefaultsToTheProgramsWhenAsked) {
    std::string out = TempFile("cd");
    // cd without an argument prints the current folder, and the redirection saves it for ReadFile.
    std::string line = cmd_ + " /c cd > \"" + out + "\"";
    ASSERT_EQ(0u, RunProgram(line.c_str(), kRunWait | kRunHidden | kRunProgramFolder));
    EXPECT_EQ(0, _stricmp(system_.c_str(), ReadFile(out).c_str())) << ReadFile(out);

    char folder[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    std::string given(folder);
    given.pop_back();  // no trailing backslash
    // A folder given by the caller wins over kRunProgramFolder. The temporary folder may be
    // reported in another spelling, so the check below asks only that it is not the system folder.
    ASSERT_EQ(0u, RunProgram(line.c_str(), kRunWait | kRunHidden | kRunProgramFolder,
                             given.c_str()));
    std::string reported = ReadFile(out);
    EXPECT_NE(0, _stricmp(system_.c_str(), reported.c_str())) << reported;
}

TEST(ProcessRulesTest, ProgramFolderOfCommandLine) {
    struct Case {
        const char* line;
        const char* folder;
    };
    // A quoted program ends at the closing quote, or at the end of the line if that is missing; an
    // unquoted one ends at the first blank. So the backslashes in the argument "D:\x\y" do not
    // count, and app.exe without a folder gives an empty text.
    const Case cases[] = {
        {"\"C:\\Program Files\\App\\app.exe\" /x", "C:\\Program Files\\App"},
        {"  \"C:\\a b\\c.exe\"", "C:\\a b"},
        {"C:\\Tools\\run.exe -q \"D:\\x\\y\"", "C:\\Tools"},
        {"C:\\app.exe", "C:\\"},
        {"\"C:\\x\\y.exe", "C:\\x"},
        {"app.exe \"C:\\x\\y\"", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_STREQ(c.folder, CommandLineProgramFolder(c.line).Text());
    }
}

// Maximized wins over minimized, and minimized over hidden. With none of them set the result is
// -1, which is not a show command, so callers must test for it.
TEST(ProcessRulesTest, ShowCommandPrecedence) {
    EXPECT_EQ(-1, RunShowCommand(kRunWait | kRunNewConsole));
    EXPECT_EQ(kShowMaximized, RunShowCommand(kRunMaximized | kRunMinimized | kRunHidden));
    EXPECT_EQ(kShowMinimize, RunShowCommand(kRunMinimized | kRunHidden));
    EXPECT_EQ(kShowHide, RunShowCommand(kRunHidden));
}

// A fake shell: answers from a script and records the verbs it was given.
std::vector<std::string> g_verbs;
std::vector<intptr_t> g_answers;
// Uses up one entry of g_answers per call, so a retry gets the next one. With an empty script it
// answers 42, which counts as success. A null verb is recorded as "(none)", as a std::string
// cannot be made from null.
intptr_t FakeShell(const char* verb, const char* file, const char* parameters,
                   const char* folder, int show) {
    g_verbs.push_back(verb != nullptr ? verb : "(none)");
    intptr_t answer = g_answers.empty() ? 42 : g_answers.front();
    if (!g_answers.empty()) {
        g_answers.erase(g_answers.begin());
    }
    return answer;
}

// Answers above 32 are successes, so 33 passes and 32 fails. Answer 5 brings a second call with
// runas when the verb is null or "open" in any letter case. With "print" there is no second call,
// and a second 5 is final.
TEST(ProcessRulesTest, ShellOpenRetriesWithRunasOnlyForTheOpenVerb) {
    struct Case {
        const char* verb;
        std::vector<intptr_t> answers;
        bool result;
        std::vector<std::string> verbs;
    };
    const Case cases[] = {
        {nullptr, {5, 42}, true, {"(none)", "runas"}},
        {"open", {5, 42}, true, {"open", "runas"}},
        {"OPEN", {5, 5}, false, {"OPEN", "runas"}},
        {"print", {5}, false, {"print"}},
        {"open", {2}, false, {"open"}},
        {"edit", {33}, true, {"edit"}},
        {nullptr, {32}, false, {"(none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb != nullptr ? c.verb : "(none)");
        g_verbs.clear();
        // A copy, because FakeShell removes the answers it has used.
        g_answers = c.answers;
        EXPECT_EQ(c.result, ShellOpenWith(&FakeShell, "file.txt", nullptr, nullptr, c.verb, 1));
        EXPECT_EQ(c.verbs, g_verbs);
    }
    g_verbs.clear();
    // An empty file name is refused before the shell is asked, which is why no verb is recorded.
    EXPECT_FALSE(ShellOpenWith(&FakeShell, "", nullptr, nullptr, nullptr, 1));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_TRUE(g_verbs.empty());
}

TEST(ProcessRulesTest, ShellOpenOfMissingFileFails) {
    EXPECT_FALSE(ShellOpen("C:\\no\\such\\file.ost_missing", nullptr, nullptr, "open", SW_HIDE));
    EXPECT_NE(0u, GetLastError());
    EXPECT_FALSE(ShellOpen(nullptr, nullptr, nullptr, nullptr, SW_HIDE));
}

}  // namespace
