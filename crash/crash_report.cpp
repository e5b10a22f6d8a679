// The report text from a crash record and the facts about the process, and
// the walk over EBP frames.
#include "crash/crash_report.h"

#include <string.h>

#include "core/nr_format.h"
#include "crash/crash_texts.h"

namespace {

// The registers after the flags, in the order of their labels.
const uint32_t CrashRegisters::*const kRegisterFields[] = {
    &CrashRegisters::eax, &CrashRegisters::ebx, &CrashRegisters::ecx, &CrashRegisters::edx,
    &CrashRegisters::edi, &CrashRegisters::esi, &CrashRegisters::eip, &CrashRegisters::ebp,
    &CrashRegisters::esp, &CrashRegisters::cs,  &CrashRegisters::ds,  &CrashRegisters::es,
    &CrashRegisters::fs,  &CrashRegisters::gs,  &CrashRegisters::ss,
};
static_assert(sizeof kRegisterFields / sizeof kRegisterFields[0] ==
                  sizeof kReportRegisterLabels / sizeof kReportRegisterLabels[0],
              "one label per register");

// Writes a labelled line: the label, the text and CR LF.
bool WriteLabelled(OutputStream& out, const char* label, const String& text) {
    return out.WriteText(label) && out.WriteString(text) && out.WriteText(kLineEnd);
}

bool WriteRegisters(OutputStream& out, const CrashRegisters& registers) {
    bool ok = out.WriteFormat(kReportRegisters, registers.flags);
    for (size_t i = 0; i < sizeof kRegisterFields / sizeof kRegisterFields[0]; ++i)
        ok = out.WriteFormat(kReportRegister, kReportRegisterLabels[i], registers.*kRegisterFields[i]) && ok;
    return ok;
}

}  // namespace

bool WriteCrashReportHead(const CrashRecord& record, const CrashReportFacts& facts, OutputStream& out) {
    const char* name = ExceptionName(record.code);
    bool ok = out.WriteText(kReportException) && out.WriteText(name ? name : "") && out.WriteText(kLineEnd);
    ok = out.WriteText(kReportProduct) && out.WriteString(facts.applicationName) && out.WriteText(" ") &&
         out.WriteString(facts.applicationVersion) && out.WriteText(kLineEnd) && ok;
    ok = out.WriteFormat(kReportCodeAndAddress, record.code, record.address) && ok;
    if (facts.modulesKnown) {
        for (int32_t i = 0; i < facts.modules.Count(); ++i) {
            const ProcessModule& module = facts.modules[i];
            if (module.Holds(record.address)) ok = WriteLabelled(out, kReportModule, module.name) && ok;
        }
    }
    if (record.code == kCodeAccessViolation)
        ok = out.WriteFormat(kReportReadWrite, record.write ? kReportWrite : kReportRead,
                             record.accessedAddress) && ok;
    ok = out.WriteFormat(kReportThreads, facts.threadId, facts.mainThreadId) && ok;
    if (facts.timesKnown) {
        ok = out.WriteText(kReportTimes) && out.WriteString(FormatDurationSeconds(facts.secondsSinceStart)) &&
             out.WriteText(kReportTimesSeparator) &&
             out.WriteString(FormatDurationMilliseconds(facts.kernelMilliseconds)) &&
             out.WriteText(kReportTimesSeparator) &&
             out.WriteString(FormatDurationMilliseconds(facts.userMilliseconds)) && out.WriteText(kLineEnd) && ok;
    }
    ok = WriteLabelled(out, kReportOs, facts.osName) && ok;
    ok = WriteLabelled(out, kReportBrowser, facts.browserVersion) && ok;
    ok = WriteLabelled(out, kReportLanguage, facts.languageName) && ok;
    ok = out.WriteFormat(kReportLocale, facts.localeId, facts.codePage) && ok;
    if (facts.outOfMemoryOccurred) ok = out.WriteText(kReportOutOfMemory) && ok;
    ok = WriteRegisters(out, record.registers) && ok;
    if (facts.modulesKnown) {
        ok = out.WriteText(kReportModules) && ok;
        for (int32_t i = 0; i < facts.modules.Count(); ++i) {
            const ProcessModule& module = facts.modules[i];
            ok = out.WriteFormat(kReportModuleLine, module.base, module.base + module.size - 1,
                                 module.path.Text()) && ok;
        }
    }
    return out.WriteText(kReportCallStack) && ok;
}

String SymbolNameText(const char* name, uint32_t statedLength) {
    uint32_t limit = statedLength < kSymbolNameCapacity ? statedLength : kSymbolNameCapacity;
    const void* zero = memchr(name, 0, limit);
    if (zero) limit = static_cast<uint32_t>(static_cast<const char*>(zero) - name);
    return String(name, static_cast<int32_t>(limit));
}

void WriteCallStackFrames(uint32_t framePointer, uint32_t instructionAddress,
                          const Vector<ProcessModule>& modules, const String& ownModuleName,
                          CallStackMemory& memory, OutputStream& out) {
    for (int frame = 0; frame < kMaxCallStackFrames; ++frame) {
        if (instructionAddress == 0 || framePointer % 4 != 0) return;
        const ProcessModule* module = ModuleAt(modules, instructionAddress);
        String moduleName = module ? module->name : String();
        moduleName.ToUpper();
        const char* symbol = nullptr;
        uint32_t statedLength = 0;
        if (memory.Symbol(instructionAddress, &symbol, &statedLength)) {
            String symbolName = SymbolNameText(symbol, statedLength);
            bool ownModule = module && moduleName == ownModuleName;
            if (!(ownModule && symbolName == kMisleadingOwnSymbol)) {
                moduleName.AppendChar(' ');
                moduleName.Append(symbolName);
            }
        }
        out.WriteFormat(kReportFrameLine, framePointer, instructionAddress, moduleName.Text());
        out.WriteText(kLineEnd);
        uint32_t words[2];
        if (!memory.ReadFrame(framePointer, words)) return;
        framePointer = words[0];
        instructionAddress = words[1];
    }
}
