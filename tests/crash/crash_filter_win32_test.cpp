// The crash filter handed exceptions directly (pass-through codes, the busy
// flag, the record, the report thread of a stack overflow), the guarded
// call, the module listing, the live call stack and report, and the
// clipboard copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/nr_fatal.h"
#include "core/nr_stream.h"
#include "core/nr_sysinfo.h"
#include "crash/crash_dialog.h"
#include "crash/crash_filter.h"
#include "crash/crash_guard.h"
#include "crash/crash_system.h"

namespace {

std::string Std(const String& text) { return std::string(text.Data() ? text.Data() : "", text.Length()); }

struct Seen {
    int calls = 0;
    CrashRecord record;
    DWORD thread = 0;
    int answer = kCrashExecuteHandler;
    long nestedAnswer = -1;
    EXCEPTION_POINTERS* nested = nullptr;
};
Seen g_seen;

int RecordingCallback(const CrashRecord& record) {
    g_seen.calls++;
    g_seen.record = record;
    g_seen.thread = GetCurrentThreadId();
    if (g_seen.nested) g_seen.nestedAnswer = CrashFilter(g_seen.nested);
    return g_seen.answer;
}

class CrashFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetUnhandledExceptionFilter(nullptr);
        g_seen = Seen();
        InstallCrashFilter(RecordingCallback);
        ZeroMemory(&exception_, sizeof exception_);
        ZeroMemory(&context_, sizeof context_);
        pointers_.ExceptionRecord = &exception_;
        pointers_.ContextRecord = &context_;
    }
    void TearDown() override {
        InstallCrashFilter(nullptr);
        SetUnhandledExceptionFilter(previous_);
    }
    EXCEPTION_RECORD exception_;
    CONTEXT context_;
    EXCEPTION_POINTERS pointers_;
    LPTOP_LEVEL_EXCEPTION_FILTER previous_ = nullptr;
};

TEST_F(CrashFilterTest, CopiesTheExceptionAndRegistersAndReturnsTheAnswer) {
    exception_.ExceptionCode = 0xC0000005u;
    exception_.ExceptionAddress = reinterpret_cast<void*>(0x00401234);
    exception_.NumberParameters = 2;
    exception_.ExceptionInformation[0] = 1;
    exception_.ExceptionInformation[1] = 0x1000;
    DWORD* values[] = {&context_.EFlags, &context_.Eax, &context_.Ebx, &context_.Ecx, &context_.Edx,
                       &context_.Edi,    &context_.Esi, &context_.Eip, &context_.Ebp, &context_.Esp,
                       &context_.SegCs,  &context_.SegDs, &context_.SegEs, &context_.SegFs,
                       &context_.SegGs,  &context_.SegSs};
    for (DWORD i = 0; i < 16; ++i) *values[i] = 0x100 + i;

    EXPECT_EQ(CrashFilter(&pointers_), EXCEPTION_EXECUTE_HANDLER);
    ASSERT_EQ(g_seen.calls, 1);
    const CrashRecord& r = g_seen.record;
    EXPECT_EQ(r.code, 0xC0000005u);
    EXPECT_EQ(r.address, 0x00401234u);
    EXPECT_EQ(r.accessedAddress, 0x1000u);
    EXPECT_TRUE(r.write);
    EXPECT_TRUE(r.continuable);
    EXPECT_EQ(r.threadId, GetCurrentThreadId());
    EXPECT_EQ(g_seen.thread, GetCurrentThreadId());
    const uint32_t got[] = {r.registers.flags, r.registers.eax, r.registers.ebx, r.registers.ecx,
                            r.registers.edx,   r.registers.edi, r.registers.esi, r.registers.eip,
                            r.registers.ebp,   r.registers.esp, r.registers.cs,  r.registers.ds,
                            r.registers.es,    r.registers.fs,  r.registers.gs,  r.registers.ss};
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(got[i], 0x100 + i) << "register " << i;

    // A read with one parameter only: no accessed address; noncontinuable.
    exception_.NumberParameters = 1;
    exception_.ExceptionInformation[0] = 0;
    exception_.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
    g_seen.answer = kCrashContinueSearch;
    EXPECT_EQ(CrashFilter(&pointers_), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(g_seen.record.accessedAddress, 0u);
    EXPECT_FALSE(g_seen.record.write);
    EXPECT_FALSE(g_seen.record.continuable);
    EXPECT_EQ(TheCrashRecord().code, 0xC0000005u);
}

TEST_F(CrashFilterTest, PassesOnWhatIsNoCrashOfItsOwn) {
    for (DWORD code : {0x80000003u, 0x80000004u, 0xC0000025u, 0xE06D7363u}) {
        exception_.ExceptionCode = code;
        EXPECT_EQ(CrashFilter(&pointers_), EXCEPTION_CONTINUE_SEARCH) << std::hex << code;
    }
    EXPECT_EQ(CrashFilter(nullptr), EXCEPTION_CONTINUE_SEARCH);
    EXCEPTION_POINTERS empty = {};
    EXPECT_EQ(CrashFilter(&empty), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(g_seen.calls, 0);
    // No callback: nothing to report to.
    InstallCrashFilter(nullptr);
    exception_.ExceptionCode = 0xC0000094u;
    EXPECT_EQ(CrashFilter(&pointers_), EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(CrashFilterTest, AnExceptionDuringAReportIsPassedOn) {
    exception_.ExceptionCode = 0xC0000005u;
    EXCEPTION_RECORD second = exception_;
    second.ExceptionCode = 0xC0000094u;
    EXCEPTION_POINTERS nested = {&second, &context_};
    g_seen.nested = &nested;
    EXPECT_EQ(CrashFilter(&pointers_), EXCEPTION_EXECUTE_HANDLER);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_EQ(g_seen.nestedAnswer, EXCEPTION_CONTINUE_SEARCH);
    EXPECT_EQ(g_seen.record.code, 0xC0000005u);
    // The flag is cleared after the report.
    g_seen.nested = nullptr;
    EXPECT_EQ(CrashFilter(&nested), EXCEPTION_EXECUTE_HANDLER);
    EXPECT_EQ(g_seen.calls, 2);
    EXPECT_EQ(g_seen.record.code, 0xC0000094u);
}

TEST_F(CrashFilterTest, AStackOverflowIsReportedOnAThreadOfItsOwn) {
    exception_.ExceptionCode = 0xC00000FDu;
    g_seen.answer = kCrashContinueSearch;
    EXPECT_EQ(CrashFilter(&pointers_), EXCEPTION_CONTINUE_SEARCH);
    ASSERT_EQ(g_seen.calls, 1);
    EXPECT_NE(g_seen.thread, GetCurrentThreadId());
    EXPECT_EQ(g_seen.record.threadId, GetCurrentThreadId());
    EXPECT_EQ(MainThreadId(), GetCurrentThreadId());  // gtest runs the tests on the main thread
}

// --- The guarded call ---

volatile int* volatile g_nowhere = nullptr;

void WritesToNull(void* context) {
    (*static_cast<int*>(context))++;
    *g_nowhere = 1;
    (*static_cast<int*>(context))++;
}

void Returns(void* context) { (*static_cast<int*>(context)) += 10; }

void GuardsANestedFault(void* context) {
    int inner = 0;
    bool returned = GuardedCall(WritesToNull, &inner);
    *static_cast<int*>(context) = returned ? -1 : inner;
}

TEST(GuardedCall, AFaultEndsOnlyTheGuardedCall) {
    int count = 0;
    int keep = 1234567;  // a local of the caller survives the recovery
    EXPECT_FALSE(GuardedCall(WritesToNull, &count));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(keep, 1234567);
    EXPECT_TRUE(GuardedCall(Returns, &count));
    EXPECT_EQ(count, 11);
    // Nested guards: the inner one takes the fault, the outer call returns.
    int inner = 0;
    EXPECT_TRUE(GuardedCall(GuardsANestedFault, &inner));
    EXPECT_EQ(inner, 1);
    // The exception chain is whole again: many recoveries in a row.
    for (int i = 0; i < 50; ++i) ASSERT_FALSE(GuardedCall(WritesToNull, &count));
    EXPECT_EQ(count, 61);
}

// --- The live process ---

std::string OwnPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

TEST(ProcessReport, ListsTheLoadedModulesInBaseOrder) {
    Vector<ProcessModule> modules;
    ASSERT_TRUE(ListModules(modules));
    ASSERT_GE(modules.Count(), 2);
    for (int32_t i = 1; i < modules.Count(); ++i) EXPECT_LT(modules[i - 1].base, modules[i].base);
    const ProcessModule* own = ModuleAt(modules, reinterpret_cast<uint32_t>(GetModuleHandleA(nullptr)));
    ASSERT_NE(own, nullptr);
    EXPECT_STRCASEEQ(own->name.Text(), Std(ProgramFileName()).c_str());
    EXPECT_STRCASEEQ(own->path.Text(), OwnPath().c_str());
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const ProcessModule* system = ModuleAt(modules, reinterpret_cast<uint32_t>(kernel) + 0x1000);
    ASSERT_NE(system, nullptr);
    EXPECT_STRCASEEQ(system->name.Text(), "kernel32.dll");
    EXPECT_EQ(system->base, reinterpret_cast<uint32_t>(kernel));
}

__attribute__((noinline)) std::string WalkFromHere() {
    MemoryStream out;
    uint32_t frame = reinterpret_cast<uint32_t>(__builtin_frame_address(0));
    uint32_t address = reinterpret_cast<uint32_t>(&WalkFromHere) + 1;
    WriteCallStack(frame, address, out);
    return Std(out.Buffer());
}

TEST(ProcessReport, WalksTheLiveStackThroughItsFrames) {
    std::string stack = WalkFromHere();
    std::string ownName = Std(ProgramFileName());
    for (char& c : ownName) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // The first frame is ours, and the walk goes on through the callers.
    char first[32];
    snprintf(first, sizeof first, "%08X ", reinterpret_cast<uint32_t>(&WalkFromHere) + 1);
    EXPECT_EQ(stack.find(first), 9u) << stack;
    EXPECT_NE(stack.find(ownName), std::string::npos) << stack;
    size_t lines = 0;
    for (size_t at = stack.find("\r\n"); at != std::string::npos; at = stack.find("\r\n", at + 2)) ++lines;
    EXPECT_GE(lines, 3u) << stack;
    EXPECT_LE(lines, 128u);
}

TEST(ProcessReport, ReportTellsTheProcessAndSystem) {
    SetApplicationName("Report Test");
    CrashRecord record;
    record.code = 0xC0000094u;
    record.address = reinterpret_cast<uint32_t>(&WalkFromHere);
    record.registers.eip = record.address;
    record.registers.ebp = reinterpret_cast<uint32_t>(__builtin_frame_address(0));
    MemoryStream out;
    BuildCrashReport(record, out);
    std::string report = Std(out.Buffer());

    char expected[512];
    snprintf(expected, sizeof expected, "Exception: Integer divide by zero.\r\n\r\nProduct: Report Test \r\n"
             "Exception code: C0000094\r\nAddress: %08X\r\nModule: %s\r\nThread ID: %lu  Main Thread: %u\r\n",
             record.address, Std(ProgramFileName()).c_str(), GetCurrentThreadId(), MainThreadId());
    EXPECT_EQ(report.rfind(expected, 0), 0u) << report;
    EXPECT_NE(report.find("Process/kernel/user time: "), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nOS: " + Std(OsName(0)) + "\r\nIE: "), std::string::npos) << report;
    char language[256] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLANGUAGE, language, sizeof language);
    char locale[128];
    snprintf(locale, sizeof locale, "\r\nLanguage: %s\r\nLocale: 0x%lX  Codepage: %u\r\n", language,
             GetUserDefaultLCID(), GetACP());
    EXPECT_NE(report.find(locale), std::string::npos) << report;
    EXPECT_NE(report.find("\r\n\r\nModules:\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find(" " + OwnPath() + "\r\n"), std::string::npos) << report;
    size_t stack = report.find("\r\nCall Stack:\r\n");
    ASSERT_NE(stack, std::string::npos) << report;
    EXPECT_GT(report.size(), stack + 40);
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

TEST(CrashClipboard, HoldsExactlyTheText) {
    const char text[] = "Exception: x\r\nCall Stack:\r\n00000000 00000000 \r\n";
    // The clipboard takes data only from a window that owns it.
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    bool copied = CopyTextToClipboard(owner, String(text));
    // Twice: the second copy replaces the first.
    copied = CopyTextToClipboard(owner, String(text)) && copied;
    DestroyWindow(owner);
    ASSERT_TRUE(copied);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    std::string read;
    if (data) {
        const char* bytes = static_cast<const char*>(GlobalLock(data));
        if (bytes) read = bytes;
        GlobalUnlock(data);
    }
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(read, text);
}

}  // namespace
