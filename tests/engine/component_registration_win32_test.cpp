// The component registrations under Wine: use counts in the system's
// "SharedDLLs" key (a throwaway value, removed afterwards) and in a missing
// key, COM self-registration and type libraries on their failure roads and
// with a system type library, the guard around a component that crashes,
// drivers, packages, control-panel applets, fonts and binding, each read
// back from the log, the failure text, the registry and the files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/nr_file.h"
#include "core/nr_filestamp.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_stream.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "engine/component_registration_texts.h"
#include "tests/engine/engine_io_fixture.h"
#include "uninstall/uninstall_record.h"

namespace {

std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }
HKEY Hklm() { return RegistryRootHandle(kRootLocalMachine); }
HKEY Hkcu() { return RegistryRootHandle(kRootCurrentUser); }

String UniqueName() {
    static int counter = 0;
    String name;
    name.Format("OstrivaneTest-%lu-%lu-%d", GetCurrentProcessId(), GetTickCount(), ++counter);
    return name;
}

String SystemFolder() {
    char buffer[MAX_PATH];
    UINT n = GetSystemDirectoryA(buffer, MAX_PATH);
    return String(buffer, int32_t(n));
}

// Makes a key below HKEY_LOCAL_MACHINE exist for the test; removes it
// afterwards when the test made it.
class KeyPresence {
public:
    explicit KeyPresence(const char* path) : path_(path) {
        made_ = !RegistryKey::Exists(Hklm(), path, true);
        if (made_) {
            RegistryKey key;
            key.Open(Hklm(), path);
        }
    }
    ~KeyPresence() { Remove(); }
    bool Made() const { return made_; }
    void Remove() {
        if (made_) RegistryKey::DeleteKeyAt(Hklm(), path_.Text());
        made_ = false;
    }

private:
    String path_;
    bool made_;
};

int32_t ReadDword(HKEY root, const char* key, const String& name, bool& present) {
    RegistryKey k;
    RegistryValue value;
    present = k.Open(root, key, kRegOpenOnly, kRegAccessRead) != kRegOpenFailed &&
              k.Read(name.Text(), value) && value.kind == kRegValueInteger;
    return value.integer;
}

String ReadText(HKEY root, const char* key, const String& name) {
    RegistryKey k;
    if (k.Open(root, key, kRegOpenOnly, kRegAccessRead) == kRegOpenFailed) return String();
    return k.ReadText(name.Text());
}

Vector<String> List(const String& a) {
    Vector<String> list;
    list.Add(a);
    return list;
}

TEST(ComponentUseCounts, SharedDllsCountRisesOncePerInstallation) {
    KeyPresence key(kSharedDllsKey);
    String path = JoinPath(SystemFolder(), UniqueName() + ".dll");
    struct Cleanup {
        String name;
        ~Cleanup() { RegistryKey::DeleteValueAt(Hklm(), kSharedDllsKey, name.Text()); }
    } cleanup{path};

    Vector<String> shared;
    shared.Add(path + "^");
    shared.Add(path + "^");  // listed twice by one installation
    bool present = false;
    for (uint32_t run = 1; run <= 2; ++run) {
        RegistrySharedUseCounts counts;
        String text;
        MemoryStream log;
        String failures;
        CountSharedFiles(shared, counts, text, log, failures);
        EXPECT_EQ(ReadDword(Hklm(), kSharedDllsKey, path, present), int32_t(run));
        EXPECT_TRUE(present);
        EXPECT_EQ(Std(text), "\"" + Std(path) + "^\"");
        EXPECT_TRUE(failures.IsEmpty());
        EXPECT_TRUE(log.Buffer().IsEmpty());
    }

    // A reinstallation that carries the earlier text counts nothing again;
    // the same file as a type library is another use.
    shared.Add(path + "\xA9");
    RegistrySharedUseCounts counts;
    String text = String("\"") + path + "^\"";
    MemoryStream log;
    String failures;
    CountSharedFiles(shared, counts, text, log, failures);
    EXPECT_EQ(ReadDword(Hklm(), kSharedDllsKey, path, present), 3);
    EXPECT_EQ(Std(text), "\"" + Std(path) + "^\";\"" + Std(path) + "\xA9\"");
}

TEST(ComponentUseCounts, MissingKeyCountsNothing) {
    String keyPath = String("Software\\OstrivaneTest\\") + UniqueName();
    RegistrySharedUseCounts counts(Hkcu(), keyPath.Text());
    String text;
    MemoryStream log;
    String failures;
    CountSharedFiles(List("C:\\x.dll^"), counts, text, log, failures);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(Std(failures), kSharedCountsUnavailable);
    EXPECT_FALSE(RegistryKey::Exists(Hkcu(), keyPath.Text(), true));
}

void WriteThroughNull(void*) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

void CountCall(void* context) { ++*static_cast<int*>(context); }

LONG WINAPI MarkerFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

TEST(ComponentGuard, CrashInsideIsCaughtAndTheProcessFilterComesBack) {
    LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(MarkerFilter);
    EXPECT_FALSE(CallGuarded(WriteThroughNull, nullptr));
    EXPECT_FALSE(CallGuarded(WriteThroughNull, nullptr));  // the guard still works
    int calls = 0;
    EXPECT_TRUE(CallGuarded(CountCall, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(SetUnhandledExceptionFilter(before), MarkerFilter);
}

// The test program itself serves as a self-registering component: loading
// its own file gives its module back, and this is the entry point found.
int g_registerCalls = 0;
bool g_registerCrashes = false;

}  // namespace

extern "C" __attribute__((dllexport)) HRESULT DllRegisterServer() {
    ++g_registerCalls;
    if (g_registerCrashes) WriteThroughNull(nullptr);
    return S_OK;
}

namespace {

String OwnProgram() {
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
    return String(self, int32_t(n));
}

TEST(ComponentSelfRegistration, EntryPointCalledAndACrashReported) {
    String self = OwnProgram();
    Vector<String> paths;
    paths.Add(self);
    paths.Add(self);
    g_registerCalls = 0;
    g_registerCrashes = false;
    MemoryStream log;
    String failures;
    RegisterSelfRegisteringFiles(paths, log, failures);
    EXPECT_EQ(g_registerCalls, 2);
    std::string ok = "Registering COM File \"" + Std(self) + "\"...OK\r\n";
    EXPECT_EQ(Std(log.Buffer()), ok + ok);
    EXPECT_TRUE(failures.IsEmpty());

    g_registerCrashes = true;
    MemoryStream crashLog;
    RegisterSelfRegisteringFiles(paths, crashLog, failures);
    g_registerCrashes = false;
    std::string crashed = "Registering COM File \"" + Std(self) + "\"...CRASHED!\r\n";
    EXPECT_EQ(Std(crashLog.Buffer()), crashed + crashed);
    std::string paragraph = "Crashed while registering COM file " + Std(PathNamePart(self)) + "\r\n";
    EXPECT_EQ(Std(failures), paragraph + paragraph);
}

TEST(ComponentSelfRegistration, FailureRoadsAreLoggedOnly) {
    EngineScratchFolder folder;
    String notLibrary = folder.File("notes.dll");
    ASSERT_EQ(SaveFile(notLibrary, String("not a library")), 0);
    String noEntry = JoinPath(SystemFolder(), "kernel32.dll");
    Vector<String> paths;
    paths.Add(notLibrary);
    paths.Add(noEntry);
    MemoryStream log;
    String failures;
    RegisterSelfRegisteringFiles(paths, log, failures);
    EXPECT_EQ(Std(log.Buffer()), "Registering COM File \"" + Std(notLibrary) + "\"...LoadLibrary() Failed\r\n" +
                                     "Registering COM File \"" + Std(noEntry) +
                                     "\"...GetProcAddress(\"DllRegisterServer\") Failed\r\n");
    EXPECT_TRUE(failures.IsEmpty());
    EXPECT_TRUE(FileExists(notLibrary));  // stays installed
}

TEST(ComponentTypeLibraries, SystemLibraryRegistersAndAFakeOneFails) {
    EngineScratchFolder folder;
    String fake = folder.File("fake.tlb");
    ASSERT_EQ(SaveFile(fake, String("no type library here")), 0);
    String stdole = JoinPath(SystemFolder(), "stdole2.tlb");
    ASSERT_TRUE(FileExists(stdole));
    Vector<String> paths;
    paths.Add(stdole);
    paths.Add(fake);
    MemoryStream log;
    String failures;
    RegisterTypeLibraries(paths, log, failures);
    std::string text = Std(log.Buffer());
    std::string okLine = "Registering Type Library \"" + Std(stdole) + "\"...OK\r\n";
    std::string failedHead = "Registering Type Library \"" + Std(fake) + "\"...FAILED\r\n";
    ASSERT_EQ(text.compare(0, okLine.size(), okLine), 0) << text;
    std::string rest = text.substr(okLine.size());
    ASSERT_EQ(rest.compare(0, failedHead.size(), failedHead), 0) << text;
    // Then the loader's reason (Wine has no text for some of its codes)
    // on a line of its own.
    EXPECT_GE(rest.size(), failedHead.size() + 2);
    EXPECT_EQ(rest.substr(rest.size() - 2), "\r\n");
    EXPECT_EQ(rest.find("\r\n", failedHead.size()), rest.size() - 2) << text;
    EXPECT_TRUE(failures.IsEmpty());
}

TEST(ComponentDrivers, InstalledInfIsRecordedAndMissingOneFails) {
    EngineScratchFolder folder;
    String inf = folder.File("ostrivane.inf");
    ASSERT_EQ(SaveFile(inf, String("[Version]\r\nSignature=\"$Chicago$\"\r\nClass=Unknown\r\n"
                                   "Provider=%Maker%\r\n\r\n[Strings]\r\nMaker=\"Ostrivane Test\"\r\n")),
              0);
    String missing = folder.File("missing.inf");
    Vector<String> paths;
    paths.Add(missing);
    paths.Add(inf);
    MemoryStream log;
    UninstallRecord record;
    InstallDrivers(paths, log, record);
    std::string text = Std(log.Buffer());
    std::string head = "\r\nInstalling driver \"" + Std(missing) + "\"...FAILED!  ";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    std::string second = "Installing driver \"" + Std(inf) + "\"...";
    size_t at = text.find(second);
    ASSERT_NE(at, std::string::npos) << text;
    std::string outcome = text.substr(at + second.size());
    std::string installed = "OK\r\nFinal driver location: ";
    if (outcome.compare(0, installed.size(), installed) == 0) {
        std::string stored = outcome.substr(installed.size(), outcome.size() - installed.size() - 2);
        EXPECT_EQ(Std(record.infLines), stored + "\r\n");
        // Take the copy back out of the system's INF folder.
        typedef BOOL(WINAPI * UninstallInf)(PCSTR, DWORD, PVOID);
        HMODULE setupapi = LoadLibraryA("setupapi.dll");
        UninstallInf remove =
            reinterpret_cast<UninstallInf>(reinterpret_cast<void*>(GetProcAddress(setupapi, "SetupUninstallOEMInfA")));
        if (remove != nullptr) remove(Std(PathNamePart(String(stored.c_str()))).c_str(), 1, nullptr);
        else DeleteFileA(stored.c_str());
        FreeLibrary(setupapi);
    } else {
        EXPECT_EQ(outcome, std::string(kLogDriverNameUnknown));
        EXPECT_TRUE(record.infLines.IsEmpty());
    }
}

TEST(ComponentHostPackages, FailedPackageGoesToLogAndFailureText) {
    EngineScratchFolder folder;
    String package = folder.File("missing.msi");
    MemoryStream log;
    String failures;
    UninstallRecord record;
    ComponentTexts texts;
    ComponentHost host(log, failures, record, texts);
    host.InstallPackage(package, 2);  // no user interface
    std::string text = Std(log.Buffer());
    std::string head = "Installing MSI package \"" + Std(package) + "\"...FAILED code ";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    uint32_t code = uint32_t(atol(text.c_str() + head.size()));
    EXPECT_NE(code, 0u);
    String outcome;
    outcome.Format("%u: %s\r\n", unsigned(code), SystemErrorText(code).Text());
    EXPECT_EQ(text, head + Std(outcome));
    EXPECT_EQ(Std(failures), text);
}

TEST(ComponentHostApplets, ValueWrittenAndRecordedOnlyWhenTheKeyExists) {
    const char* appletKey = kAppletKeyPathText + 6;  // after "\HKLM\"
    KeyPresence key(appletKey);
    String name = UniqueName();
    String applet = String("C:\\Program Files\\Ostrivane\\") + name + ".cpl";
    MemoryStream log;
    String failures;
    UninstallRecord record;
    ComponentTexts texts;
    ComponentHost host(log, failures, record, texts);
    host.RegisterApplet(name, applet);
    EXPECT_EQ(Std(log.Buffer()), "Registering control panel applet \"" + Std(name) + "\"...OK\r\n");
    EXPECT_EQ(Std(ReadText(Hklm(), appletKey, name)), Std(applet));
    EXPECT_EQ(Std(record.registryValueLines), std::string(kAppletKeyPathText) + "\\" + Std(name) + "\r\n");
    RegistryKey::DeleteValueAt(Hklm(), appletKey, name.Text());

    if (key.Made()) {
        // The key is never created: without it the applet is not registered.
        key.Remove();
        MemoryStream again;
        UninstallRecord none;
        ComponentHost second(again, failures, none, texts);
        second.RegisterApplet(name, applet);
        EXPECT_EQ(Std(again.Buffer()), "Registering control panel applet \"" + Std(name) + "\"...FAILED!\r\n" +
                                           Std(SystemErrorText(ERROR_FILE_NOT_FOUND)) + "\r\n\r\n");
        EXPECT_TRUE(none.registryValueLines.IsEmpty());
        EXPECT_FALSE(RegistryKey::Exists(Hklm(), appletKey, true));
    }
    EXPECT_TRUE(failures.IsEmpty());
}

TEST(ComponentHostFonts, FontKeyAndFontsText) {
    EngineScratchFolder folder;
    String file = folder.File("ostrivane-test.ttf");
    ASSERT_EQ(SaveFile(file, String("not really a font")), 0);
    const char* fontsKey = SystemVersion().platform == kPlatformNt ? kFontsKeyNt : kFontsKey9x;
    String name = UniqueName();
    String permanentName = name + " Permanent";
    MemoryStream log;
    String failures;
    UninstallRecord record;
    ComponentTexts texts;
    ComponentHost host(log, failures, record, texts);
    host.RegisterFont(name, file, false);
    host.RegisterFont(permanentName, file, true);
    EXPECT_EQ(Std(ReadText(Hklm(), fontsKey, name)), "ostrivane-test.ttf");
    EXPECT_EQ(Std(ReadText(Hklm(), fontsKey, permanentName)), "ostrivane-test.ttf");
    EXPECT_EQ(Std(texts.fonts), "\"" + Std(name) + "\" \"ostrivane-test.ttf\" ");
    EXPECT_TRUE(log.Buffer().IsEmpty());
    EXPECT_TRUE(failures.IsEmpty());
    RegistryKey::DeleteValueAt(Hklm(), fontsKey, name.Text());
    RegistryKey::DeleteValueAt(Hklm(), fontsKey, permanentName.Text());
    RemoveFontResourceA(file.Text());
    RemoveFontResourceA(file.Text());
}

TEST(ComponentHostBinding, BoundExecutableKeepsItsDate) {
    EngineScratchFolder folder;
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    String program = folder.File("bound.EXE");
    ASSERT_TRUE(CopyFileA(self, program.Text(), FALSE));
    FileStamp stamp = {2001, 2, 3, 4, 5, 6};
    ASSERT_TRUE(SetFileWriteStamp(program, stamp));
    String library = folder.File("notbound.dll");
    ASSERT_EQ(SaveFile(library, String("x")), 0);

    MemoryStream log;
    String failures;
    UninstallRecord record;
    ComponentTexts texts;
    ComponentHost host(log, failures, record, texts);
    host.BindExecutable(library);  // only executables are bound
    EXPECT_TRUE(log.Buffer().IsEmpty());
    host.BindExecutable(program);
    EXPECT_EQ(Std(log.Buffer()), "Binding " + Std(program) + " : OK\r\n");
    FileStamp after;
    ASSERT_TRUE(GetFileWriteStamp(program, after));
    EXPECT_EQ(CompareFileStamps(after, stamp), 0);

    MemoryStream missingLog;
    ComponentHost second(missingLog, failures, record, texts);
    String missing = folder.File("missing.exe");
    second.BindExecutable(missing);
    std::string head = "Binding " + Std(missing) + " : FAILED\r\n";
    EXPECT_EQ(Std(missingLog.Buffer()).compare(0, head.size(), head), 0) << Std(missingLog.Buffer());
    EXPECT_TRUE(failures.IsEmpty());
}

}  // namespace
