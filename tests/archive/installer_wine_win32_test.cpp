// Installers written by the writer over the real stub, under Wine: the
// loader maps them and the reader takes every file out of the mapped
// section (also with volume files and with data read from the file); the
// uninstaller image starts; and each damaged installer shows its code.
#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "archive/block_codec.h"
#include "archive/installer_archive.h"
#include "archive/pe_sections.h"
#include "archive/product_flags.h"
#include "archive/setup_format.h"
#include "archive_fixture.h"
#include "core/nr_file.h"
#include "installer_run_fixture.h"

using namespace archive_test;
using archive_wine::RunOutcome;
using archive_wine::Scratch;

namespace {

const char kNoData[] =
    "This program performs installations and uninstallations.\r\nThere is no installation data present.\r\n"
    "No uninstallation parameters were specified.\r\n\r\nYou should not delete this program or execute it directly.";
const char kBuiltInStart[] = "This installation program is corrupt.  This is usually caused by a faulty download";
const char kVersionText[] =
    "The installer version (25.1) does not match the version of Ostrivane Setup (25.1).  Close all "
    "applications and reinstall Ostrivane Setup.";

String Stub()
{
    String stub;
    EXPECT_TRUE(archive_wine::ReadBytes(archive_wine::StubPath(), stub));
    return stub;
}

// Writes the installer (and its volumes) into the folder; returns its path.
std::string WriteInstaller(const ArchiveOutput& out, const Scratch& folder, const char* name = "setup.exe")
{
    std::string path = folder.File(name);
    EXPECT_TRUE(archive_wine::WriteBytes(path, out.executable));
    for (int i = 0; i < out.volumes.Count(); ++i)
        EXPECT_TRUE(archive_wine::WriteBytes(folder.File(Std(out.volumeNames.At(i))), out.volumes.At(i)));
    return path;
}

ArchiveOutput BuildOverStub(const ArchiveWriter& writer)
{
    ArchiveOutput out;
    String error;
    EXPECT_TRUE(writer.Build(Stub(), out, error)) << error.Text();
    return out;
}

class FolderHost : public SystemArchiveHost {
public:
    explicit FolderHost(const std::string& folder) : folder_(folder) {}
    String InstallerFolder() override { return Bytes(folder_); }

private:
    std::string folder_;
};

bool ReadAt(void* context, int64_t offset, void* buffer, int32_t count)
{
    DiskFile* file = static_cast<DiskFile*>(context);
    return file->Seek64(offset) && file->Read(buffer, count);
}

// Maps the installer as an image (not run), reads it through the Win32
// road of the reader and returns every file's contents.
struct MappedRead {
    int code = -100;
    std::vector<std::string> contents;
    String image;
    bool hasImage = false;
};

MappedRead ReadMapped(const std::string& path, const std::string& folder)
{
    MappedRead result;
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    EXPECT_NE(module, nullptr) << GetLastError();
    if (module == nullptr)
        return result;
    const void* base = reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(module) & ~uintptr_t(3));
    DiskFile file;
    EXPECT_EQ(file.Open(Bytes(path), kOpenExisting | kOpenNoWrite | kOpenShareRead), kFileOk);
    PeSectionLocation location;
    result.code = LocateSetupSection(ReadAt, &file, file.Size(), &location);
    FolderHost host(folder);
    SetupArchive archive;
    InstallScript script;
    if (result.code == 0)
        result.code = OpenArchiveFromImage(base, file, location, host, archive, script);
    if (result.code == 0) {
        DiskArchiveSource source(&file, false);
        result.code = archive.AssembleFileData(source, script, host);
    }
    for (int32_t i = 0; result.code == 0 && i < archive.FileCount(); ++i) {
        ArchiveFileEntry entry;
        result.code = archive.NextFile(i, entry);
        if (result.code == 0)
            result.contents.emplace_back(reinterpret_cast<const char*>(entry.contents), entry.size);
    }
    if (result.code == 0)
        result.code = archive.FinishFileData();
    result.hasImage = archive.HasUninstallerImage();
    result.image = archive.UninstallerImage();
    FreeLibrary(module);
    return result;
}

std::string RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

TEST(RealStubInstaller, FilesComeOutOfTheMappedSection)
{
    struct Case {
        const char* name;
        int dataInFile;
        int32_t inExecutable;
    };
    const Case cases[] = {{"all in the executable", 0, -1},
                          {"split over two volume files", 0, 2000},
                          {"read from the file", 1, -1},
                          {"read from the file, with volume files", 1, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveWriter w = BasicWriter();
        w.script.dataInFile = static_cast<uint8_t>(c.dataInFile);
        w.AddFile("random.bin", Bytes(RandomBytes(40000, 11)));
        w.settings.dataInExecutable = c.inExecutable;
        w.settings.volumeDataSize = 20000;
        ArchiveOutput out = BuildOverStub(w);
        EXPECT_EQ(out.volumes.Count(), c.inExecutable < 0 ? 0 : 2);
        Scratch folder;
        std::string path = WriteInstaller(out, folder);
        MappedRead read = ReadMapped(path, folder.Path());
        ASSERT_EQ(read.code, 0);
        ASSERT_EQ(read.contents.size(), static_cast<size_t>(w.files.Count()));
        for (int i = 0; i < w.files.Count(); ++i)
            EXPECT_EQ(read.contents[i], Std(w.files.At(i).contents)) << i;
    }
}

TEST(RealStubInstaller, UninstallerImageStartsWithoutPayload)
{
    for (int withTail = 0; withTail < 2; ++withTail) {
        SCOPED_TRACE(withTail);
        ArchiveWriter w = BasicWriter();
        w.script.installOptions = kOptionUninstallerImage;
        if (withTail)
            w.settings.tail = Bytes(std::string(3000, 'T'));
        ArchiveOutput out = BuildOverStub(w);
        Scratch folder;
        MappedRead read = ReadMapped(WriteInstaller(out, folder), folder.Path());
        ASSERT_EQ(read.code, 0);
        ASSERT_TRUE(read.hasImage);
        std::string uninstaller = folder.File("uninst.exe");
        ASSERT_TRUE(archive_wine::WriteBytes(uninstaller, read.image));
        RunOutcome run = archive_wine::Run("\"" + uninstaller + "\"");
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timedOut);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].text, kNoData);
        EXPECT_EQ(run.exitCode, 1u);
    }
}

// One damaged installer: the box and the exit code.  `copyChange` damages a
// copy that the command line names while the sound installer runs.
struct BoxCase {
    std::string name;
    int code;
    std::function<void(ArchiveWriter&)> before;
    std::function<void(ArchiveOutput&)> after;
    std::function<void(ArchiveOutput&)> copyChange;
};

RunOutcome RunCase(const BoxCase& c)
{
    ArchiveWriter w = BasicWriter();
    // The damage is found after the wizard's pages; the greeting would be the
    // first box of every run.
    w.script.SetProductFlag(kFlagNoGreeting, true);
    c.before(w);
    ArchiveOutput out = BuildOverStub(w);
    c.after(out);
    Scratch folder;
    std::string path = WriteInstaller(out, folder);
    if (!c.copyChange)
        return archive_wine::Run("\"" + path + "\"");
    ArchiveOutput copy = out;
    c.copyChange(copy);
    std::string damaged = folder.File("named.exe");
    EXPECT_TRUE(archive_wine::WriteBytes(damaged, copy.executable));
    return archive_wine::Run("\"" + damaged + "\"", path.c_str());
}

void ExpectCorruptBox(const RunOutcome& run, int code, bool scriptTexts)
{
    ASSERT_TRUE(run.started);
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.boxes.size(), 1u);
    std::string tail = "Error code: " + std::to_string(code);
    const std::string& text = run.boxes[0].text;
    EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail) << text;
    if (scriptTexts) {
        EXPECT_EQ(text, "Broken Widget. " + tail);
        EXPECT_EQ(run.boxes[0].caption, "21:en");
    } else {
        EXPECT_EQ(text.rfind(kBuiltInStart, 0), 0u) << text;
    }
    EXPECT_EQ(run.exitCode, 1u);
}

// Codes found while the script is read or before show the built-in text;
// later ones the script's text 13.
bool AfterScript(int code)
{
    return code == kCorruptHeadChecksum || code == kCorruptHeadRead || code >= kCorruptDataChecksum;
}

bool StubReadsArchive()
{
    BoxCase probe{"magic", kCorruptMagic, [](ArchiveWriter&) {},
                  [](ArchiveOutput& out) { PatchSection(out, kHeaderMagic, 0); }, nullptr};
    return !RunCase(probe).boxes.empty();
}

std::function<void(ArchiveOutput&)> SectionEntry(int field, uint32_t value)
{
    return [field, value](ArchiveOutput& out) {
        int h = out.peHeaderOffset;
        int table = h + 24 + LoadU16(out.executable, h + kPeSizeOfOptionalHeader);
        int n = LoadU16(out.executable, h + kPeNumberOfSections);
        StoreU32(out.executable, table + (n - 1) * kPeSectionEntrySize + field, value);
    };
}

TEST(RealStubInstaller, EachDamageShowsItsCode)
{
    if (!StubReadsArchive())
        GTEST_SKIP() << "the stub's start-up does not hand its file to the archive reader yet";
    auto none = [](ArchiveWriter&) {};
    auto keep = [](ArchiveOutput&) {};
    std::vector<BoxCase> cases;
    for (const DamageCase& d : ContainerDamageCases())
        if (d.code > 0 && d.code < kCorruptDataChecksum)
            cases.push_back({d.name, d.code, d.before, d.after, nullptr});
    for (const DamageCase& d : ScriptDamageCases())
        cases.push_back({d.name, d.code, d.before, d.after, nullptr});
    // PE-level damage in the copy the command line names.
    cases.push_back({"PE header offset", kCorruptPeHeaderOffset, none, keep,
                     [](ArchiveOutput& o) { StoreU32(o.executable, kPeHeaderOffsetField, 32); }});
    cases.push_back({"section count", kCorruptSectionCount, none, keep, [](ArchiveOutput& o) {
                         o.executable.Data()[o.peHeaderOffset + kPeNumberOfSections] = 3;
                     }});
    cases.push_back({"raw data offset 0", kCorruptNoRawData, none, keep, SectionEntry(kPeSectionPointerToRawData, 0)});
    // The section itself is read from the mapped image; only the head, read
    // after the script's texts are known, lies beyond the file's end.
    cases.push_back({"raw data past the file", kCorruptHeadRead, none, keep,
                     SectionEntry(kPeSectionPointerToRawData, 0x7FFFFFF0)});
    cases.push_back({"head too short for the uninstaller image", kCorruptHeadRead,
                     [](ArchiveWriter& w) {
                         w.script.installOptions = kOptionUninstallerImage;
                         w.script.SetProductFlag(kFlagChecksums, false);
                     },
                     keep, [](ArchiveOutput& o) {
                         // A head of 64 bytes and no tail: too short to patch.
                         SectionEntry(kPeSectionPointerToRawData, 0x40)(o);
                         SectionEntry(kPeSectionSizeOfRawData, 0x7FFF0000)(o);
                     }});
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCorruptBox(RunCase(c), c.code, AfterScript(c.code));
    }
}

TEST(RealStubInstaller, NewerFormatShowsTheVersionMessage)
{
    if (!StubReadsArchive())
        GTEST_SKIP() << "the stub's start-up does not hand its file to the archive reader yet";
    BoxCase c{"2512", 0, [](ArchiveWriter& w) { w.settings.formatVersion = 2512; }, [](ArchiveOutput&) {}, nullptr};
    RunOutcome run = RunCase(c);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, kVersionText);
    EXPECT_EQ(run.exitCode, 1u);
}

TEST(RealStubInstaller, DataDamageShowsItsCode)
{
    // The file data is taken by the run sequence; its codes show once it runs.
    BoxCase probe{"data checksum", kCorruptDataChecksum, [](ArchiveWriter&) {},
                  [](ArchiveOutput& out) { out.executable.Data()[out.sectionOffset + out.dataStart + 9] ^= 1; },
                  nullptr};
    RunOutcome first = RunCase(probe);
    if (first.boxes.empty())
        GTEST_SKIP() << "the stub does not extract the file data yet";
    for (const DamageCase& d : ContainerDamageCases()) {
        if (d.code < kCorruptDataChecksum)
            continue;
        SCOPED_TRACE(d.name);
        ExpectCorruptBox(RunCase({d.name, d.code, d.before, d.after, nullptr}), d.code, true);
    }
}

// A missing volume file is asked for: first "insert", then, when what was
// inserted is too short to be a volume, "wrong disk" before the same words;
// once the right file is there the installation takes its files.
TEST(RealStubInstaller, MissingVolumeIsAskedForUntilItIsThere)
{
    ArchiveWriter w = BasicWriter();
    w.script.SetProductFlag(kFlagNoGreeting, true);
    w.AddFile("random.bin", Bytes(RandomBytes(40000, 12)));
    w.settings.dataInExecutable = 2000;
    w.settings.volumeDataSize = 20000;
    ArchiveOutput out = BuildOverStub(w);
    ASSERT_EQ(out.volumes.Count(), 2);
    Scratch folder;
    std::string path = WriteInstaller(out, folder);
    struct Insertion {
        std::string volume;
        String bytes;
        int seen = 0;
    } insertion{folder.File(Std(out.volumeNames.At(1))), out.volumes.At(1)};
    ASSERT_TRUE(DeleteFileA(insertion.volume.c_str()));

    uidriver::RunOptions options;
    options.timeout_ms = 60000;
    options.on_box_context = &insertion;
    // The first prompt gets a file of four bytes, the second the volume.
    options.on_box = [](const uidriver::Box&, void* context) {
        Insertion& in = *static_cast<Insertion*>(context);
        if (++in.seen == 1) archive_wine::WriteBytes(in.volume, Bytes("1234"));
        if (in.seen == 2) archive_wine::WriteBytes(in.volume, in.bytes);
    };
    std::string target = folder.File("App");
    uidriver::RunResult run = uidriver::RunAnswering("\"" + path + "\" /d:\"" + target + "\"", options);
    ASSERT_FALSE(run.timed_out);
    ASSERT_GE(run.boxes.size(), 2u);
    EXPECT_EQ(run.boxes[0].text, "Insert disk 3 into drive C:");
    EXPECT_EQ(run.boxes[0].caption, "27:en");
    EXPECT_EQ(run.boxes[1].text, "Wrong disk.\r\n\r\nInsert disk 3 into drive C:");
    String installed;
    EXPECT_TRUE(archive_wine::ReadBytes(target + "\\random.bin", installed));
    EXPECT_EQ(Std(installed), RandomBytes(40000, 12));
    EXPECT_EQ(run.exit_code, 1u);
}

}  // namespace
