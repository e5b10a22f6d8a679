// The call stack of the running process: its memory read without risking
// a fault, its symbols from DBGHELP.DLL when the system has it.
#include <windows.h>
#include <dbghelp.h>

#include "crash/crash_guard.h"
#include "crash/crash_system.h"

namespace {

// A function of a loaded library by name; null when it is missing.
template <class Function>
Function Lookup(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

const char kDebugHelpLibrary[] = "DBGHELP.DLL";
// SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS: readable names, and symbols read
// only for the modules the walk asks about.
const DWORD kSymbolOptions = 0x2 | 0x4;

// A symbol record with room for the longest name the report shows.
union SymbolRecord {
    SYMBOL_INFO info;
    char bytes[sizeof(SYMBOL_INFO) + kSymbolNameCapacity];
};

typedef BOOL(WINAPI* SymInitializeFunction)(HANDLE, const char*, BOOL);
typedef BOOL(WINAPI* SymFromAddrFunction)(HANDLE, DWORD64, DWORD64*, SYMBOL_INFO*);
typedef DWORD(WINAPI* SymSetOptionsFunction)(DWORD);
typedef BOOL(WINAPI* SymCleanupFunction)(HANDLE);

class ProcessMemory : public CallStackMemory {
public:
    explicit ProcessMemory(SymFromAddrFunction symbolAt) : symbolAt_(symbolAt) {}

    bool ReadFrame(uint32_t address, uint32_t words[2]) override {
        SIZE_T read = 0;
        return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address), words,
                                 2 * sizeof(uint32_t), &read) &&
               read == 2 * sizeof(uint32_t);
    }

    bool Symbol(uint32_t address, const char** name, uint32_t* statedLength) override {
        if (!symbolAt_) return false;
        ZeroMemory(&record_, sizeof record_);
        record_.info.SizeOfStruct = sizeof(SYMBOL_INFO);
        record_.info.MaxNameLen = kSymbolNameCapacity;
        DWORD64 displacement = 0;
        if (!symbolAt_(GetCurrentProcess(), address, &displacement, &record_.info)) return false;
        *name = record_.info.Name;
        *statedLength = record_.info.NameLen;
        return true;
    }

private:
    SymFromAddrFunction symbolAt_;
    SymbolRecord record_;
};

struct WalkRequest {
    const Vector<ProcessModule>* modules;
    uint32_t framePointer;
    uint32_t instructionAddress;
    OutputStream* out;
    HMODULE debugHelp;
    SymCleanupFunction cleanup;
    bool initialised;
};

void Walk(void* context) {
    WalkRequest& request = *static_cast<WalkRequest*>(context);
    SymFromAddrFunction symbolAt = nullptr;
    if (request.debugHelp) {
        symbolAt = Lookup<SymFromAddrFunction>(request.debugHelp, "SymFromAddr");
        SymInitializeFunction initialise =
            Lookup<SymInitializeFunction>(request.debugHelp, "SymInitialize");
        SymSetOptionsFunction setOptions =
            Lookup<SymSetOptionsFunction>(request.debugHelp, "SymSetOptions");
        request.cleanup = Lookup<SymCleanupFunction>(request.debugHelp, "SymCleanup");
        if (setOptions) setOptions(kSymbolOptions);
        if (initialise) request.initialised = initialise(GetCurrentProcess(), nullptr, TRUE) != FALSE;
    }
    String ownName = ProgramFileName();
    ownName.ToUpper();
    ProcessMemory* memory = new ProcessMemory(symbolAt);
    WriteCallStackFrames(request.framePointer, request.instructionAddress, *request.modules, ownName, *memory,
                         *request.out);
    delete memory;
}

void CleanUp(void* context) {
    WalkRequest& request = *static_cast<WalkRequest*>(context);
    if (request.initialised && request.cleanup) request.cleanup(GetCurrentProcess());
}

}  // namespace

String ProgramFileName() {
    char path[MAX_PATH + 1] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char* name = path;
    for (const char* c = path; *c; ++c) {
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    }
    return String(name);
}

void WriteCallStackWith(const Vector<ProcessModule>& modules, uint32_t framePointer,
                        uint32_t instructionAddress, OutputStream& out) {
    WalkRequest request = {&modules, framePointer, instructionAddress, &out, nullptr, nullptr, false};
    request.debugHelp = LoadLibraryA(kDebugHelpLibrary);
    GuardedCall(Walk, &request);
    if (request.debugHelp) {
        GuardedCall(CleanUp, &request);
        FreeLibrary(request.debugHelp);
    }
}

void WriteCallStack(uint32_t framePointer, uint32_t instructionAddress, OutputStream& out) {
    Vector<ProcessModule> modules;
    ListModules(modules);
    WriteCallStackWith(modules, framePointer, instructionAddress, out);
}
