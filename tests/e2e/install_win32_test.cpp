// Installations end to end: an installer written by the archive writer over
// the real stub, an action (the command line), and the machine state
// expected afterwards (files with contents, log lines, boxes, exit code).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/product_flags.h"
#include "e2e_fixture.h"
#include "installer_spec.h"

namespace {

struct PayloadFile {
    const char* name;
    const char* destination;  // empty: by kind
    std::string contents;
};

struct ExpectedFile {
    const char* path;  // relative to the case's installation folder
    std::string contents;  // kAnyContents: only its presence counts
};

const char kAnyContents[] = "\x01any";

struct InstallCase {
    const char* what;
    // Installation folder as stored in the script: "{folder}" is replaced by
    // the case's scratch folder.
    const char* storedFolder;
    const char* arguments;  // "{folder}" likewise
    std::function<void(InstallScript&)> adjust;
    std::vector<PayloadFile> files;
    // Where the files must land ("{folder}" replaced); empty: nowhere.
    const char* expectedFolder;
    std::vector<ExpectedFile> expectedFiles;
    std::vector<std::string> expectedLogLines;
    std::vector<std::string> expectedBoxTexts;
    int runs = 1;  // installations before the one uninstall
};

std::string Fill(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find("{folder}")) != std::string::npos;) text.replace(at, 8, folder);
    return text;
}

void RunCase(const InstallCase& c) {
    SCOPED_TRACE(c.what);
    e2e::ScratchFolder scratch;
    std::string product = std::string("OstrivaneTest E2E ") + std::to_string(GetCurrentProcessId()) + " " + c.what;
    ArchiveWriter writer;
    writer.script = e2e::BaseScript(product, Fill(c.storedFolder, scratch.Path()));
    if (c.adjust) c.adjust(writer.script);
    for (const PayloadFile& f : c.files) {
        ArchiveFile& file = writer.AddFile(f.name, String(f.contents.data(), int32_t(f.contents.size())));
        file.record.destination = f.destination;
    }
    std::string installer = scratch.File("setup.exe");
    std::string error;
    ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;

    e2e::Outcome run;
    for (int i = 0; i < c.runs; ++i)
        run = e2e::Run("\"" + installer + "\" " + Fill(c.arguments, scratch.Path()), 0, 60000);
    std::string registeredFolder = e2e::UninstallValue(product, "InstallLocation");
    std::string quietUninstall = e2e::UninstallValue(product, "QuietUninstallString");
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1u);  // every installation ends with 1
    std::vector<std::string> texts;
    for (const auto& box : run.boxes) texts.push_back(box.text);
    std::string folder = Fill(c.expectedFolder, scratch.Path());
    std::string log = e2e::ReadFileText(folder + "\\Uninstall\\Install.LOG");
    EXPECT_EQ(texts, c.expectedBoxTexts) << log;

    for (const ExpectedFile& f : c.expectedFiles) {
        std::string path = folder + "\\" + f.path;
        EXPECT_TRUE(e2e::FileExists(path)) << path;
        if (f.contents != kAnyContents) {
            EXPECT_EQ(e2e::ReadFileText(path), f.contents) << path;
        }
    }
    if (c.expectedFiles.empty() && *c.expectedFolder) {
        EXPECT_FALSE(e2e::FolderExists(folder)) << folder;
    }
    // A product that landed is listed with its folder.
    EXPECT_EQ(registeredFolder, c.expectedFiles.empty() ? std::string() : folder);
    for (const std::string& line : c.expectedLogLines)
        EXPECT_NE(log.find(Fill(line, folder)), std::string::npos) << "missing log line: " << line << "\nlog:\n" << log;

    // Then the registered quiet uninstall puts the machine back: no file,
    // folder or uninstall entry is left once the "delunins" batch has run.
    if (quietUninstall.empty()) {
        e2e::DeleteUninstallKey(product);
        return;
    }
    e2e::Outcome uninstall = e2e::Run(quietUninstall, 0, 60000);
    EXPECT_FALSE(uninstall.timedOut);
    EXPECT_EQ(uninstall.exitCode, 0u);
    EXPECT_TRUE(uninstall.boxes.empty());
    for (int i = 0; i < 100 && e2e::FolderExists(folder); ++i) Sleep(100);
    EXPECT_FALSE(e2e::FolderExists(folder)) << folder;
    EXPECT_EQ(e2e::UninstallValue(product, "InstallLocation"), "");
    e2e::DeleteUninstallKey(product);
}

const std::string kBig(70000, 'z');

TEST(Install, UnattendedCases) {
    const InstallCase cases[] = {
        {"fresh install",
         "{folder}\\App",
         "/a",
         [](InstallScript& s) { s.SetProductFlag(kFlagAlwaysWriteLog, true); },
         {{"readme.txt", "", "Read me.\r\n"}, {"big.bin", "", kBig}, {"guide.txt", "Docs\\", "Guide"}},
         "{folder}\\App",
         {{"readme.txt", "Read me.\r\n"}, {"big.bin", kBig}, {"Docs\\guide.txt", "Guide"}, {"Uninstall\\Uninstall.DAT", kAnyContents}},
         {"Install type: New\r\n", "Install location: {folder}\r\n"},
         {}},
        {"command-line folder",
         "{folder}\\Stored",
         "/a /d:\"{folder}\\From Command Line\"",
         nullptr,
         {{"a.txt", "", "A"}},
         "{folder}\\From Command Line",
         {{"a.txt", "A"}},
         {},
         {}},
        {"installed twice into one folder",
         "{folder}\\Twice",
         "/a",
         nullptr,
         {{"a.txt", "", "A"}, {"sub.txt", "Sub\\", "S"}},
         "{folder}\\Twice",
         {{"a.txt", "A"}, {"Sub\\sub.txt", "S"}},
         {},
         {},
         2},
        {"interactive run with the stored answers",
         "{folder}\\Interactive",
         "",
         nullptr,
         {{"a.txt", "", "A"}},
         "{folder}\\Interactive",
         {{"a.txt", "A"}},
         {},
         // The greeting in page style 0 is a box; the pages are accepted.
         {"1:en", "42:en"}},
        {"pre-installation batch with its output captured",
         "{folder}\\Batch",
         "/a /b1:\"echo from the command line\"",
         [](InstallScript& s) {
             s.SetProductFlag(kFlagAlwaysWriteLog, true);
             s.SetProductFlag(kFlagHidePreInstallationBatch, true);
             s.batches[kBatchPreInstallation] = "echo batch in %InstallDir%\r\npause\r\n";
         },
         {{"a.txt", "", "A"}},
         "{folder}\\Batch",
         {{"a.txt", "A"}},
         {"batch in {folder}", "from the command line"},
         {}},
        {"registry folder missing",
         "HKCU\\Software\\OstrivaneTest\\E2E-missing\\Folder",
         "/a",
         [](InstallScript& s) { s.SetProductFlag(kFlagErrorsWhenAutomatic, true); },
         {{"a.txt", "", "A"}},
         "",
         {},
         {},
         {"Failed to obtain installation directory from \"HKCU\\Software\\OstrivaneTest\\E2E-missing\\Folder\""}},
    };
    for (const InstallCase& c : cases) RunCase(c);
}

}  // namespace

namespace {

// A second run over an earlier installation found through the script's
// registry location: the log gets a second block, separated by the row of
// asterisks, that names the run a reinstallation.
TEST(Install, SecondRunIsAReinstall) {
    e2e::ScratchFolder scratch;
    std::string folder = scratch.Path() + "\\Reinstall";
    std::string keyPath = "Software\\OstrivaneTest\\E2E-reinstall-" + std::to_string(GetCurrentProcessId());
    ArchiveWriter writer;
    writer.script = e2e::BaseScript("OstrivaneTest E2E reinstall " + std::to_string(GetCurrentProcessId()), folder);
    writer.script.SetProductFlag(kFlagAlwaysWriteLog, true);
    writer.script.earlierFolderLocation = ("\\HKCU\\" + keyPath + "\\Folder").c_str();
    writer.AddFile("a.txt", String("A"));
    std::string installer = scratch.File("setup.exe");
    std::string error;
    ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;

    ASSERT_EQ(e2e::Run("\"" + installer + "\" /a", 0, 60000).exitCode, 1u);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, keyPath.c_str(), &key), ERROR_SUCCESS);
    RegSetValueExA(key, "Folder", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), DWORD(folder.size() + 1));
    RegCloseKey(key);
    // The earlier folder wins over the command line's.
    e2e::Outcome second = e2e::Run("\"" + installer + "\" /a /d:\"" + scratch.Path() + "\\Elsewhere\"", 0, 60000);
    RegDeleteKeyA(HKEY_CURRENT_USER, keyPath.c_str());
    e2e::DeleteUninstallKey(writer.script.uninstallKeyName.Text());
    EXPECT_EQ(second.exitCode, 1u);
    EXPECT_FALSE(e2e::FolderExists(scratch.Path() + "\\Elsewhere"));

    std::string log = e2e::ReadFileText(folder + "\\Uninstall\\Install.LOG");
    size_t first = log.find("Install type: New\r\n");
    size_t stars = log.find("\r\n**********************************************\r\n");
    size_t again = log.find("Install type: Reinstall\r\n");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(stars, std::string::npos) << log;
    EXPECT_NE(again, std::string::npos) << log;
    EXPECT_LT(first, stars);
    EXPECT_LT(stars, again);
}

}  // namespace
