// Component registration: what the system must be told about installed
// files. While the files are placed, the component host (a FileRulesHost)
// registers fonts, installs Windows Installer packages, registers
// control-panel applets and binds executables. After the file loop,
// RegisterComponents announces the font change, drops stale pending
// restart operations, raises the "SharedDLLs" use counts, calls the
// self-registration of COM components, registers type libraries and
// installs driver INF files. Every attempt is logged with its outcome;
// what the user must hear goes to the failure text; what the uninstaller
// needs goes to the uninstall record and to the texts of the uninstall key
// ("ProductFonts", "SharedFiles").
//
// The texts' format and the counting decisions are portable (with the use
// counts behind SharedUseCounts); the system calls are in the *_win32.cpp
// files.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_registry.h"
#include "core/nr_stream.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"
#include "engine/file_rules.h"
#include "engine/run_state.h"
#include "engine/uninstall_registration.h"

class UninstallRecord;

// --- Texts of the uninstall key ---
// Appends `"font name" "file name" ` to the fonts text ("ProductFonts").
// A double quote inside either text is doubled, the way the uninstaller
// reads it back. A font without a name is left out: the uninstaller stops
// at the first empty name and would keep every font after it.
void AppendFontEntry(String& fontsText, const String& fontName, const String& fileName);
// A shared-file list entry (path with its mark) in double quotes.
String QuoteSharedEntry(const String& entry);

// --- Shared-file use counts ---
// The store of the use counts (the "SharedDLLs" key of the system).
class SharedUseCounts {
public:
    virtual ~SharedUseCounts() {}
    // Opens the existing store; 0, else the system error code.
    virtual uint32_t Open() = 0;
    // The count of a path; 0 when it has none.
    virtual uint32_t Read(const String& path) = 0;
    // 0, else the system error code.
    virtual uint32_t Write(const String& path, uint32_t count) = 0;
    virtual void Close() = 0;
};

// Raises the use count of every entry of the shared-file list once: an
// entry whose quoted form is already in `sharedText` (letter case ignored)
// was counted before, by this run or by the installation being replaced.
// Counted entries are appended to `sharedText` (";"-separated); an entry
// whose count could not be written is logged and left out. When the store
// can't be opened nothing is counted and the failure text says so.
void CountSharedFiles(const Vector<String>& sharedFiles, SharedUseCounts& counts,
                      String& sharedText, OutputStream& log, String& failureText);

// --- What the file loop leaves for the uninstall key ---
struct ComponentTexts {
    String fonts;  // the fonts text, built while fonts are registered
};
ComponentTexts& TheComponentTexts();

// --- The host the file rules call while placing files ---
// Fonts (the fonts key, the font resource, the fonts text), Windows
// Installer packages (MSI.DLL looked up at run time), control-panel
// applets and binding (imagehlp looked up at run time).
class ComponentHost : public FileRulesHost {
public:
    ComponentHost(OutputStream& log, String& failureText, UninstallRecord& record,
                  ComponentTexts& texts)
        : log_(log), failureText_(failureText), record_(record), texts_(texts) {}

    void RegisterFont(const String& fontName, const String& path, bool permanent) override;
    void InstallPackage(const String& path, uint32_t interfaceLevel) override;
    void RegisterApplet(const String& valueName, const String& path) override;
    void BindExecutable(const String& path) override;

private:
    OutputStream& log_;
    String& failureText_;
    UninstallRecord& record_;
    ComponentTexts& texts_;
};

// The host of the run (the process-wide log, failure text, uninstall
// record and component texts). The native build answers with a host that
// does nothing.
FileRulesHost& TheComponentHost();

// --- After the file loop (component_registration_win32.cpp) ---
// The run sequence's step between the file loop (progress 91) and the
// shortcuts: the font change, the pending-operations cleanup (92), the use
// counts (when the product can be uninstalled), then (93) COM components,
// type libraries and drivers. Fills `out` for the uninstall key; the
// shared-files text starts from the earlier installation's.
void RegisterComponents(InstallScript& script, RunState& state, InstalledFileLists& lists,
                        UninstallComponentTexts& out);

// The pieces, for the run and for tests.
void AnnounceFontChange();
void RegisterSelfRegisteringFiles(const Vector<String>& paths, OutputStream& log,
                                  String& failureText);
void RegisterTypeLibraries(const Vector<String>& paths, OutputStream& log, String& failureText);
void InstallDrivers(const Vector<String>& paths, OutputStream& log, UninstallRecord& record);

// The system's use counts: a key below HKEY_LOCAL_MACHINE ("SharedDLLs"
// unless a test names another root and key).
class RegistrySharedUseCounts : public SharedUseCounts {
public:
    RegistrySharedUseCounts();
    RegistrySharedUseCounts(HKEY root, const char* keyPath);
    uint32_t Open() override;
    uint32_t Read(const String& path) override;
    uint32_t Write(const String& path, uint32_t count) override;
    void Close() override;

private:
    HKEY root_;
    String keyPath_;
    RegistryKey key_;
};

// Calls `function(context)`; false when it raised a processor exception
// (access violation, illegal instruction, ...), which is then caught here
// instead of ending the process. Always calls it; without the system's
// vectored handlers (Windows 9x) an exception is not caught.
bool CallGuarded(void (*function)(void*), void* context);
