// Replacing the icon of a written executable through BeginUpdateResourceA,
// UpdateResourceA and EndUpdateResourceA, looked up at run time because the
// Windows 9x family lacks them.
#include "engine/uninstaller_icon.h"

#include <windows.h>

namespace {

const char kKernelModule[] = "kernel32.dll";
const char kBeginName[] = "BeginUpdateResourceA";
const char kUpdateName[] = "UpdateResourceA";
const char kEndName[] = "EndUpdateResourceA";

const WORD kIconLanguage = 1033;
const WORD kGroupIconId = 1;
const DWORD kErrorFunctionMissing = 1154;

typedef HANDLE(WINAPI* BeginFunction)(LPCSTR, BOOL);
typedef BOOL(WINAPI* UpdateFunction)(HANDLE, LPCSTR, LPCSTR, WORD, LPVOID, DWORD);
typedef BOOL(WINAPI* EndFunction)(HANDLE, BOOL);

struct UpdateFunctions {
    BeginFunction begin = nullptr;
    UpdateFunction update = nullptr;
    EndFunction end = nullptr;
};

bool LookUp(UpdateFunctions& f) {
    HMODULE kernel = GetModuleHandleA(kKernelModule);
    if (kernel != nullptr) {
        f.begin = reinterpret_cast<BeginFunction>(reinterpret_cast<void*>(GetProcAddress(kernel, kBeginName)));
        f.update = reinterpret_cast<UpdateFunction>(reinterpret_cast<void*>(GetProcAddress(kernel, kUpdateName)));
        f.end = reinterpret_cast<EndFunction>(reinterpret_cast<void*>(GetProcAddress(kernel, kEndName)));
    }
    if (f.begin && f.update && f.end) return true;
    SetLastError(kErrorFunctionMissing);
    return false;
}

bool Update(const UpdateFunctions& f, HANDLE handle, LPCSTR type, WORD id, const String& data) {
    return f.update(handle, type, MAKEINTRESOURCEA(id), kIconLanguage, const_cast<char*>(data.Data()),
                    static_cast<DWORD>(data.Length())) != FALSE;
}

}  // namespace

IconReplacement ReplaceExecutableIcon(const String& path, const IconResources& resources) {
    UpdateFunctions f;
    if (!LookUp(f)) return kIconOpenFailed;
    HANDLE handle = f.begin(path.Text(), FALSE);
    if (handle == nullptr) return kIconOpenFailed;
    bool ok = true;
    for (int32_t i = 0; ok && i < resources.images.Count(); ++i)
        ok = Update(f, handle, RT_ICON, static_cast<WORD>(i + 1), resources.images[i]);
    if (ok) ok = Update(f, handle, RT_GROUP_ICON, kGroupIconId, resources.groupDirectory);
    if (!ok) {
        DWORD error = GetLastError();
        f.end(handle, TRUE);
        SetLastError(error);
        return kIconUpdateFailed;
    }
    return f.end(handle, FALSE) ? kIconReplaced : kIconUpdateFailed;
}
