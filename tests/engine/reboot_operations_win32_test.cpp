// Reboot-time operations under Wine: the NT family's pending-operations
// list holds the scheduled pairs and loses them again when the files are
// written anew; a replacement sets the restart-required state; the restart
// marker; and, with Wine reporting Windows 98 to a probe, wininit.ini's
// "[rename]" section with the newest line first.
#include <gtest/gtest.h>

#include <string>

#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/reboot_operations.h"
#include "tests/engine/engine_io_fixture.h"
#include "tests/support/pending_operations_win32.h"
#include "uidriver.h"

namespace {

// The index of the pair whose source names the path, -1 when none does.
int32_t FindPair(const Vector<String>& list, const String& source) {
    String wanted(source);
    wanted.ToLower();
    for (int32_t i = 0; i + 1 < list.Count(); i += 2) {
        String path = PendingEntryPath(list[i]);
        path.ToLower();
        if (path == wanted) return i;
    }
    return -1;
}

String Lower(const String& text) {
    String lower(text);
    lower.ToLower();
    return lower;
}

TEST(RebootOperations, PendingPairsAndTheirCleanup) {
    ScriptScope scope;
    PendingOperationsScope pending;
    EngineScratchFolder folder;
    String doomed = folder.File("a.dll");
    String target = folder.File("b.dll");
    String other = folder.File("c.dll");
    ASSERT_EQ(SaveFile(doomed, String("old")), kFileOk);
    ASSERT_EQ(SaveFile(target, String("in use")), kFileOk);
    ASSERT_EQ(SaveFile(other, String("x")), kFileOk);

    ASSERT_TRUE(ScheduleDeletionAtRestart(doomed));
    ASSERT_TRUE(ScheduleDeletionAtRestart(other));
    ASSERT_TRUE(ReplaceFileAtRestart(target, String("new contents")));
    EXPECT_EQ(FileLastError(), 170u);  // ERROR_BUSY after a scheduled move
    EXPECT_TRUE(RestartRequired());

    Vector<String> list = PendingOperations();
    int32_t deletion = FindPair(list, doomed);
    ASSERT_GE(deletion, 0);
    EXPECT_TRUE(list[deletion].BeginsWith("\\??\\")) << list[deletion].Text();
    EXPECT_STREQ(list[deletion + 1].Text(), "");
    // The replacement: a temporary file beside the target, moved onto it.
    int32_t move = -1;
    for (int32_t i = 0; i + 1 < list.Count(); i += 2)
        if (Lower(PendingEntryPath(list[i + 1])) == Lower(target)) move = i;
    ASSERT_GE(move, 0);
    EXPECT_TRUE(list[move + 1].BeginsWith("!\\??\\")) << list[move + 1].Text();
    String replacement = PendingEntryPath(list[move]);
    String contents;
    ASSERT_EQ(LoadFile(replacement, contents), kFileOk);
    EXPECT_STREQ(contents.Text(), "new contents");

    // Writing a.dll and b.dll again takes their operations out of the list.
    HashTable<bool, String> written;
    written.Set(Lower(doomed), true);
    written.Set(Lower(target), true);
    MemoryStream log;
    DropPendingOperations(written, &log);
    Vector<String> after = PendingOperations();
    EXPECT_LT(FindPair(after, doomed), 0);
    EXPECT_LT(FindPair(after, replacement), 0);
    EXPECT_GE(FindPair(after, other), 0);
    EXPECT_FALSE(FileExists(replacement));
    EXPECT_TRUE(log.Buffer().FirstCharIs('\r'));
    String droppedDeletion = String("File \"") + Lower(doomed) +
                             "\" was removed from the list of pending deletions.\r\n";
    String droppedMove = String("File \"") + Lower(target) +
                         "\" was removed from the list of pending moves.\r\n";
    EXPECT_TRUE(log.Buffer().Contains(droppedDeletion.Text())) << log.Buffer().Text();
    EXPECT_TRUE(log.Buffer().Contains(droppedMove.Text())) << log.Buffer().Text();
}

TEST(RebootOperations, FailedReplacementLeavesNoTemporaryFile) {
    ScriptScope scope;
    EngineScratchFolder folder;
    EXPECT_FALSE(ReplaceFileAtRestart(folder.File("gone\\x.dll"), String("data")));
    EXPECT_FALSE(RestartRequired());
}

TEST(RebootOperations, RestartMarkerOnlyWithItsBit) {
    ScriptScope scope;
    PendingOperationsScope pending;
    EngineScratchFolder folder;
    String marker = folder.File("reboot.dat");
    WriteRestartMarker(folder.Path());
    EXPECT_FALSE(FileExists(marker));
    scope.Script().SetProductFlag(53, true);
    WriteRestartMarker(folder.Path());
    String contents("x");
    ASSERT_EQ(LoadFile(marker, contents), kFileOk);
    EXPECT_TRUE(contents.IsEmpty());
    EXPECT_GE(FindPair(PendingOperations(), marker), 0);
    EXPECT_FALSE(RestartRequired());  // the marker is no replacement
}

// --- The older family, through a probe that Wine tells it is Windows 98 ---

const char kProbeName[] = "probe_reboot_win98.exe";
const char kAppDefaults[] = "Software\\Wine\\AppDefaults";

struct Win98Scope {
    Win98Scope() {
        RegistryKey key;
        String path = String(kAppDefaults) + "\\" + kProbeName;
        EXPECT_NE(key.Open(RegistryRootHandle(kRootCurrentUser), path.Text()), kRegOpenFailed);
        EXPECT_TRUE(key.WriteText("Version", String("win98")));
    }
    ~Win98Scope() {
        RegistryKey key;
        if (key.Open(RegistryRootHandle(kRootCurrentUser), kAppDefaults, kRegOpenOnly))
            key.DeleteKey(kProbeName);
    }
};

struct WininitScope {
    String path = JoinPath(WindowsFolder(), "wininit.ini");
    String saved;
    bool existed = LoadFile(path, saved) == kFileOk;
    ~WininitScope() {
        if (existed) SaveFile(path, saved);
        else DeleteDiskFile(path);
    }
};

TEST(RebootOperations, Windows98UsesWininitNewestFirst) {
    EngineScratchFolder folder;
    String source = folder.File("new.dll");
    String destination = folder.File("old.dll");
    String doomed = folder.File("doomed.dll");
    for (const String& f : {source, destination, doomed}) ASSERT_EQ(SaveFile(f, String("x")), kFileOk);
    WininitScope wininit;
    ASSERT_EQ(SaveFile(wininit.path, String("[boot]\r\nkeep=1")), kFileOk);  // no final line end

    DWORD code = 0;
    {
        Win98Scope win98;
        uidriver::Process process;
        std::string line = std::string("\"") + OST_PROBE_DIR + "\\" + kProbeName + "\" \"" +
                           source.Text() + "\" \"" + destination.Text() + "\" \"" + doomed.Text() + "\"";
        ASSERT_TRUE(uidriver::Start(line, &process));
        ASSERT_TRUE(uidriver::WaitExit(&process, 30000, &code));
    }
    ASSERT_EQ(code, 12u) << "platform id * 10 + operations done";
    String expected = String("[boot]\r\nkeep=1\r\n[rename]\r\nNUL=") + ShortPath(doomed) + "\r\n" +
                      ShortPath(destination) + "=" + ShortPath(source);
    EXPECT_STREQ(FileText(wininit.path).Text(), expected.Text());
}

}  // namespace
