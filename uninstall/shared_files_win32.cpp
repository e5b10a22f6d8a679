#include "uninstall/shared_files.h"

#include <windows.h>
#include <oleauto.h>

#include "core/nr_file.h"
#include "core/nr_registry.h"
#include "ui/message_boxes.h"
#include "uninstall/uninstall_run_state.h"
#include "uninstall/uninstall_texts.h"

namespace {

typedef HRESULT(WINAPI* UnregisterServerFunction)();

void UnregisterComponent(const String& path) {
    HMODULE module = LoadLibraryA(path.Text());
    if (module == nullptr) return;
    UnregisterServerFunction unregister = reinterpret_cast<UnregisterServerFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, kDllUnregisterServer)));
    if (unregister != nullptr) unregister();
    FreeLibrary(module);
}

void UnregisterTypeLibraryIn(const String& path) {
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

// Lowers one file's use count; when no use is left, unregisters the file
// (unless it is only counted) and deletes it.
void ReleaseSharedFile(UninstallRun& run, RegistryKey& counts, const SharedFileEntry& entry) {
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
    while (TakeSharedFileEntry(shared, entry)) ReleaseSharedFile(run, counts, entry);
    counts.Close();
    run.productKey.DeleteValue(kValueSharedFiles);
}
