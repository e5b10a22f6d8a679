// The report text from a crash record and the facts about the process, the
// exception names and pass-through codes, and the walk over EBP frames.
#include "crash/crash_report.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

std::string Text(const MemoryStream& stream) {
    return std::string(stream.Buffer().Data() ? stream.Buffer().Data() : "", stream.Buffer().Length());
}

void AddModule(Vector<ProcessModule>& modules, const char* path, const char* name, uint32_t base, uint32_t size) {
    ProcessModule* module = modules.AddDefault();
    module->path = path;
    module->name = name;
    module->base = base;
    module->size = size;
}

CrashReportFacts SetupFacts() {
    CrashReportFacts facts;
    facts.applicationName = "Ostrivane Setup";
    facts.modulesKnown = true;
    // Out of order: the report lists them by base.
    AddModule(facts.modules, "C:\\windows\\system32\\kernel32.dll", "kernel32.dll", 0x7B600000, 0x10000);
    AddModule(facts.modules, "C:\\setup\\setup.exe", "setup.exe", 0x400000, 0x20000);
    SortModulesByBase(facts.modules);
    facts.threadId = 32;
    facts.mainThreadId = 32;
    facts.timesKnown = true;
    facts.secondsSinceStart = 100;
    facts.kernelMilliseconds = 1500;
    facts.userMilliseconds = 999;
    facts.osName = "Windows 7 Ultimate x64 Service Pack 1";
    facts.browserVersion = "9.0";
    facts.languageName = "English (United States)";
    facts.localeId = 0x409;
    facts.codePage = 1252;
    return facts;
}

CrashRecord WriteToNullRecord() {
    CrashRecord record;
    record.code = 0xC0000005u;
    record.address = 0x00401234;
    record.accessedAddress = 0;
    record.write = true;
    CrashRegisters& r = record.registers;
    r.flags = 0x10246;
    r.eax = 1;
    r.ebx = 2;
    r.ecx = 3;
    r.edx = 4;
    r.edi = 5;
    r.esi = 6;
    r.eip = 0x00401234;
    r.ebp = 0x0063FE58;
    r.esp = 0x0063FE40;
    r.cs = 0x23;
    r.ds = 0x2B;
    r.es = 0x2B;
    r.fs = 0x53;
    r.gs = 0x2B;
    r.ss = 0x2B;
    return record;
}

std::string Head(const CrashRecord& record, const CrashReportFacts& facts) {
    MemoryStream out;
    EXPECT_TRUE(WriteCrashReportHead(record, facts, out));
    return Text(out);
}

TEST(CrashReport, WriteToAddressZeroReadsInFull) {
    EXPECT_EQ(Head(WriteToNullRecord(), SetupFacts()),
              "Exception: Illegal memory access.\r\n"
              "\r\n"
              "Product: Ostrivane Setup \r\n"
              "Exception code: C0000005\r\n"
              "Address: 00401234\r\n"
              "Module: setup.exe\r\n"
              "Read/write: write\r\n"
              "Memory address: 00000000\r\n"
              "Thread ID: 32  Main Thread: 32\r\n"
              "Process/kernel/user time: 1 minute, 40 seconds / 1.5 seconds / 999 milliseconds\r\n"
              "OS: Windows 7 Ultimate x64 Service Pack 1\r\n"
              "IE: 9.0\r\n"
              "Language: English (United States)\r\n"
              "Locale: 0x409  Codepage: 1252\r\n"
              "\r\n"
              "CPU Registers:\r\n"
              "Flags: 00010246\r\n"
              "  EAX: 00000001\r\n"
              "  EBX: 00000002\r\n"
              "  ECX: 00000003\r\n"
              "  EDX: 00000004\r\n"
              "  EDI: 00000005\r\n"
              "  ESI: 00000006\r\n"
              "  EIP: 00401234\r\n"
              "  EBP: 0063FE58\r\n"
              "  ESP: 0063FE40\r\n"
              "   CS: 00000023\r\n"
              "   DS: 0000002B\r\n"
              "   ES: 0000002B\r\n"
              "   FS: 00000053\r\n"
              "   GS: 0000002B\r\n"
              "   SS: 0000002B\r\n"
              "\r\n"
              "Modules:\r\n"
              "00400000 0041FFFF C:\\setup\\setup.exe\r\n"
              "7B600000 7B60FFFF C:\\windows\\system32\\kernel32.dll\r\n"
              "\r\n"
              "Call Stack:\r\n");
}

TEST(CrashReport, OtherCodesAndMissingFacts) {
    CrashRecord record = WriteToNullRecord();
    record.code = 0x12345678u;  // in no table
    record.address = 0x10;      // in no module
    CrashReportFacts facts = SetupFacts();
    facts.applicationVersion = "2.0";
    facts.mainThreadId = 7;
    facts.timesKnown = false;
    facts.browserVersion.Clear();
    facts.outOfMemoryOccurred = true;
    std::string head = Head(record, facts);
    EXPECT_EQ(head.substr(0, head.find("Thread ID")),
              "Exception: \r\n\r\nProduct: Ostrivane Setup 2.0\r\nException code: 12345678\r\nAddress: 00000010\r\n");
    EXPECT_NE(head.find("Thread ID: 32  Main Thread: 7\r\nOS: Windows 7 Ultimate x64 Service Pack 1\r\nIE: \r\n"),
              std::string::npos)
        << head;
    EXPECT_NE(head.find("Codepage: 1252\r\nA previous out-of-memory condition occurred.\r\n\r\nCPU Registers:"),
              std::string::npos)
        << head;

    // Without a module list: no "Module:" line and no module section.
    record = WriteToNullRecord();
    facts = SetupFacts();
    facts.modulesKnown = false;
    facts.modules.Clear();
    head = Head(record, facts);
    EXPECT_EQ(head.find("Module"), std::string::npos) << head;
    EXPECT_NE(head.find("   SS: 0000002B\r\nCall Stack:\r\n"), std::string::npos) << head;
}

TEST(CrashReport, AccessViolationLinesTellReadAndAddress) {
    CrashRecord record = WriteToNullRecord();
    record.write = false;
    record.accessedAddress = 0xDEADBEEF;
    std::string head = Head(record, SetupFacts());
    EXPECT_NE(head.find("Read/write: read\r\nMemory address: DEADBEEF\r\nThread ID"), std::string::npos) << head;
    // Other codes have no such lines, whatever the record holds.
    record.code = 0xC0000094u;
    head = Head(record, SetupFacts());
    EXPECT_EQ(head.rfind("Exception: Integer divide by zero.\r\n", 0), 0u) << head;
    EXPECT_EQ(head.find("Read/write"), std::string::npos) << head;
}

TEST(ExceptionNames, TableAndPassThroughCodes) {
    struct Case {
        uint32_t code;
        const char* name;
        bool passedOn;
    };
    const Case cases[] = {
        {0xC0000005u, "Illegal memory access.", false},
        {0xC00000FDu, "Stack overflow.", false},
        {0x80000003u, "Breakpoint encountered.", true},
        {0x80000004u, "Single step.", true},
        {0xC0000025u, "Cannot continue after a noncontinuable exception occurred.", true},
        {0xC0000017u,
         "Called by HeapAlloc() if you specify HEAP_GENERATE_EXCEPTIONS and there is no memory or heap corruption.",
         false},
        {0xC015000Fu, "The activation context being deactivated is not the most recently activated one.", false},
        {0xC0000094u, "Integer divide by zero.", false},
        {0x00000000u, nullptr, false},
        {0xC0000006u, "Failed to load page into physical memory.", false},
    };
    for (const Case& c : cases) {
        const char* name = ExceptionName(c.code);
        if (c.name)
            EXPECT_STREQ(name, c.name) << std::hex << c.code;
        else
            EXPECT_EQ(name, nullptr) << std::hex << c.code;
        EXPECT_EQ(IsPassThroughCode(c.code), c.passedOn) << std::hex << c.code;
    }
    // The C++ exception has a name and is passed on.
    ASSERT_NE(ExceptionName(0xE06D7363u), nullptr);
    EXPECT_TRUE(IsPassThroughCode(0xE06D7363u));
}

// A process's memory as a table of frames and symbols.
class FakeMemory : public CallStackMemory {
public:
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> frames;  // frame pointer -> (next frame, return address)
    struct Symbol {
        std::string bytes;
        uint32_t statedLength;
    };
    std::map<uint32_t, Symbol> symbols;

    bool ReadFrame(uint32_t address, uint32_t words[2]) override {
        auto found = frames.find(address);
        if (found == frames.end()) return false;
        words[0] = found->second.first;
        words[1] = found->second.second;
        return true;
    }
    bool Symbol(uint32_t address, const char** name, uint32_t* statedLength) override {
        auto found = symbols.find(address);
        if (found == symbols.end()) return false;
        *name = found->second.bytes.data();
        *statedLength = found->second.statedLength;
        return true;
    }
};

class CallStack : public ::testing::Test {
protected:
    void SetUp() override {
        AddModule(modules_, "C:\\setup\\Setup.exe", "Setup.exe", 0x400000, 0x20000);
        AddModule(modules_, "C:\\windows\\system32\\ole32.dll", "ole32.dll", 0x7E000000, 0x100000);
    }
    std::string Walk(uint32_t framePointer, uint32_t address) {
        MemoryStream out;
        WriteCallStackFrames(framePointer, address, modules_, String("SETUP.EXE"), memory_, out);
        return Text(out);
    }
    Vector<ProcessModule> modules_;
    FakeMemory memory_;
};

TEST_F(CallStack, FollowsFramesUntilOneCantBeRead) {
    memory_.frames[0x0063FE58] = {0x0063FE88, 0x7E001000};
    memory_.frames[0x0063FE88] = {0x0063FF00, 0x00000010};
    memory_.symbols[0x00401234] = {std::string("CrashHere\0junk", 14), 14};
    memory_.symbols[0x7E001000] = {"CoInitializeEx", 14};
    // 0x0063FF00 can't be read: the walk ends after writing its line.
    EXPECT_EQ(Walk(0x0063FE58, 0x00401234),
              "0063FE58 00401234 SETUP.EXE CrashHere\r\n"
              "0063FE88 7E001000 OLE32.DLL CoInitializeEx\r\n"
              "0063FF00 00000010 \r\n");
}

TEST_F(CallStack, EndsAtZeroAddressOrUnalignedFrame) {
    memory_.frames[0x1000] = {0x1006, 0x401000};  // the next frame pointer is not a multiple of 4
    EXPECT_EQ(Walk(0x1000, 0x401000), "00001000 00401000 SETUP.EXE\r\n");
    memory_.frames[0x1000] = {0x2000, 0};
    EXPECT_EQ(Walk(0x1000, 0x401000), "00001000 00401000 SETUP.EXE\r\n");
    EXPECT_EQ(Walk(0x1002, 0x401000), "");
    EXPECT_EQ(Walk(0x1000, 0), "");
}

TEST_F(CallStack, WritesAtMost128Frames) {
    memory_.frames[0x2000] = {0x2000, 0x401000};  // a frame that points to itself
    std::string walk = Walk(0x2000, 0x401000);
    size_t lines = 0;
    for (size_t at = walk.find("\r\n"); at != std::string::npos; at = walk.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 128u);
}

TEST_F(CallStack, SymbolNamesAreBoundedAndTheOwnModulesCoInitializeExLeftOut) {
    memory_.symbols[0x401000] = {"CoInitializeEx", 14};           // own module: left out
    memory_.symbols[0x402000] = {"LongerNameThanStated", 6};      // stated length wins
    memory_.symbols[0x403000] = {std::string(2100, 'x'), 2100};   // at most 2000 characters
    memory_.symbols[0x404000] = {std::string("Nul\0led", 7), 7};  // up to the first zero byte
    EXPECT_EQ(Walk(0x1000, 0x401000), "00001000 00401000 SETUP.EXE\r\n");
    EXPECT_EQ(Walk(0x1000, 0x402000), "00001000 00402000 SETUP.EXE Longer\r\n");
    EXPECT_EQ(Walk(0x1000, 0x403000), "00001000 00403000 SETUP.EXE " + std::string(2000, 'x') + "\r\n");
    EXPECT_EQ(Walk(0x1000, 0x404000), "00001000 00404000 SETUP.EXE Nul\r\n");
}

TEST(ProcessModules, RangesAndOrder) {
    Vector<ProcessModule> modules;
    AddModule(modules, "b", "b.dll", 0x20000, 0x1000);
    AddModule(modules, "a", "a.dll", 0x10000, 0x1000);
    SortModulesByBase(modules);
    EXPECT_STREQ(modules[0].name.Text(), "a.dll");
    const ProcessModule* found = ModuleAt(modules, 0x10FFF);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name.Text(), "a.dll");
    EXPECT_EQ(ModuleAt(modules, 0x11000), nullptr);
    EXPECT_EQ(ModuleAt(modules, 0xFFFF), nullptr);
    EXPECT_STREQ(ModuleAt(modules, 0x20000)->name.Text(), "b.dll");
}

}  // namespace
