// File rules end to end: a real installer (archive writer over the stub)
// runs unattended under Wine against files prepared beforehand, and the
// test reads what a user would find: the files, "Install.LOG", the boxes,
// the uninstall data and the system's list of operations for the next
// restart.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/product_flags.h"
#include "core/nr_file.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "e2e_fixture.h"
#include "installer_spec.h"
#include "tests/support/pending_operations_win32.h"

namespace {

const char kUninstallKeyPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// One case: a scratch folder, the installer's writer and its product's
// registration, removed afterwards.
class FileCase {
public:
    explicit FileCase(const char* what)
        : product_("OstrivaneTest E2E files " + std::to_string(GetCurrentProcessId()) + " " + what),
          app_(scratch_.File("App")) {
        writer.script = e2e::BaseScript(product_, app_);
        writer.script.SetProductFlag(kFlagAlwaysWriteLog, true);
        // Counting shared files and registering the product would leave
        // system state behind; the cases that need the uninstall data say so.
        writer.script.SetProductFlag(kFlagCanUninstall, false);
        CreateDirectoryA(app_.c_str(), nullptr);
    }
    ~FileCase() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, (kUninstallKeyPath + product_).c_str()); }

    const std::string& App() const { return app_; }
    std::string Folder(const char* name) const { return scratch_.File(name); }

    ArchiveFile& Add(const char* name, const std::string& contents, uint32_t kind, int mode = 0,
                     const std::string& destination = std::string()) {
        ArchiveFile& file = writer.AddFile(name, String(contents.data(), int32_t(contents.size())));
        file.record.kind = kind;
        file.record.options = uint32_t(mode) << 2;
        file.record.destination = destination.c_str();
        return file;
    }

    // Writes and runs the installer with "/a"; boxes are answered with
    // `press` (0: their first button).
    e2e::Outcome Install(int press = 0) {
        std::string installer = scratch_.File("setup.exe");
        std::string error;
        EXPECT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;
        e2e::Outcome run = e2e::Run("\"" + installer + "\" /a", press, 60000);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1u);
        return run;
    }

    std::string Log() const { return e2e::ReadFileText(app_ + "\\Uninstall\\Install.LOG"); }

    ArchiveWriter writer;

private:
    e2e::ScratchFolder scratch_;
    std::string product_;
    std::string app_;
};

void Save(const std::string& path, const std::string& contents, FileStamp stamp = {0, 0, 0, -1, 0, 0}) {
    ASSERT_EQ(SaveFile(String(path.c_str()), String(contents.data(), int32_t(contents.size()))), kFileOk) << path;
    if (stamp.month != 0) {
        ASSERT_TRUE(SetFileWriteStamp(String(path.c_str()), stamp)) << path;
    }
}

std::vector<std::string> BoxTexts(const e2e::Outcome& run) {
    std::vector<std::string> texts;
    for (const auto& box : run.boxes) texts.push_back(box.text);
    return texts;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FileRulesEndToEnd, OnlyWhenMissingKeepsTheExistingFile) {
    FileCase c("mode 3");
    c.writer.script.SetProductFlag(kFlagCanUninstall, true);
    std::string config = c.App() + "\\config.ini";
    Save(config, "user settings");
    c.Add("config.ini", "defaults", 0, 3);
    c.Add("app.txt", "app", 0);
    e2e::Outcome run = c.Install();
    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{});
    EXPECT_EQ(e2e::ReadFileText(config), "user settings");
    EXPECT_EQ(e2e::ReadFileText(c.App() + "\\app.txt"), "app");
    std::string log = c.Log();
    EXPECT_TRUE(Contains(log, config + " was not installed because it already exists.\r\n")) << log;
    // The kept file still goes at uninstall.
    std::string data = e2e::ReadFileText(c.App() + "\\Uninstall\\Uninstall.DAT");
    EXPECT_TRUE(Contains(data, config + "\r\n")) << data;
}

TEST(FileRulesEndToEnd, NewerVersionWithOlderDateIsNotInstalled) {
    FileCase c("version and date");
    std::string sys = c.Folder("Sys");
    CreateDirectoryA(sys.c_str(), nullptr);
    std::string existing = sys + "\\lib.dll";
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    ASSERT_TRUE(CopyFileA((std::string(system) + "\\version.dll").c_str(), existing.c_str(), FALSE));
    ASSERT_TRUE(SetFileWriteStamp(String(existing.c_str()), FileStamp{2022, 1, 1, 12, 0, 0}));
    std::string before = e2e::ReadFileText(existing);

    ArchiveFile& file = c.Add("lib.dll", "a newer library", 6, 0, sys + "\\");
    file.record.version = "99.0";
    file.record.time = {2015, 6, 1, 12, 0, 0};
    e2e::Outcome run = c.Install();
    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{});
    EXPECT_TRUE(e2e::ReadFileText(existing) == before);
    std::string log = c.Log();
    EXPECT_TRUE(Contains(log, existing + " was not installed because its date is not newer.\r\n")) << log;
    EXPECT_FALSE(Contains(log, "version is not newer")) << log;
}

TEST(FileRulesEndToEnd, SystemFileInUseIsReplacedAtTheNextRestart) {
    PendingOperationsScope pending;
    FileCase c("in use");
    // The restart question instead of an unasked restart; it is answered No.
    c.writer.script.SetProductFlag(kFlagAskBeforeRestartWhenAutomatic, true);
    std::string sys = c.Folder("Sys");
    CreateDirectoryA(sys.c_str(), nullptr);
    std::string busy = sys + "\\busy.dll";
    Save(busy, "old", {2015, 1, 1, 12, 0, 0});
    ArchiveFile& file = c.Add("busy.dll", "new", 6, 0, sys + "\\");
    file.record.time = {2022, 1, 1, 12, 0, 0};

    HANDLE held = CreateFileA(busy.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    e2e::Outcome run = c.Install(IDNO);
    CloseHandle(held);

    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{"37:en"});
    EXPECT_EQ(e2e::ReadFileText(busy), "old");
    std::string log = c.Log();
    std::string paragraph = busy + " is out of date and will be replaced.\r\n\r\n31:en " + busy + "\r\n" +
                            SystemErrorText(ERROR_SHARING_VIOLATION).Text() + "\r\n\r\n\"" + busy +
                            "\" was successfully registered for replacement.\r\nTemporary file is \"" + sys;
    EXPECT_TRUE(Contains(log, paragraph)) << log;
    EXPECT_TRUE(Contains(log, "\"\r\nReboot will be required.\r\n\r\n")) << log;
    // It is in the log only, not a failure.
    EXPECT_FALSE(Contains(log, "*** FAILURE SUMMARY ***")) << log;

    Vector<String> list = PendingOperations();
    bool scheduled = false;
    for (int32_t i = 0; i + 1 < list.Count(); i += 2) {
        String target(list[i + 1]);
        target.TrimLeftSet("\\?!");
        if (target.CompareNoCase(busy.c_str()) == 0 && list[i + 1].FirstCharIs('!')) scheduled = true;
    }
    EXPECT_TRUE(scheduled);
}

TEST(FileRulesEndToEnd, DeletionListWithRecursionAndSize) {
    FileCase c("deletion");
    Save(c.App() + "\\big.tmp", std::string(1000, 'b'));
    Save(c.App() + "\\small.tmp", std::string(999, 's'));
    CreateDirectoryA((c.App() + "\\sub").c_str(), nullptr);
    Save(c.App() + "\\sub\\huge.tmp", std::string(4000, 'h'));
    Save(c.App() + "\\sub\\keep.txt", std::string(5000, 'k'));
    DeletionEntry entry;
    entry.fileSpec = "*.tmp /s";
    entry.conditionKind = 5;
    entry.conditionValue = "1000";
    c.writer.script.deletions.Add(entry);
    c.Add("a.txt", "A", 0);
    e2e::Outcome run = c.Install();
    EXPECT_EQ(BoxTexts(run), std::vector<std::string>{});
    EXPECT_FALSE(e2e::FileExists(c.App() + "\\big.tmp"));
    EXPECT_TRUE(e2e::FileExists(c.App() + "\\small.tmp"));
    EXPECT_FALSE(e2e::FileExists(c.App() + "\\sub\\huge.tmp"));
    EXPECT_TRUE(e2e::FileExists(c.App() + "\\sub\\keep.txt"));
    EXPECT_TRUE(e2e::FileExists(c.App() + "\\a.txt"));
    std::string log = c.Log();
    EXPECT_TRUE(Contains(log, "Deleted file: " + c.App() + "\\big.tmp\r\n")) << log;
    EXPECT_TRUE(Contains(log, "Deleted file: " + c.App() + "\\sub\\huge.tmp\r\n")) << log;
    EXPECT_FALSE(Contains(log, "small.tmp")) << log;
}

}  // namespace
