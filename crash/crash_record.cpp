// Exception names, the pass-through codes and the module list helpers.
#include "crash/crash_record.h"

#include "crash/crash_texts.h"

namespace {

// Debugger events, a noncontinuable exception (the system's own report of
// a handler that tried to continue) and a C++ exception on its way to a
// handler further up are not crashes of their own.
const uint32_t kPassThroughCodes[] = {0x80000003u, 0x80000004u, 0xC0000025u, 0xE06D7363u};

int CompareBase(const ProcessModule& a, const ProcessModule& b) {
    if (a.base != b.base) return a.base < b.base ? -1 : 1;
    return 0;
}

}  // namespace

const char* ExceptionName(uint32_t code) {
    for (const ExceptionNameEntry& entry : kExceptionNames) {
        if (entry.code == code) return entry.text;
    }
    return nullptr;
}

bool IsPassThroughCode(uint32_t code) {
    for (uint32_t passed : kPassThroughCodes) {
        if (passed == code) return true;
    }
    return false;
}

bool ProcessModule::Holds(uint32_t address) const {
    return size != 0 && address >= base && address - base <= size - 1;
}

void SortModulesByBase(Vector<ProcessModule>& modules) { modules.Sort(CompareBase); }

const ProcessModule* ModuleAt(const Vector<ProcessModule>& modules, uint32_t address) {
    for (int32_t i = 0; i < modules.Count(); ++i) {
        const ProcessModule& module = modules[i];
        if (module.Holds(address)) return &module;
    }
    return nullptr;
}
