// Fatal-error road and out-of-memory handler, natively: each fatal case runs
// in a death-test child, so the process-wide fatal state of the test runner
// stays untouched.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <new>
#include <string>

#include "core/nr_fatal.h"
#include "core/nr_memory.h"
#include "core/nr_string.h"

namespace {

// Shows line breaks so that expectations can name them.
std::string Escaped(const char* text) {
    // Each break character becomes a four-character mark, so "a\r\nb" comes out as "a<CR><LF>b"
    // and the order of the two stays visible.
    std::string out;
    for (const char* p = text; *p != 0; ++p) {
        if (*p == '\r') out += "<CR>";
        else if (*p == '\n') out += "<LF>";
        else out += *p;
    }
    return out;
}

void PrintingHook(const char* text) {
    // The brackets mark where one report starts and ends. With an anchored pattern such as
    // "^\[first\]$", a second report would therefore make the match fail.
    fprintf(stderr, "[%s]", Escaped(text).c_str());
    fflush(stderr);
}

void ReenteringHook(const char* text) {
    // Printing comes first, so the outer report is already out when the nested Fatal runs. If the
    // guard let that one through, "[second 2]" would follow.
    PrintingHook(text);
    Fatal("second %d", 2);
}

void CallbackA(const char*) { fputs("A", stderr); }
void CallbackB(const char* text) { fprintf(stderr, "B(%s)", text); }
void ReenteringCallback(const char*) {
    fputs("R", stderr);
    InternalFatal("nr_core", 1);
}

// A participant that agrees to release memory a set number of times and then refuses. Constructing
// one is enough to have it asked, and destroying it ends that, so its scope decides which
// out-of-memory calls reach it.
class Releaser : public MemoryReleaseParticipant {
public:
    explicit Releaser(int releases) : releases_(releases) {}
    bool ReleaseMemory() override {
        // Counted before the decision, so that refusals show up in the total as well.
        ++calls;
        if (releases_ == 0) return false;
        --releases_;
        return true;
    }
    int calls = 0;

private:
    int releases_;
};

class FatalTest : public ::testing::Test {
protected:
    // In this style the child starts the test program anew and runs up to the death test, instead
    // of carrying on from a bare fork. Hooks and callbacks set inside a statement exist only in
    // that child.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalTest, InternalFatalTextAndExitCode) {
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&PrintingHook);
            InternalFatal("nr_core", 17303);
        },
        ::testing::ExitedWithCode(1),
        "^\\[Internal Fatal Error<CR><LF>Module: nr_core<CR><LF>Line: 17303\\]$");
}

// The hook only displays; ending the process is up to Fatal itself. Both cases must exit with 1,
// and with a null hook the error output stays empty.
TEST_F(FatalTest, ReturningHookStillExitsWithOne) {
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&PrintingHook);
            Fatal("value %d of %s", 7, "x");
        },
        ::testing::ExitedWithCode(1), "^\\[value 7 of x\\]$");
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(nullptr);
            Fatal("nothing shown");
        },
        ::testing::ExitedWithCode(1), "^$");
}

TEST_F(FatalTest, FatalInsideHookEndsWithoutSecondReport) {
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&ReenteringHook);
            Fatal("first");
        },
        ::testing::ExitedWithCode(1), "^\\[first\\]$");
}

TEST_F(FatalTest, CallbacksRunNewestFirstThenHook) {
    // B was added last and so runs first: "B(t)", then "A", then the hook's "[t]".
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&PrintingHook);
            AddFatalCallback(&CallbackA);
            AddFatalCallback(&CallbackB);
            Fatal("t");
        },
        ::testing::ExitedWithCode(1), "^B\\(t\\)A\\[t\\]$");
    // A fatal error inside a callback finds the guard set: nothing more runs.
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&PrintingHook);
            AddFatalCallback(&CallbackA);
            AddFatalCallback(&ReenteringCallback);
            Fatal("t");
        },
        ::testing::ExitedWithCode(1), "^R$");
}

TEST_F(FatalTest, CallbackTableHoldsOneHundred) {
    // Of 101 attempts the last is turned down, so the sum printed is 100, and the fatal error then
    // runs the callback exactly 100 times. Adding the same function again takes another place in
    // the table.
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(nullptr);
            int added = 0;
            for (int i = 0; i < 101; ++i) added += AddFatalCallback(&CallbackA) ? 1 : 0;
            fprintf(stderr, "%d:", added);
            Fatal("t");
        },
        ::testing::ExitedWithCode(1), "^100:A{100}$");
}

TEST_F(FatalTest, DefaultDisplayNamesTheApplication) {
    // No hook is set here, so the built-in display writes the report to the error output, with the
    // application name in its heading.
    EXPECT_EXIT(
        {
            SetApplicationName("Ostrivane Test");
            Fatal("disk %s", "gone");
        },
        ::testing::ExitedWithCode(1), "FATAL ERROR - Ostrivane Test\ndisk gone\n");
}

TEST_F(FatalTest, DamagedStringReport) {
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&PrintingHook);
            String s("abcd");
            s.SetLength(2);
            s.Data()[2] = 'x';  // the word after the content is no longer zero
            s.VerifyIntegrity();
        },
        ::testing::ExitedWithCode(1),
        "^\\[Damaged String \\(6\\):<CR><LF>used length=2<CR><LF>allocated length=22\\]$");
    // Valid positions in "ab" are 0 and 1. Position 2 equals the length and ends in an internal
    // fatal error. The pattern has no "^", because only the end of the report matters.
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&PrintingHook);
            String s("ab");
            s.StrictCharAt(2);
        },
        ::testing::ExitedWithCode(1), "Module: nr_core<CR><LF>Line: 17303\\]$");
}

TEST_F(FatalTest, ParticipantsAreAskedBeforeTheReport) {
    // In the first call "gives" releases once and "keeps" refuses. Both are asked, and one success
    // is enough for a retry, which prints 1111. In the second call "gives" has used up its
    // release, so nobody helps and the report follows. Were "leaving" still registered, its five
    // releases would turn that call into a retry.
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&PrintingHook);
            Releaser gives(1);
            Releaser keeps(0);
            bool retry = HandleOutOfMemory(64);
            fprintf(stderr, "%d%d%d%d|", retry ? 1 : 0, OutOfMemoryOccurred() ? 1 : 0, gives.calls,
                    keeps.calls);
            {
                Releaser leaving(5);  // destroyed: no longer asked
            }
            SetOutOfMemoryAdvice("Close other programs.");
            HandleOutOfMemory(100);
        },
        ::testing::ExitedWithCode(1),
        "^1111\\|\\[Out Of Memory\\.<CR><LF>Advice: Close other programs\\.<CR><LF>"
        "Requested size = 100 \\(0x00000064\\)<CR><LF><CR><LF>Stack contents:<CR>11223344 55667788 ");
}

// The display hook receives nothing but the text, so the participant to report on has to be
// reached through a global. The child sets it before the first request.
Releaser* g_counted = nullptr;

void CountingHook(const char*) { fprintf(stderr, "asked %d times", g_counted->calls); }

TEST_F(FatalTest, ReleaseAttemptsEndAfterFiftyThousand) {
    // The participant could agree 2^30 times, so the loop can't end for lack of releases. It ends
    // when the handler's own limit is reached: after 50000 asks it goes on to the report, whose
    // hook prints the count.
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&CountingHook);
            Releaser always(1 << 30);
            g_counted = &always;
            while (HandleOutOfMemory(8)) {
            }
        },
        ::testing::ExitedWithCode(1), "^asked 50000 times$");
}

}  // namespace
