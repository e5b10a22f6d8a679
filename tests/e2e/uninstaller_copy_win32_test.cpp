// The registered uninstaller copy end to end: the uninstall started from
// the installer itself removes the copy and its folders and leaves the
// installer the user started; the copy made from a signed installer (its
// own file or the image without the payload) has no certificate entry and
// the checksum the system computes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "archive/product_flags.h"
#include "archive/setup_format.h"
#include "e2e_fixture.h"
#include "installer_spec.h"

namespace {

std::string ProductName(const char* what) {
    return std::string("OstrivaneTest Copy ") + std::to_string(GetCurrentProcessId()) + " " + what;
}

// The program a registered command starts: its quoted path.
std::string CommandProgram(const std::string& command) {
    if (command.size() < 2 || command[0] != '"') return std::string();
    size_t end = command.find('"', 1);
    return end == std::string::npos ? std::string() : command.substr(1, end - 1);
}

bool WaitUntilGone(const std::string& path, int tenths) {
    for (int i = 0; i < tenths; ++i) {
        if (!e2e::FileExists(path) && !e2e::FolderExists(path)) return true;
        Sleep(100);
    }
    return !e2e::FileExists(path) && !e2e::FolderExists(path);
}

uint32_t Get32(const std::string& s, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= s.size()) std::memcpy(&v, s.data() + at, 4);
    return v;
}

void Put32(std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); }

// The PE checksum as the system computes it (CheckSumMappedFile).
uint32_t SystemChecksum(const std::string& s, size_t field) {
    uint32_t sum = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        uint32_t word = static_cast<uint8_t>(s[i]);
        if (i + 1 < s.size()) word |= static_cast<uint32_t>(static_cast<uint8_t>(s[i + 1])) << 8;
        if (i >= field && i < field + 4) word = 0;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return (sum & 0xFFFF) + static_cast<uint32_t>(s.size());
}

// Signs the installer the way signing tools do, without a real signature:
// the file padded to 8 bytes, a WIN_CERTIFICATE appended, the certificate
// entry pointing at it, the checksum set anew.
bool FakeSign(const std::string& path) {
    std::string exe = e2e::ReadFileText(path);
    uint32_t h = Get32(exe, kPeHeaderOffsetField);
    if (exe.size() < 64 || h + kPeDataDirectories + 40 > exe.size()) return false;
    exe.append((8 - exe.size() % 8) % 8, '\0');
    const uint32_t size = 0x200;
    std::string certificate(size, '\x33');
    Put32(certificate, 0, size);
    Put32(certificate, 4, 0x00020200);  // revision 2.0, PKCS#7
    uint32_t at = static_cast<uint32_t>(exe.size());
    exe += certificate;
    Put32(exe, h + kPeDataDirectories + kPeCertificateDirectory * 8, at);
    Put32(exe, h + kPeDataDirectories + kPeCertificateDirectory * 8 + 4, size);
    Put32(exe, h + kPeCheckSum, SystemChecksum(exe, h + kPeCheckSum));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    BOOL ok = WriteFile(file, exe.data(), DWORD(exe.size()), &done, nullptr);
    CloseHandle(file);
    return ok && done == exe.size();
}

}  // namespace

TEST(UninstallerCopy, UninstallFromTheInstallerRemovesTheCopyAndKeepsTheInstaller) {
    e2e::ScratchFolder scratch;
    std::string product = ProductName("from installer");
    std::string folder = scratch.Path() + "\\Product";
    ArchiveWriter writer;
    writer.script = e2e::BaseScript(product, folder);
    writer.AddFile("a.txt", String("A"));
    std::string installer = scratch.File("setup.exe");
    std::string error;
    ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;

    ASSERT_EQ(e2e::Run("\"" + installer + "\" /a", 0, 60000).exitCode, 1u);
    std::string copy = CommandProgram(e2e::UninstallValue(product, "UninstallString"));
    ASSERT_FALSE(copy.empty());
    ASSERT_TRUE(e2e::FileExists(copy)) << copy;

    e2e::Outcome uninstall = e2e::Run("\"" + installer + "\" /a /u:\"" + product + "\"", 0, 60000);
    EXPECT_FALSE(uninstall.timedOut);
    EXPECT_EQ(uninstall.exitCode, 0u);
    EXPECT_TRUE(uninstall.boxes.empty());
    bool folderGone = WaitUntilGone(folder, 150);
    Sleep(500);  // a batch that deletes the wrong file has done so by now
    EXPECT_TRUE(e2e::FileExists(installer)) << "the installer the user started is gone";
    EXPECT_FALSE(e2e::FileExists(copy)) << copy;
    EXPECT_FALSE(e2e::FolderExists(folder + "\\Uninstall"));
    EXPECT_TRUE(folderGone) << folder;
    EXPECT_EQ(e2e::UninstallValue(product, "InstallLocation"), "");
    e2e::DeleteUninstallKey(product);
}

TEST(UninstallerCopy, CopyOfASignedInstallerIsAnUnsignedWellFormedExecutable) {
    struct Case {
        const char* what;
        bool image;  // the uninstaller image without the payload, else the own file
    };
    const Case cases[] = {{"own file", false}, {"image", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::ScratchFolder scratch;
        std::string product = ProductName(c.what);
        std::string folder = scratch.Path() + "\\Signed";
        ArchiveWriter writer;
        writer.script = e2e::BaseScript(product, folder);
        // The head checksum covers the certificate entry: a signed installer
        // is built without it.
        writer.script.SetProductFlag(kFlagChecksums, false);
        if (c.image) writer.script.installOptions |= kOptionUninstallerImage;
        writer.AddFile("a.txt", String("A"));
        std::string installer = scratch.File("setup.exe");
        std::string error;
        ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;
        ASSERT_TRUE(FakeSign(installer));

        e2e::Outcome run = e2e::Run("\"" + installer + "\" /a", 0, 60000);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_TRUE(run.boxes.empty());
        std::string copyPath = CommandProgram(e2e::UninstallValue(product, "UninstallString"));
        std::string copy = e2e::ReadFileText(copyPath);
        uint32_t h = Get32(copy, kPeHeaderOffsetField);
        ASSERT_GT(copy.size(), h + kPeDataDirectories + 40u) << copyPath;
        EXPECT_EQ(Get32(copy, h + kPeDataDirectories + kPeCertificateDirectory * 8), 0u);
        EXPECT_EQ(Get32(copy, h + kPeDataDirectories + kPeCertificateDirectory * 8 + 4), 0u);
        EXPECT_EQ(Get32(copy, h + kPeCheckSum), SystemChecksum(copy, h + kPeCheckSum));

        std::string quiet = e2e::UninstallValue(product, "QuietUninstallString");
        if (!quiet.empty()) {
            e2e::Outcome uninstall = e2e::Run(quiet, 0, 60000);
            EXPECT_EQ(uninstall.exitCode, 0u);
            EXPECT_TRUE(WaitUntilGone(folder, 150)) << folder;
        }
        e2e::DeleteUninstallKey(product);
    }
}
