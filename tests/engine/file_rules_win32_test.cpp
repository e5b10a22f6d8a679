// The file rules under Wine, where files carry version resources, can be
// held open by another handle and have creation times: a system file with
// a newer version but an older date, a system file in use (three tries,
// then replacement at the next restart with its log paragraph), the
// repairs between attempts, an absent drive, and granting folder rights.
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <string>

#include "core/nr_directory.h"
#include "core/nr_drive.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"
#include "engine/file_rules_texts.h"
#include "engine/reboot_operations.h"
#include "engine/version_compare.h"
#include "tests/engine/file_rules_fixture.h"
#include "tests/engine/file_rules_fixture_win32.h"

namespace {

std::string Contents(const String& path) {
    String text = FileText(path);
    return std::string(text.Data() ? text.Data() : "", size_t(text.Length()));
}

// A file that another program holds open without sharing.
class HeldFile {
public:
    explicit HeldFile(const String& path)
        : handle_(CreateFileA(path.Text(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { Release(); }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// A copy of a system library: a real file with a version resource.
String CopyVersionedLibrary(const String& destination) {
    char system[MAX_PATH];
    GetSystemDirectoryA(system, MAX_PATH);
    String source = JoinPath(String(system), "version.dll");
    return CopyDiskFile(source, destination) ? FileVersionText(destination) : String();
}

TEST(FileRulesWin32, NewerVersionButOlderDateIsNotInstalled) {
    FileRulesHarness h;
    String existing = JoinPath(h.Folders().systemFolder, "lib.dll");
    String version = CopyVersionedLibrary(existing);
    ASSERT_FALSE(version.IsEmpty()) << "the copied library has no version";
    ASSERT_LT(CompareVersions(version, String("99.0")), 0) << version.Text();
    ASSERT_TRUE(SetFileWriteStamp(existing, FileStamp{2022, 1, 1, 12, 0, 0}));
    std::string before = Contents(existing);

    FileRecord newer = MakeFileRecord("lib.dll", 6);
    newer.version = "99.0";
    newer.time = {2015, 1, 1, 12, 0, 0};
    h.Install(newer, "new library");
    FileRecord older = MakeFileRecord("lib.dll", 6);
    older.version = "1.0";
    older.time = {2030, 1, 1, 12, 0, 0};
    h.Install(older, "old library");

    EXPECT_TRUE(Contents(existing) == before);
    EXPECT_EQ(h.Log(), std::string(existing.Text()) + kLogDateNotNewer + existing.Text() +
                           kLogVersionNotNewer);
    EXPECT_EQ(h.FileList(), "");  // counted, never recorded as a file
    ASSERT_EQ(h.Lists().sharedFiles.Count(), 2);
    EXPECT_STREQ(h.Lists().sharedFiles[0].Text(), (existing + " ").Text());
    EXPECT_EQ(h.Lists().writtenPaths.Count(), 0);
}

TEST(FileRulesWin32, SystemFileInUseIsReplacedAtRestart) {
    FileRulesHarness h;
    PendingOperationsScope pending;
    h.Script().SetProductFlag(kFlagDetailedLog, true);
    h.Script().SetProductFlag(kFlagBindPrograms, true);
    String target = JoinPath(h.Folders().systemFolder, "busy.exe");
    ASSERT_EQ(SaveFile(target, String("old")), kFileOk);
    ASSERT_TRUE(SetFileWriteStamp(target, FileStamp{2015, 1, 1, 12, 0, 0}));
    HeldFile held(target);
    ASSERT_TRUE(held.Held());

    FileRecord record = MakeFileRecord("busy.exe", 6);
    record.time = {2022, 1, 1, 12, 0, 0};
    DWORD start = GetTickCount();
    h.Install(record, "new contents");
    DWORD elapsed = GetTickCount() - start;
    held.Release();

    // Three attempts with two pauses between them.
    EXPECT_GE(elapsed, 2u * kWriteRetryPauseMs - 20u);
    std::string log = h.Log();
    std::string expectedHead = std::string(target.Text()) + kLogOutOfDate + "\r\n" + kTestCannotWrite +
                               " " + target.Text() + "\r\n" +
                               SystemErrorText(ERROR_SHARING_VIOLATION).Text() + "\r\n\r\n\"" +
                               target.Text() + "\" was successfully registered for replacement.\r\n" +
                               "Temporary file is \"";
    ASSERT_EQ(log.substr(0, expectedHead.size()), expectedHead);
    std::string tail = "\"\r\nReboot will be required.\r\n\r\n";
    ASSERT_GT(log.size(), expectedHead.size() + tail.size());
    EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
    String temporary(log.substr(expectedHead.size(), log.size() - expectedHead.size() - tail.size()).c_str());
    EXPECT_STRCASEEQ(PathFolderPart(temporary).Text(), h.Folders().systemFolder.Text());
    EXPECT_EQ(Contents(temporary), "new contents");
    EXPECT_EQ(Contents(target), "old");

    // The pair: the temporary file's short path onto the target, replacing.
    Vector<String> list = PendingOperations();
    int32_t pair = FindPendingSource(ShortPath(temporary));
    ASSERT_GE(pair, 0);
    EXPECT_TRUE(list[pair + 1].BeginsWith("!")) << list[pair + 1].Text();
    EXPECT_STRCASEEQ(PendingEntryPath(list[pair + 1]).Text(), target.Text());
    EXPECT_TRUE(RestartRequired());

    // Not a failure the user must hear of, and none of the follow-ups.
    EXPECT_EQ(h.Failures(), "");
    EXPECT_TRUE(h.Host().calls.empty());
    EXPECT_EQ(log.find(" >>> "), std::string::npos);
    EXPECT_EQ(h.Lists().writtenPaths.Count(), 0);
}

TEST(FileRulesWin32, NewFileInUseNeedsTheRestartOption) {
    FileRulesHarness h;
    PendingOperationsScope pending;
    String target = h.InInstall("app.dat");
    ASSERT_EQ(SaveFile(target, String("old")), kFileOk);
    HeldFile held(target);
    ASSERT_TRUE(held.Held());

    // Kind 0 runs no existence probe, so the file counts as new.
    h.Install(MakeFileRecord("app.dat", 0), "one");
    EXPECT_EQ(h.Log(), "");
    EXPECT_EQ(h.Failures(), "\r\n" + std::string(kTestCannotWrite) + " " + target.Text() + "\r\n" +
                                SystemErrorText(ERROR_SHARING_VIOLATION).Text() + "\r\n\r\n");

    h.Script().SetProductFlag(kFlagReplaceNewFilesAtRestart, true);
    h.Install(MakeFileRecord("app.dat", 0), "two");
    EXPECT_NE(h.Log().find("was successfully registered for replacement"), std::string::npos) << h.Log();
    EXPECT_EQ(FindPendingSource(target), -1);  // the target is a destination, not a source
}

TEST(FileRulesWin32, BlockingAttributesAreClearedOnlyWhenAsked) {
    FileRulesHarness h;
    String target = h.InInstall("settings.ini");
    ASSERT_EQ(SaveFile(target, String("old")), kFileOk);
    ASSERT_TRUE(SetFileAttributesA(target.Text(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

    // A superuser running Wine may write read-only files anyway; then only
    // the clearing half of the test can be seen.
    HANDLE probe = CreateFileA(target.Text(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    bool readOnlyHonoured = probe == INVALID_HANDLE_VALUE;
    if (!readOnlyHonoured) CloseHandle(probe);
    if (readOnlyHonoured) {
        h.Install(MakeFileRecord("settings.ini", 0), "new");
        EXPECT_EQ(Contents(target), "old");
        EXPECT_EQ(h.Failures(), "\r\n" + std::string(kTestCannotWrite) + " " + target.Text() +
                                    "\r\n" + SystemErrorText(ERROR_ACCESS_DENIED).Text() + "\r\n\r\n");
    }

    h.Script().SetProductFlag(kFlagClearAttributesOnFailure, true);
    FileRecord record = MakeFileRecord("settings.ini", 0);
    record.attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    record.time = {2020, 7, 8, 9, 10, 12};
    h.Install(record, "new");
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(GetFileAttributesA(target.Text()) & 0x1127u, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

    // Creation and last-write time both come from the entry (local time).
    HANDLE file = CreateFileA(target.Text(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME created, written;
    ASSERT_TRUE(GetFileTime(file, &created, nullptr, &written));
    CloseHandle(file);
    EXPECT_EQ(CompareFileTime(&created, &written), 0);
    FileStamp stamp;
    ASSERT_TRUE(GetFileWriteStamp(target, stamp));
    EXPECT_EQ(CompareFileStamps(stamp, record.time), 0);
    SetFileAttributesA(target.Text(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileRulesWin32, MissingFolderAndAbsentDrive) {
    FileRulesHarness h;
    FileRulesFolders folders = h.Folders();
    // The uninstall data folder is not made by the rules; the first failed
    // attempt makes it.
    folders.uninstallFolder = h.Scratch("later\\data");
    std::unique_ptr<FileRules> rules = h.RulesFor(folders);
    FileRecord record = MakeFileRecord("u.dat", 0, 0, kEntryToUninstallFolder);
    rules->InstallFile(record, reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_EQ(Contents(JoinPath(folders.uninstallFolder, "u.dat")), "abc");
    EXPECT_EQ(h.Failures(), "");

    char letter = 0;
    for (char c = 'Q'; c <= 'Y' && !letter; ++c) {
        if (!DrivePresent(c)) letter = c;
    }
    ASSERT_NE(letter, 0);
    folders.uninstallFolder = String(&letter, 1) + ":\\nowhere";
    rules = h.RulesFor(folders);
    FileRecord system = MakeFileRecord("x.dll", 6, 0, kEntryToUninstallFolder);
    rules->InstallFile(system, reinterpret_cast<const uint8_t*>("abc"), 3);
    String destination = JoinPath(folders.uninstallFolder, "x.dll");
    EXPECT_EQ(h.Failures(), "\r\n" + std::string(kTestCannotWrite) + " " + destination.Text() +
                                "\r\nDrive " + letter + ": is not present.\r\n");
}

// What the folder's stored list grants the local users: whether an
// entry lets them change files, inherited by subfolders and files, and
// whether any of their own entries (not inherited from the parent) also
// holds the rights to change the list or take ownership.
struct UsersGrant {
    bool mayChange = false;
    bool mayChangeList = false;
};

UsersGrant StoredUsersGrant(const String& folder) {
    UsersGrant grant;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoA(folder.Text(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &acl, nullptr, &descriptor),
              DWORD(ERROR_SUCCESS));
    SID_IDENTIFIER_AUTHORITY nt = {SECURITY_NT_AUTHORITY};
    PSID users = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS,
                                         0, 0, 0, 0, 0, 0, &users));
    GENERIC_MAPPING files = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    for (DWORD i = 0; acl && users && i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(acl, i, reinterpret_cast<void**>(&ace)) || ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        if (!EqualSid(users, &ace->SidStart)) continue;
        DWORD rights = ace->Mask;
        MapGenericMask(&rights, &files);
        const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        if ((ace->Header.AceFlags & inherit) == inherit && (rights & FILE_GENERIC_WRITE) == FILE_GENERIC_WRITE &&
            (rights & DELETE) != 0)
            grant.mayChange = true;
        if ((ace->Header.AceFlags & INHERITED_ACE) == 0 && (rights & (WRITE_DAC | WRITE_OWNER)) != 0)
            grant.mayChangeList = true;
    }
    if (users) FreeSid(users);
    if (descriptor) LocalFree(descriptor);
    return grant;
}

TEST(FileRulesWin32, GrantingRights) {
    FileRulesHarness h;
    MemoryStream log;
    GrantFolderRights(h.Script(), h.Folders().installFolder, log);
    EXPECT_EQ(log.Size(), 0);  // only with its script option

    h.Script().SetProductFlag(kFlagGrantInstallFolderRights, true);
    String missing = h.Scratch("missing");
    GrantFolderRights(h.Script(), missing, log);
    EXPECT_STREQ(log.Buffer().Text(), (String("Granting rights to directory \"") + missing +
                                       "\"...FAILED code 3: " + SystemErrorText(3) + "\r\n\r\n")
                                          .Text());

    MemoryStream second;
    GrantFolderRights(h.Script(), h.Folders().installFolder, second);
    std::string text = second.Buffer().Text();
    std::string head = "Granting rights to directory \"" + std::string(h.Folders().installFolder.Text()) + "\"...";
    EXPECT_EQ(text.substr(0, head.size()), head);

    // The outcome is what the folder's list, read back, really holds. Where
    // the system keeps the list, the local users may now change files, and
    // were given no rights over the list itself or the ownership. Wine keeps
    // no access lists on files (its answers come from the Unix file mode),
    // so there the step must say that it failed.
    UsersGrant grant = StoredUsersGrant(h.Folders().installFolder);
    EXPECT_FALSE(grant.mayChangeList);
    if (grant.mayChange) {
        EXPECT_EQ(text.substr(head.size()), "OK\r\n");
    } else {
        EXPECT_EQ(text.substr(head.size()), "FAILED code 50: " + std::string(SystemErrorText(50).Text()) + "\r\n\r\n");
    }
}

}  // namespace
