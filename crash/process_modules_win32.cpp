// Listing the process's modules: tool help (kernel32, or tlhelp32 on the
// systems that kept it apart), else psapi. All functions are looked up by
// name.
#include <windows.h>
#include <tlhelp32.h>

#include "crash/crash_guard.h"
#include "crash/crash_system.h"

namespace {

// A function of a loaded library by name; null when it is missing.
template <class Function>
Function Lookup(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

typedef HANDLE(WINAPI* CreateSnapshotFunction)(DWORD, DWORD);
typedef BOOL(WINAPI* ModuleWalkFunction)(HANDLE, MODULEENTRY32*);
typedef BOOL(WINAPI* EnumModulesFunction)(HANDLE, HMODULE*, DWORD, DWORD*);
typedef BOOL(WINAPI* ModuleInformationFunction)(HANDLE, HMODULE, void*, DWORD);
typedef DWORD(WINAPI* ModuleTextFunction)(HANDLE, HMODULE, char*, DWORD);

const char* const kToolHelpLibraries[] = {"kernel32.dll", "tlhelp32.dll"};
const char kPsapiLibrary[] = "psapi.dll";
const DWORD kModuleTextCapacity = 1023;

// MODULEINFO of psapi.h.
struct ModuleInformation {
    void* base;
    DWORD size;
    void* entryPoint;
};

void AddModule(Vector<ProcessModule>& modules, const char* path, const char* name, uint32_t base, uint32_t size) {
    ProcessModule* module = modules.AddDefault();
    module->path = path;
    module->name = name;
    module->base = base;
    module->size = size;
}

bool ListWithToolHelp(Vector<ProcessModule>& modules) {
    for (const char* libraryName : kToolHelpLibraries) {
        HMODULE library = LoadLibraryA(libraryName);
        if (!library) continue;
        CreateSnapshotFunction createSnapshot =
            Lookup<CreateSnapshotFunction>(library, "CreateToolhelp32Snapshot");
        ModuleWalkFunction first = Lookup<ModuleWalkFunction>(library, "Module32First");
        ModuleWalkFunction next = Lookup<ModuleWalkFunction>(library, "Module32Next");
        if (createSnapshot && first && next) {
            HANDLE snapshot = createSnapshot(TH32CS_SNAPMODULE, 0);
            if (snapshot != INVALID_HANDLE_VALUE) {
                MODULEENTRY32 entry;
                entry.dwSize = sizeof entry;
                for (BOOL more = first(snapshot, &entry); more; more = next(snapshot, &entry)) {
                    entry.szExePath[sizeof entry.szExePath - 1] = '\0';
                    entry.szModule[sizeof entry.szModule - 1] = '\0';
                    AddModule(modules, entry.szExePath, entry.szModule,
                              reinterpret_cast<uint32_t>(entry.modBaseAddr), entry.modBaseSize);
                    entry.dwSize = sizeof entry;
                }
                CloseHandle(snapshot);
            }
            FreeLibrary(library);
            return !modules.IsEmpty();
        }
        FreeLibrary(library);
    }
    return false;
}

bool ListWithPsapi(Vector<ProcessModule>& modules) {
    HMODULE library = LoadLibraryA(kPsapiLibrary);
    if (!library) return false;
    EnumModulesFunction enumModules =
        Lookup<EnumModulesFunction>(library, "EnumProcessModules");
    ModuleInformationFunction information =
        Lookup<ModuleInformationFunction>(library, "GetModuleInformation");
    ModuleTextFunction fileName = Lookup<ModuleTextFunction>(library, "GetModuleFileNameExA");
    ModuleTextFunction baseName = Lookup<ModuleTextFunction>(library, "GetModuleBaseNameA");
    HANDLE process = GetCurrentProcess();
    DWORD needed = 0;
    if (enumModules && information && fileName && baseName && enumModules(process, nullptr, 0, &needed) &&
        needed > 0) {
        DWORD count = needed / sizeof(HMODULE);
        HMODULE* handles = new HMODULE[count];
        DWORD filled = 0;
        if (enumModules(process, handles, count * sizeof(HMODULE), &filled)) {
            if (filled / sizeof(HMODULE) < count) count = filled / sizeof(HMODULE);
            for (DWORD i = 0; i < count; ++i) {
                ModuleInformation info = {};
                if (!information(process, handles[i], &info, sizeof info)) continue;
                char path[kModuleTextCapacity + 1] = {};
                char name[kModuleTextCapacity + 1] = {};
                fileName(process, handles[i], path, kModuleTextCapacity);
                baseName(process, handles[i], name, kModuleTextCapacity);
                AddModule(modules, path, name, reinterpret_cast<uint32_t>(info.base), info.size);
            }
        }
        delete[] handles;
    }
    FreeLibrary(library);
    return !modules.IsEmpty();
}

void ListModulesUnguarded(void* context) {
    Vector<ProcessModule>& modules = *static_cast<Vector<ProcessModule>*>(context);
    if (!ListWithToolHelp(modules)) {
        modules.Clear();
        ListWithPsapi(modules);
    }
}

}  // namespace

bool ListModules(Vector<ProcessModule>& modules) {
    modules.Clear();
    if (!GuardedCall(ListModulesUnguarded, &modules)) {
        modules.Clear();
        return false;
    }
    SortModulesByBase(modules);
    return !modules.IsEmpty();
}
