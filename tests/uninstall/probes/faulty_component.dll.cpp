// A product library whose entry points break the way faulty components do:
// DllUnregisterServer and SetupUninstallOEMInfA write through a null
// pointer. A copy whose file name begins with "exit" ends the whole process
// in them instead, as code that no caller can catch would. Either first
// leaves a file named after the library with ".called" added, so that a
// test sees that the call was made.
#include <windows.h>

namespace {

HMODULE g_self = nullptr;
int* volatile g_nowhere = nullptr;

void LeaveMark() {
    char path[MAX_PATH + 8] = {};
    DWORD n = GetModuleFileNameA(g_self, path, MAX_PATH);
    lstrcpyA(path + n, ".called");
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

bool NamedExit() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(g_self, path, MAX_PATH);
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return (name[0] | 0x20) == 'e' && (name[1] | 0x20) == 'x' && (name[2] | 0x20) == 'i' &&
           (name[3] | 0x20) == 't';
}

void Break() {
    LeaveMark();
    if (NamedExit()) ExitProcess(7);
    *g_nowhere = 1;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_self = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllUnregisterServer() {
    Break();
    return S_OK;
}

extern "C" __declspec(dllexport) BOOL WINAPI SetupUninstallOEMInfA(const char*, DWORD, void*) {
    Break();
    return TRUE;
}
