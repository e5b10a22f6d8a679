// Helpers of the archive tests: a small PE stub, a recording ArchiveHost,
// a complete valid script, and a reader run over an installer held in
// memory (the section's bytes taken from the file, as the mapped image
// would show them).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "archive/archive_host.h"
#include "archive/archive_writer.h"
#include "archive/install_script.h"
#include "archive/setup_archive.h"

namespace archive_test {

// A minimal 32-bit PE executable with `sections` sections (not runnable).
// `tableRoom` is the number of free section-table slots left in the headers.
String MakeTestStub(int sections = 3, int tableRoom = 4);

inline String Bytes(const std::string& s) { return String(s.data(), static_cast<int32_t>(s.size())); }
inline std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", s.Length()); }

uint32_t LoadU32(const String& s, int64_t offset);
void StoreU32(String& s, int64_t offset, uint32_t value);
uint16_t LoadU16(const String& s, int64_t offset);

class TestHost : public ArchiveHost {
public:
    std::string windows = "C:\\WINDOWS";
    std::string programFiles = "C:\\Program Files";
    std::string commonFiles = "C:\\Program Files\\Common Files";
    std::string commonAppData;
    std::string installerFolder = "C:\\Setup";
    bool redirectionAvailable = true;
    // Volume files by full path.
    std::map<std::string, String> volumes;
    // Answers of the boxes: OK at the volume prompt, Yes at the cancel question.
    bool answerOk = false;
    bool answerYes = true;

    int backgroundWindows = 0;
    int cancels = 0;
    std::vector<std::string> prompts;
    std::vector<std::string> opened;
    std::vector<int> progress;
    std::vector<std::string> statusTexts;

    void CreateBackgroundWindow(const InstallScript&) override { ++backgroundWindows; }
    bool DisableFileSystemRedirection() override { return redirectionAvailable; }
    String WindowsFolder() override { return Bytes(windows); }
    String ProgramFilesFolder() override { return Bytes(programFiles); }
    String CommonProgramFilesFolder() override { return Bytes(commonFiles); }
    String CommonAppDataFolder() override { return Bytes(commonAppData); }
    void ExpandPathVariables(InstallScript& script, String& text) override;
    String InstallerFolder() override { return Bytes(installerFolder); }
    ArchiveSource* OpenVolume(const String& path) override;
    bool AskOkCancel(const String& text, const String& caption) override;
    bool AskYesNo(const String&, const String&) override { return answerYes; }
    void CancelRun() override { ++cancels; }
    void SetStatusText(const String& text) override { statusTexts.push_back(Std(text)); }
    void SetProgress(int position) override { progress.push_back(position); }
};

// A valid script: two languages ("Deutsch", "English"), 100 texts each
// ("<id>:<language>"), text 13 a corruption text, text 26 the volume prompt.
InstallScript BasicScript();

// A writer with BasicScript and three small files.
ArchiveWriter BasicWriter();

struct ExtractedFile {
    FileRecord record;
    std::string contents;
};

struct ReadResult {
    int code = 0;           // first non-zero result, 0 when all went well
    std::string stage;      // "open", "assemble", "file", "finish"
    std::vector<ExtractedFile> files;
};

// Opens the installer `exe` (section bytes copied out of the file), reads the
// script into `script`, assembles the data and takes every file.
ReadResult ReadInstaller(const String& exe, TestHost& host, InstallScript& script,
                         SetupArchive* archive = nullptr);

// Builds with `writer` over MakeTestStub(); fails the test on a writer error.
ArchiveOutput BuildOrDie(const ArchiveWriter& writer);

// Registers every volume of `out` with the host under its installer folder.
void AddVolumes(const ArchiveOutput& out, TestHost& host);

// Replaces the data area in the section of `out` by `area`, fixing the
// header's data size, payload end and data checksum (the area must keep its
// length).  Used to damage blocks behind a valid whole-area checksum.
void ReplaceDataArea(ArchiveOutput& out, const String& area);

// A damaged installer: changes to the writer before the build and to the
// built installer after it, and the result the reader must give.
struct DamageCase {
    const char* name;
    int code;
    std::function<void(ArchiveWriter&)> before;
    std::function<void(ArchiveOutput&)> after;
};

// Damage of the header, size table, script block, head and file data.
std::vector<DamageCase> ContainerDamageCases();
// Scripts that break one reading rule each (written with a valid checksum).
std::vector<DamageCase> ScriptDamageCases();

// Stores a u32 at an offset from the start of the installer's section.
void PatchSection(ArchiveOutput& out, int32_t offset, uint32_t value);

}  // namespace archive_test
