#include "uninstall/shared_files.h"

#include <windows.h>
#include <oleauto.h>

#include "core/nr_file.h"
#include "core/nr_registry.h"
#include "engine/component_registration.h"
#include "ui/message_boxes.h"
#include "uninstall/uninstall_run_state.h"
#include "uninstall/uninstall_texts.h"

namespace {

typedef HRESULT(WINAPI* UnregisterServerFunction)();

// The product's own code (a component's DllUnregisterServer, and the type
// library's loading) runs guarded: a fault in it is ignored like any other
// failure of the unregistration, and the run goes on.
struct ServerCall {
    const char* path;
    HMODULE module;  // still loaded when the call faulted
};

void CallUnregisterServer(void* context) {
    ServerCall& call = *static_cast<ServerCall*>(context);
    call.module = LoadLibraryA(call.path);
    if (call.module == nullptr) return;
    UnregisterServerFunction unregister = reinterpret_cast<UnregisterServerFunction>(
        reinterpret_cast<void*>(GetProcAddress(call.module, kDllUnregisterServer)));
    if (unregister != nullptr) unregister();
    FreeLibrary(call.module);
    call.module = nullptr;
}

void CallFreeLibrary(void* context) { FreeLibrary(static_cast<HMODULE>(context)); }

void UnregisterComponent(const String& path) {
    ServerCall call = {path.Text(), nullptr};
    // A library left loaded by its fault would keep its file from being
    // deleted; letting it go runs its code again, guarded too.
    if (!CallGuarded(CallUnregisterServer, &call) && call.module != nullptr)
        CallGuarded(CallFreeLibrary, call.module);
}

void CallUnregisterTypeLibrary(void* context) {
    const String& path = *static_cast<const String*>(context);
    int n = MultiByteToWideChar(CP_ACP, 0, path.Text(), -1, nullptr, 0);
    if (n <= 0) return;
    String wide;
    wchar_t* buffer = reinterpret_cast<wchar_t*>(wide.SetLength(n * 2));
    MultiByteToWideChar(CP_ACP, 0, path.Text(), -1, buffer, n);
    ITypeLib* library = nullptr;
    if (FAILED(LoadTypeLibEx(buffer, REGKIND_NONE, &library)) || library == nullptr) return;
    TLIBATTR* attributes = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&attributes)) && attributes != nullptr) {
        UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                          attributes->lcid, attributes->syskind);
        library->ReleaseTLibAttr(attributes);
    }
    library->Release();
}

void UnregisterTypeLibraryIn(const String& path) {
    CallGuarded(CallUnregisterTypeLibrary, const_cast<String*>(&path));
}

// Lowers one file's use count; when no use is left, unregisters the file
// (unless it is only counted) and deletes it. `rest` is what is left of the
// "SharedFiles" value after this entry: it is stored before the product's
// code runs, so that a run that ends inside that code (beyond what the guard
// catches) is followed by one that lowers no count twice.
void ReleaseSharedFile(UninstallRun& run, RegistryKey& counts, const SharedFileEntry& entry,
                       const String& rest) {
    const char* name = entry.path.Text();
    if (!counts.ValueExists(name)) return;
    int32_t count = counts.ReadInt(name, 0);
    if (count >= 1) {
        --count;
        if (count == 0)
            counts.DeleteValue(name);
        else
            counts.WriteInt(name, count);
        if (count >= 1) return;
    }
    if (entry.countOnly) return;
    if (entry.selfRegistering || entry.typeLibrary) run.productKey.WriteText(kValueSharedFiles, rest);
    if (entry.selfRegistering) UnregisterComponent(entry.path);
    if (entry.typeLibrary) UnregisterTypeLibraryIn(entry.path);
    if (!FileExists(entry.path)) return;
    if (run.Flag(kUninstallFlagAskShared) && !run.silent) {
        String question = FormatLanguageText(LanguageText(kLangSharedFileQuestion), name);
        if (!AskYesNo(question.Text(), LanguageText(kLangSharedFileCaption).Text())) return;
    }
    DeleteDiskFile(entry.path);
}

}  // namespace

void RemoveSharedFiles(UninstallRun& run) {
    String shared = run.productKey.ReadText(kValueSharedFiles);
    if (shared.IsEmpty()) return;
    RegistryKey counts;
    if (counts.Open(HKEY_LOCAL_MACHINE, kSharedDllsKey, kRegOpenOnly, kRegAccessReadWrite) ==
        kRegOpenFailed) {
        run.failureText.Append(kUninstallTextSharedRegistryError);
        return;
    }
    SharedFileEntry entry;
    while (TakeSharedFileEntry(shared, entry)) ReleaseSharedFile(run, counts, entry, shared);
    counts.Close();
    run.productKey.DeleteValue(kValueSharedFiles);
}
