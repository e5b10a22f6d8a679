// The folders of an installation end to end: an unattended run checks its
// folder as the folder page would and refuses a bad one before anything
// changes; a run that fails on damaged file data takes back the folders it
// created; an uninstall removes the empty parents the installation created
// and keeps those that were there before.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "archive/product_flags.h"
#include "e2e_fixture.h"
#include "installer_spec.h"

namespace {

std::string UniqueName(const char* what) {
    return std::string("OstrivaneTest Folders ") + std::to_string(GetCurrentProcessId()) + " " + what;
}

std::string CurrentFolder() {
    char buffer[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof buffer, buffer);
    return buffer;
}

// Deletes a folder tree the unmended installer may have left.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

struct RefusedFolder {
    const char* what;
    std::string folder;       // given with /d
    std::string boxStart;     // the refusal's text begins so
    std::vector<std::string> strayFiles;    // where an unchecked run puts the file
    std::vector<std::string> strayFolders;  // and the folders it makes
};

// An unattended run with a folder the folder page would refuse ends before
// anything changes: it shows the refusal (the script asks for errors in
// automatic runs), installs no file and registers no uninstall entry. The
// installer runs in the scratch folder, so a relative folder lands there.
TEST(FolderChecks, UnattendedRunRefusesWhatThePageRefuses) {
    e2e::ScratchFolder scratch;
    std::string file = "ost-folder-check-" + std::to_string(GetCurrentProcessId()) + ".txt";
    const RefusedFolder cases[] = {
        {"relative", "rel\\dir", "14:en\r\n\r\nrel\\dir",
         {scratch.File(file), scratch.File("rel\\dir\\" + file), scratch.File("rel\\" + file)},
         {}},
        {"drive root", "C:\\", "17:en", {"C:\\" + file}, {"C:\\Uninstall"}},
        {"unknown drive", "Q:\\nope", "16:en", {}, {}},
    };
    std::string previous = CurrentFolder();
    for (const RefusedFolder& c : cases) {
        SCOPED_TRACE(c.what);
        std::string product = UniqueName(c.what);
        ArchiveWriter writer;
        writer.script = e2e::BaseScript(product, scratch.Path() + "\\Default");
        writer.script.SetProductFlag(kFlagErrorsWhenAutomatic, true);
        writer.AddFile(file.c_str(), String("payload"));
        std::string installer = scratch.File("setup.exe");
        std::string error;
        ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;

        // Only what the run itself made is cleaned away afterwards.
        std::vector<bool> folderWasThere;
        for (const std::string& stray : c.strayFolders) folderWasThere.push_back(e2e::FolderExists(stray));
        ASSERT_TRUE(SetCurrentDirectoryA(scratch.Path().c_str()));
        e2e::Outcome run = e2e::Run("\"" + installer + "\" /a /d:\"" + c.folder + "\"", 0, 60000);
        SetCurrentDirectoryA(previous.c_str());
        std::string registered = e2e::UninstallValue(product, "UninstallString");
        e2e::DeleteUninstallKey(product);
        std::vector<bool> strays;
        for (const std::string& stray : c.strayFiles) {
            strays.push_back(e2e::FileExists(stray));
            DeleteFileA(stray.c_str());
        }
        for (size_t i = 0; i < c.strayFolders.size(); ++i)
            if (!folderWasThere[i]) RemoveTree(c.strayFolders[i]);

        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.boxes.size(), 1u);
        if (!run.boxes.empty()) {
            EXPECT_EQ(run.boxes[0].text.substr(0, c.boxStart.size()), c.boxStart);
        }
        EXPECT_EQ(registered, "");
        for (size_t i = 0; i < strays.size(); ++i) EXPECT_FALSE(strays[i]) << c.strayFiles[i];
        EXPECT_FALSE(e2e::FolderExists(scratch.Path() + "\\Default"));
    }
}

// Damaged file data (a wrong data checksum) is found once the folders are
// made: the run shows the corruption and leaves none of the folders it
// created, while a folder that was there before stays.
TEST(FolderChecks, DamagedDataTakesBackTheCreatedFolders) {
    e2e::ScratchFolder scratch;
    std::string product = UniqueName("damaged data");
    std::string shared = scratch.Path() + "\\Shared Top\\Shared";
    ArchiveWriter writer;
    writer.script = e2e::BaseScript(product, scratch.Path() + "\\Publisher\\Product");
    writer.script.sharedFolder = shared.c_str();
    writer.script.texts.At(13) = "Damaged. Error code: %d";
    writer.AddFile("data.bin", String(std::string(30000, 'd').c_str()));
    std::string stub = e2e::ReadFileText(e2e::StubPath());
    ArchiveOutput out;
    String why;
    ASSERT_TRUE(writer.Build(String(stub.data(), int32_t(stub.size())), out, why)) << why.Text();
    out.executable.Data()[out.sectionOffset + out.dataStart + 9] ^= 1;
    std::string installer = scratch.File("setup.exe");
    {
        std::ofstream file(installer, std::ios::binary);
        file.write(out.executable.Data(), out.executable.Length());
    }

    e2e::Outcome run = e2e::Run("\"" + installer + "\" /a", 0, 60000);
    std::string registered = e2e::UninstallValue(product, "UninstallString");
    e2e::DeleteUninstallKey(product);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1u);
    ASSERT_EQ(run.boxes.size(), 1u);  // the corruption box, shown in every mode
    EXPECT_EQ(run.boxes[0].text, "Damaged. Error code: 55");
    EXPECT_EQ(registered, "");
    EXPECT_FALSE(e2e::FolderExists(scratch.Path() + "\\Publisher"));
    EXPECT_FALSE(e2e::FolderExists(scratch.Path() + "\\Shared Top"));
    EXPECT_TRUE(e2e::FolderExists(scratch.Path()));
    RemoveTree(scratch.Path() + "\\Publisher");
    RemoveTree(scratch.Path() + "\\Shared Top");
}

struct ParentCase {
    const char* what;
    bool parentExisted;     // the publisher folder was there before
    bool parentHoldsOther;  // and holds a file of its own
    bool parentRemains;     // after the uninstall
    int runs = 1;           // installations before the one uninstall
};

// The uninstall takes away the empty publisher folder the installation
// created above its folder; a parent that was there before stays.
TEST(FolderChecks, UninstallRemovesTheParentsTheInstallationCreated) {
    const ParentCase cases[] = {
        {"created parent", false, false, false},
        {"existing empty parent", true, false, true},
        {"existing parent with a file", true, true, true},
        {"created parent, then reinstalled", false, false, false, 2},
    };
    for (const ParentCase& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::ScratchFolder scratch;
        std::string product = UniqueName(c.what);
        std::string publisher = scratch.Path() + "\\Ostrivane Examples";
        std::string folder = publisher + "\\Hello\\App";
        if (c.parentExisted) {
            ASSERT_TRUE(CreateDirectoryA(publisher.c_str(), nullptr));
        }
        if (c.parentHoldsOther) {
            std::ofstream other(publisher + "\\other.txt");
            other << "other";
        }
        ArchiveWriter writer;
        writer.script = e2e::BaseScript(product, folder);
        writer.AddFile("readme.txt", String("Read me."));
        std::string installer = scratch.File("setup.exe");
        std::string error;
        ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;

        for (int i = 0; i < c.runs; ++i) {
            e2e::Outcome run = e2e::Run("\"" + installer + "\" /a", 0, 60000);
            ASSERT_FALSE(run.timedOut);
        }
        EXPECT_TRUE(e2e::FileExists(folder + "\\readme.txt"));
        std::string quietUninstall = e2e::UninstallValue(product, "QuietUninstallString");
        ASSERT_NE(quietUninstall, "");
        e2e::Outcome uninstall = e2e::Run(quietUninstall, 0, 60000);
        EXPECT_FALSE(uninstall.timedOut);
        EXPECT_EQ(uninstall.exitCode, 0u);
        // The "delunins" batch removes the folders once the uninstaller has
        // ended.
        for (int i = 0; i < 150 && e2e::FolderExists(publisher + "\\Hello"); ++i) Sleep(100);
        for (int i = 0; i < 30 && e2e::FolderExists(publisher) != c.parentRemains; ++i) Sleep(100);
        EXPECT_FALSE(e2e::FolderExists(publisher + "\\Hello"));
        EXPECT_EQ(e2e::FolderExists(publisher), c.parentRemains);
        if (c.parentHoldsOther) {
            EXPECT_TRUE(e2e::FileExists(publisher + "\\other.txt"));
        }
        e2e::DeleteUninstallKey(product);
        RemoveTree(publisher);
    }
}

}  // namespace
