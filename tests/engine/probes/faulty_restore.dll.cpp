// Stands in for the System Restore client library ("srclient.dll") with a
// SRSetRestorePointW that writes through a null pointer.
#include <windows.h>

namespace {
int* volatile g_nowhere = nullptr;
}

extern "C" __declspec(dllexport) BOOL WINAPI SRSetRestorePointW(void*, void*) {
    *g_nowhere = 1;
    return TRUE;
}
