// The registrations after the file loop: the font change broadcast, the
// use counts of shared files, COM self-registration, type libraries and
// driver INF files, and the run sequence's step that calls them in order.
#include <windows.h>
#include <oleauto.h>

#include "archive/product_flags.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "engine/component_registration_texts.h"
#include "engine/install_log.h"
#include "engine/installer_pages.h"
#include "engine/reboot_operations.h"
#include "uninstall/uninstall_record.h"

namespace {

// RegisterComponents sets these two in rising order, so the progress shown does not step back
// within this step.
const int kProgressPendingCleanup = 92;
const int kProgressComponents = 93;
const DWORD kSetupOemPath = 1;  // SPOST_PATH

typedef HRESULT(WINAPI* RegisterServerFunction)();
typedef HRESULT(WINAPI* LoadTypeLibFunction)(LPCOLESTR, ITypeLib**);
typedef HRESULT(WINAPI* RegisterTypeLibFunction)(ITypeLib*, LPCOLESTR, LPCOLESTR);
typedef BOOL(WINAPI* SetupCopyOemInfFunction)(PCSTR, PCSTR, DWORD, DWORD, PSTR, DWORD, PDWORD,
                                              PSTR*);

void WriteText(OutputStream& log, const char* text) { log.WriteString(String(text)); }

// The format must hold exactly one %s, since a single argument is passed on.
void WriteFormatted(OutputStream& log, const char* format, const char* argument) {
    String line;
    line.Format(format, argument);
    log.WriteString(line);
}

// --- COM self-registration ---
enum ServerOutcome { kServerLoadFailed, kServerNoEntry, kServerCalled };

// Carries the path in and the outcome out through the untyped context pointer of CallGuarded. The
// outcome has a meaning only when CallGuarded returned true.
struct ServerCall {
    const char* path;
    ServerOutcome outcome;
};

// Runs under CallGuarded, and loading is part of the guarded work because LoadLibraryA already
// executes the component's own start-up code. Keep objects with destructors out of the functions
// called this way: a caught exception jumps straight back to CallGuarded and runs no destructors
// here.
void CallRegisterServer(void* context) {
    ServerCall& call = *static_cast<ServerCall*>(context);
    HMODULE module = LoadLibraryA(call.path);
    // Anything below 32 is an error code of the 16-bit loader's tradition.
    if (reinterpret_cast<UINT_PTR>(module) < 32) {
        call.outcome = kServerLoadFailed;
        return;
    }
    RegisterServerFunction entry = reinterpret_cast<RegisterServerFunction>(
        reinterpret_cast<void*>(GetProcAddress(module, kRegisterServerEntry)));
    if (entry != nullptr) {
        entry();  // its result is not examined: calling it counts as registered
        call.outcome = kServerCalled;
    } else {
        call.outcome = kServerNoEntry;
    }
    FreeLibrary(module);
}

// --- Type libraries ---
struct TypeLibraryFunctions {
    // Set before the lookup and left set when it fails, so the library is searched for once per
    // process and not again for each type library.
    bool looked = false;
    HMODULE library = nullptr;
    LoadTypeLibFunction load = nullptr;
    RegisterTypeLibFunction registerLibrary = nullptr;
};

// The library stays loaded for the rest of the process, because the stored function pointers lead
// into it. A pointer that could not be found stays null, and the caller must test both.
TypeLibraryFunctions& TypeLibraries() {
    static TypeLibraryFunctions functions;
    if (!functions.looked) {
        functions.looked = true;
        functions.library = LoadLibraryA(kOleAutLibrary);
        if (functions.library != nullptr) {
            functions.load = reinterpret_cast<LoadTypeLibFunction>(
                reinterpret_cast<void*>(GetProcAddress(functions.library, kLoadTypeLib)));
            functions.registerLibrary = reinterpret_cast<RegisterTypeLibFunction>(
                reinterpret_cast<void*>(GetProcAddress(functions.library, kRegisterTypeLib)));
        }
    }
    return functions;
}

struct TypeLibraryCall {
    const char* path;
    uint32_t error;  // 0 on success; an HRESULT or a Win32 code otherwise
};

// Converts the path, loads the type library and registers it, leaving the result in the call's
// error field. It runs under CallGuarded, so a crash in the loader is logged as such and the next
// library is still tried.
void CallRegisterTypeLibrary(void* context) {
    TypeLibraryCall& call = *static_cast<TypeLibraryCall*>(context);
    TypeLibraryFunctions& functions = TypeLibraries();
    if (functions.load == nullptr || functions.registerLibrary == nullptr) {
        call.error = ERROR_CALL_NOT_IMPLEMENTED;
        return;
    }
    WCHAR widePath[kTypeLibraryPathMax];
    // The length -1 converts up to and including the terminator, so widePath can be used as a
    // string directly. A result of 0 is failure, for example when the path does not fit the
    // buffer.
    if (MultiByteToWideChar(CP_ACP, 0, call.path, -1, widePath, kTypeLibraryPathMax) == 0) {
        call.error = GetLastError();
        return;
    }
    ITypeLib* library = nullptr;
    HRESULT result = functions.load(widePath, &library);
    if (SUCCEEDED(result)) {
        // The last argument is the help folder; null registers the library without one.
        result = functions.registerLibrary(library, widePath, nullptr);
        // The loaded library is released whether or not its registration succeeded.
        library->Release();
    }
    // The loader's HRESULT names the reason; the thread's last error does not.
    call.error = SUCCEEDED(result) ? 0 : uint32_t(result);
}

// --- Drivers ---
struct DriverCall {
    SetupCopyOemInfFunction copy;
    const char* path;
    BOOL copied;
    uint32_t error;
    char storedName[kDriverNameMax];
};

// Copies one INF file into the system's INF folder and keeps the outcome, the error code and the
// stored path in the call structure, since CallGuarded hands back nothing but whether the call
// completed.
void CallCopyOemInf(void* context) {
    DriverCall& call = *static_cast<DriverCall*>(context);
    call.storedName[0] = 0;
    // The source location is null and the copy style 0; the stored path is written to storedName,
    // whose size is passed with it.
    call.copied = call.copy(call.path, nullptr, kSetupOemPath, 0, call.storedName, kDriverNameMax,
                            nullptr, nullptr);
    // Read directly after the copy, before another system call can replace the thread's last
    // error.
    call.error = call.copied ? 0 : GetLastError();
    // Forces a terminator, so reading the name as a string ends inside the buffer.
    call.storedName[kDriverNameMax - 1] = 0;
}

}  // namespace

// Posting returns at once; sending the broadcast would wait for other programs' windows, and a
// hanging one could stall the installation.
void AnnounceFontChange() { PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0); }

// Works through the files in list order, and a failure or crash in one does not stop the rest. A
// crash also goes to the failure text, while a failed load or a missing entry point is only
// logged.
void RegisterSelfRegisteringFiles(const Vector<String>& paths, OutputStream& log,
                                  String& failureText) {
    for (int32_t i = 0; i < paths.Count(); ++i) {
        const String& path = paths[i];
        WriteFormatted(log, kLogRegisteringCom, path.Text());
        ServerCall call = {path.Text(), kServerLoadFailed};
        if (!CallGuarded(CallRegisterServer, &call)) {
            WriteText(log, kLogCrashedLine);
            String paragraph;
            paragraph.Format(kFailureComCrashed, PathNamePart(path).Text());
            failureText.Append(paragraph);
            continue;
        }
        switch (call.outcome) {
            case kServerLoadFailed: WriteText(log, kLogLoadLibraryFailed); break;
            case kServerNoEntry: WriteText(log, kLogNoRegisterServer); break;
            case kServerCalled: WriteText(log, kLogOkLine); break;
        }
    }
}

void RegisterTypeLibraries(const Vector<String>& paths, OutputStream& log, String& failureText) {
    for (int32_t i = 0; i < paths.Count(); ++i) {
        const String& path = paths[i];
        WriteFormatted(log, kLogRegisteringTypeLibrary, path.Text());
        TypeLibraryCall call = {path.Text(), 0};
        if (!CallGuarded(CallRegisterTypeLibrary, &call)) {
            WriteText(log, kLogCrashedLine);
            String paragraph;
            paragraph.Format(kFailureTypeLibraryCrashed, PathNamePart(path).Text());
            failureText.Append(paragraph);
            continue;
        }
        if (call.error == 0) {
            WriteText(log, kLogOkLine);
        } else {
            WriteText(log, kLogFailedLine);
            // The code may be an HRESULT or a Win32 code; both go through the same text lookup.
            WriteFormatted(log, kLogErrorLine, SystemErrorText(call.error).Text());
        }
    }
}

// Loads the setup library once for the whole list and frees it on each way out after a successful
// load. Without the library or its copy function one line is logged and no driver is tried.
// Crashes and failures go to the log alone, as there is no failure text here.
void InstallDrivers(const Vector<String>& paths, OutputStream& log, UninstallRecord& record) {
    HMODULE library = LoadLibraryA(kSetupApiLibrary);
    if (library == nullptr) {
        WriteText(log, kLogNoSetupApi);
        return;
    }
    SetupCopyOemInfFunction copy = reinterpret_cast<SetupCopyOemInfFunction>(
        reinterpret_cast<void*>(GetProcAddress(library, kSetupCopyOemInf)));
    if (copy == nullptr) {
        WriteText(log, kLogNoCopyOemInf);
        FreeLibrary(library);
        return;
    }
    WriteText(log, kLogDriversReady);
    for (int32_t i = 0; i < paths.Count(); ++i) {
        String action;
        action.Format(kComponentActionFormat, kLogInstallingDriver, paths[i].Text());
        log.WriteString(action);
        DriverCall call;
        call.copy = copy;
        call.path = paths[i].Text();
        call.copied = FALSE;
        call.error = 0;
        call.storedName[0] = 0;
        if (!CallGuarded(CallCopyOemInf, &call)) {
            WriteText(log, kLogCrashedLine);
            continue;
        }
        if (!call.copied) {
            WriteFormatted(log, kLogDriverFailed, SystemErrorText(call.error).Text());
        } else if (call.storedName[0] == 0) {
            WriteText(log, kLogDriverNameUnknown);
        } else {
            WriteFormatted(log, kLogDriverInstalled, call.storedName);
            // Only a driver whose stored path is known is recorded, because the uninstall record
            // identifies it by that path.
            record.AddInfLine(String(call.storedName));
        }
    }
    FreeLibrary(library);
}

void RegisterComponents(InstallScript& script, RunState& state, InstalledFileLists& lists,
                        UninstallComponentTexts& out) {
    OutputStream& log = TheInstallLog();
    String& failureText = FailureText();
    if (lists.fontsChanged) AnnounceFontChange();

    ThePages().SetProgress(kProgressPendingCleanup);
    // Restart operations that earlier runs left for the files just written
    // would undo them.
    DropPendingOperations(lists.writtenPaths, &log);

    // The fonts text was gathered during the file loop, so this copy must come after the loop has
    // ended.
    out.fonts = TheComponentTexts().fonts;
    // What the installation being replaced counted is still counted for
    // this product; its entries are not counted again.
    out.sharedFiles = state.earlierSharedFiles;
    // For a product that can't be uninstalled no counts are raised, as nothing would lower them
    // later; the earlier installation's entries are still passed on.
    if (script.ProductFlag(kFlagCanUninstall)) {
        RegistrySharedUseCounts counts;
        // The text already holds the earlier entries here, which is what lets CountSharedFiles
        // skip them. Assigning it after this call would count them twice and lose the new ones.
        CountSharedFiles(lists.sharedFiles, counts, out.sharedFiles, log, failureText);
    }

    ThePages().SetProgress(kProgressComponents);
    RegisterSelfRegisteringFiles(lists.selfRegistration, log, failureText);
    RegisterTypeLibraries(lists.typeLibraries, log, failureText);
    // With an empty list InstallDrivers would still load the setup library and write a line to the
    // log.
    if (!lists.drivers.IsEmpty()) InstallDrivers(lists.drivers, log, TheUninstallRecord());
}
