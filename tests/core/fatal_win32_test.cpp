// Fatal road on Windows: a real allocation failure reaches the
// out-of-memory report through MemAlloc and through operator new, and the
// system case functions found at start-up work.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>

#include "core/nr_fatal.h"
#include "core/nr_memory.h"

namespace {

void FirstLineHook(const char* text) {
    // Prints the first line of the report, then whether the size line and the start of the stack
    // dump were found, for example "[Out Of Memory.|ok]". Without a carriage return the length is
    // 0 and nothing precedes the bar.
    const char* end = strchr(text, '\r');
    fprintf(stderr, "[%.*s|%s]", end != nullptr ? static_cast<int>(end - text) : 0, text,
            strstr(text, "\r\nRequested size = 4294967280 (0xFFFFFFF0)\r\n\r\nStack contents:\r11223344 55667788 ") != nullptr ? "ok" : "bad");
    fflush(stderr);
}

class FatalWin32Test : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalWin32Test, AllocationFailureEndsWithTheReport) {
    // With a 32-bit size_t this is 4294967280, the 0xFFFFFFF0 that the hook looks for. The
    // volatile keeps the compiler from working with the size as a known constant.
    volatile size_t huge = static_cast<size_t>(-16);
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&FirstLineHook);
            MemAlloc(huge);
        },
        ::testing::ExitedWithCode(1), "\\[Out Of Memory\\.\\|ok\\]");
    // Printing the pointer uses the allocation, so that the compiler can't drop it as unneeded.
    EXPECT_EXIT(
        {
            SetFatalDisplayHook(&FirstLineHook);
            char* p = new char[huge];
            fprintf(stderr, "%p", static_cast<void*>(p));
        },
        ::testing::ExitedWithCode(1), "\\[Out Of Memory\\.\\|ok\\]");
}

TEST(WideCaseFunctions, FoundFunctionsWork) {
    typedef LPWSTR(WINAPI * CharUpperFn)(LPWSTR);
    typedef BOOL(WINAPI * IsCharFn)(WCHAR);
    const WideCaseFunctions& f = SystemWideCaseFunctions();
    ASSERT_NE(f.charUpperW, nullptr);
    wchar_t text[] = L"ab\u00e9";
    // The pointers are stored without their signatures, so each is cast back first. The WINAPI
    // convention in the cast must match the system function. The conversion works in place on the
    // zero-terminated text.
    reinterpret_cast<CharUpperFn>(f.charUpperW)(text);
    EXPECT_EQ(text[0], L'A');
    EXPECT_EQ(text[2], L'\u00c9');
    EXPECT_TRUE(reinterpret_cast<IsCharFn>(f.isCharAlphaW)(L'\u00e9'));
}

}  // namespace
