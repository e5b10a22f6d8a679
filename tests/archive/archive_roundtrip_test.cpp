// Installers written by the archive writer and read back by the archive
// reader: every file comes out with its contents, over one or several data
// blocks, compressed or stored, in the executable, in volume files and read
// from the file; the uninstaller image is the stub again.
#include <gtest/gtest.h>

#include <random>

#include "archive/block_codec.h"
#include "archive/pe_writer.h"
#include "archive/setup_format.h"
#include "archive_fixture.h"

using namespace archive_test;

namespace {

// Builds installers in memory with the archive writer, reads them back through ReadInstaller with
// a recording TestHost, and compares records, contents, prompts and progress with what was put in.
// A test takes BasicWriter, changes script, settings or files, and calls BuildOrDie; volumes,
// where there are some, must be registered with the host before the read. The uninstaller tests
// then ask the SetupArchive that did the read for its image, and the PeWriter tests look only at
// the headers or at the refusal. Contents come from seeded generators, so a failure repeats; a
// small alphabet makes them compressible.
std::string RandomBytes(size_t n, unsigned seed, int alphabet = 256)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() % alphabet);
    return s;
}

// The ASSERT lines leave only this helper, so a caller goes on after a failed read. The result
// code is checked first because it carries the stage, and the count before the loop because
// r.files is indexed by the writer's positions. Files must therefore come back in the order they
// were added.
void ExpectFilesMatch(const ArchiveWriter& w, const ReadResult& r)
{
    ASSERT_EQ(r.code, 0) << r.stage;
    ASSERT_EQ(r.files.size(), static_cast<size_t>(w.files.Count()));
    for (int i = 0; i < w.files.Count(); ++i) {
        SCOPED_TRACE(i);
        const ArchiveFile& f = w.files.At(i);
        EXPECT_EQ(Std(r.files[i].record.name), Std(f.record.name));
        EXPECT_EQ(r.files[i].record.kind, f.record.kind);
        EXPECT_EQ(r.files[i].contents, Std(f.contents));
    }
}

TEST(ArchiveRoundTrip, FilesComeOutWithTheirContents)
{
    struct Case {
        const char* name;
        bool compressed;
        int32_t blockSize;
    };
    // The large block size, 1048576, exceeds the 50000 bytes added below. With 37 or 100 the 20000
    // bytes of random.bin alone cannot fit in one block, so the reader has to join pieces.
    const Case cases[] = {
        {"compressed, one block", true, 1 << 20},
        {"compressed, records across many small blocks", true, 37},
        {"stored, one block", false, 1 << 20},
        {"stored, records across blocks", false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveWriter w = BasicWriter();
        w.script.SetProductFlag(kFlagCompressedBlocks, c.compressed);
        w.settings.blockSize = c.blockSize;
        w.AddFile("random.bin", Bytes(RandomBytes(20000, 7)));
        // An alphabet of 4 leaves two random bits in each byte, so this file can shrink, while
        // random.bin above uses all 256 values and cannot.
        w.AddFile("text.txt", Bytes(RandomBytes(30000, 8, 4)));
        ArchiveOutput out = BuildOrDie(w);
        TestHost host;
        InstallScript script;
        ExpectFilesMatch(w, ReadInstaller(out.executable, host, script));
        EXPECT_TRUE(host.opened.empty()) << "no volume file is looked for";
        EXPECT_EQ(Std(script.productName), "Widget");
    }
}

TEST(ArchiveRoundTrip, EveryRecordFieldSurvives)
{
    ArchiveWriter w = BasicWriter();
    ArchiveFile& f = w.AddFile("font.ttf", Bytes("glyphs"));
    // A reference into the writer's own record: the assignments below change what Build stores,
    // and a copy here would leave the built file with its defaults.
    FileRecord& r = f.record;
    r.kind = kFileKindPackage;
    r.options = 0x23;
    r.attributes = 0x21;
    r.time = {2024, 5, 17, 13, 45, 9};
    r.version = "caption";
    r.icon = "icon.ico";
    r.arguments = "/x";
    r.destination = "%InstallDir%\\sub\\";
    r.workingFolder = "C:\\work";
    r.packageOption = 77;
    ArchiveOutput out = BuildOrDie(w);
    TestHost host;
    InstallScript script;
    ReadResult result = ReadInstaller(out.executable, host, script);
    ASSERT_EQ(result.code, 0) << result.stage;
    // The file added last is expected last, after the three that BasicWriter brings.
    const FileRecord& g = result.files.back().record;
    EXPECT_EQ(g.kind, r.kind);
    EXPECT_EQ(g.options, r.options);
    EXPECT_EQ(g.attributes, r.attributes);
    EXPECT_EQ(g.time, r.time);
    EXPECT_EQ(Std(g.version), "caption");
    EXPECT_EQ(Std(g.icon), "icon.ico");
    EXPECT_EQ(Std(g.arguments), "/x");
    // The path variable comes back as written; reading a record does not expand it.
    EXPECT_EQ(Std(g.destination), "%InstallDir%\\sub\\");
    EXPECT_EQ(Std(g.workingFolder), "C:\\work");
    EXPECT_EQ(g.packageOption, 77u);
    EXPECT_EQ(result.files.back().contents, "glyphs");
}

TEST(ArchiveRoundTrip, DataSplitOverVolumeFiles)
{
    for (int dataInFile = 0; dataInFile < 2; ++dataInFile) {
        SCOPED_TRACE(dataInFile);
        ArchiveWriter w = BasicWriter();
        w.script.dataInFile = static_cast<uint8_t>(dataInFile);
        // Random bytes do not compress, so the data stays near 30000 bytes. That is more than the
        // 1000 + 16000 that the executable and one volume hold, and less than the 33000 that would
        // call for a third volume.
        w.AddFile("big.bin", Bytes(RandomBytes(30000, 3)));
        w.settings.dataInExecutable = 1000;
        w.settings.volumeDataSize = 16000;
        ArchiveOutput out = BuildOrDie(w);
        ASSERT_EQ(out.volumes.Count(), 2);
        EXPECT_EQ(Std(out.volumeNames.At(0)), "widget2.SEA");
        EXPECT_EQ(Std(out.volumeNames.At(1)), "widget3.SEA");
        // A volume starts with its own number as a u32, counted up from the script's
        // firstVolumeNumber.
        EXPECT_EQ(LoadU32(out.volumes.At(0), 0), w.script.firstVolumeNumber);
        EXPECT_EQ(LoadU32(out.volumes.At(1), 0), w.script.firstVolumeNumber + 1);
        TestHost host;
        AddVolumes(out, host);
        InstallScript script;
        ExpectFilesMatch(w, ReadInstaller(out.executable, host, script));
        EXPECT_TRUE(host.prompts.empty());
        ASSERT_GE(host.progress.size(), 2u);
        int64_t dataSize = LoadU32(out.executable, out.sectionOffset + kHeaderDataSize);
        // Progress at a volume change is 3 plus the share of data already read, scaled to 17 and
        // rounded down. With a data size of 31000, the first change gives 3 + 17000 / 31000 = 3
        // and the second 3 + 289000 / 31000 = 12.
        EXPECT_EQ(host.progress[0], 3 + static_cast<int>(out.dataInExecutable * 17 / dataSize));
        EXPECT_EQ(host.progress[1], 3 + static_cast<int>((out.dataInExecutable + 16000) * 17 / dataSize));
    }
}

TEST(ArchiveRoundTrip, DataReadFromTheFile)
{
    ArchiveWriter w = BasicWriter();
    w.script.dataInFile = 1;
    // Bytes behind the section must not be taken for data when the reader goes to the file itself.
    w.settings.tail = Bytes("trailing overlay bytes");
    ArchiveOutput out = BuildOrDie(w);
    TestHost host;
    InstallScript script;
    ExpectFilesMatch(w, ReadInstaller(out.executable, host, script));
}

// Answers OK at every volume prompt and puts the right volume in place at
// the second one.
class InsertingHost : public TestHost {
public:
    String right;
    // Full path of the volume, the key under which TestHost looks it up.
    std::string where;
    bool AskOkCancel(const String& text, const String& caption) override
    {
        // Called first so that this prompt is already in prompts when its size is tested; called
        // afterwards, the volume would appear only at the third prompt. Its answer is dropped
        // because answerOk is false by default and would cancel the run.
        TestHost::AskOkCancel(text, caption);
        if (prompts.size() == 2)
            volumes[where] = right;
        return true;
    }
};

TEST(ArchiveRoundTrip, MissingOrWrongVolumeIsAskedFor)
{
    ArchiveWriter w = BasicWriter();
    w.AddFile("big.bin", Bytes(RandomBytes(3000, 5)));
    // Only 100 bytes stay in the executable, so the read cannot finish without the volume.
    w.settings.dataInExecutable = 100;
    ArchiveOutput out = BuildOrDie(w);
    const std::string path = "C:\\Setup\\widget2.SEA";

    {
        SCOPED_TRACE("missing, then cancelled");
        TestHost host;
        InstallScript script;
        ReadResult r = ReadInstaller(out.executable, host, script);
        EXPECT_EQ(r.code, kArchiveCancelled);
        EXPECT_EQ(host.cancels, 1);
        ASSERT_EQ(host.prompts.size(), 1u);
        EXPECT_EQ(host.prompts[0], "Insert disk 2 into drive C:");
    }
    {
        SCOPED_TRACE("a volume of 4 bytes is the wrong one; the right one follows the second prompt");
        InsertingHost host;
        // The file exists but has room for the volume number only. The first OK changes nothing,
        // so the same complaint must come a second time before the right volume is in place.
        host.volumes[path] = Bytes(std::string(4, '\0'));
        host.right = out.volumes.At(0);
        host.where = path;
        InstallScript script;
        ExpectFilesMatch(w, ReadInstaller(out.executable, host, script));
        ASSERT_EQ(host.prompts.size(), 2u);
        EXPECT_EQ(host.prompts[0], "Wrong disk.\r\n\r\nInsert disk 2 into drive C:");
        EXPECT_EQ(host.prompts[1], "Wrong disk.\r\n\r\nInsert disk 2 into drive C:");
    }
}

TEST(ArchiveRoundTrip, UninstallerImageIsTheStubAgain)
{
    for (int withTail = 0; withTail < 2; ++withTail) {
        SCOPED_TRACE(withTail);
        ArchiveWriter w = BasicWriter();
        w.script.installOptions = kOptionUninstallerImage;
        if (withTail)
            w.settings.tail = Bytes("overlay after the section");
        ArchiveOutput out = BuildOrDie(w);
        TestHost host;
        InstallScript script;
        SetupArchive archive;
        ASSERT_EQ(ReadInstaller(out.executable, host, script, &archive).code, 0);
        ASSERT_TRUE(archive.HasUninstallerImage());
        // Taking the section out closes the gap: the expected image is the stub directly followed
        // by the overlay, if there is one.
        String expected = MakeTestStub();
        if (withTail)
            expected.Append(w.settings.tail);
        String image = archive.UninstallerImage();
        EXPECT_EQ(archive.ImageLength(), expected.Length());
        ASSERT_EQ(image.Length(), expected.Length());
        // Only the (stale) image checksum differs from the stub.
        StoreU32(image, out.peHeaderOffset + kPeCheckSum, 0);
        EXPECT_TRUE(image == expected);
    }
}

TEST(ArchiveRoundTrip, UninstallerImageMovesLaterSections)
{
    // A `.setup` that is not the last section (not written by the writer,
    // but readable): the following entry moves down and its raw offset drops.
    ArchiveWriter w = BasicWriter();
    w.script.installOptions = kOptionUninstallerImage;
    w.script.SetProductFlag(kFlagChecksums, false);  // the head is changed below
    ArchiveOutput out = BuildOrDie(w);
    String exe = out.executable;
    const int h = out.peHeaderOffset;
    // The section table follows the 4-byte signature, the 20-byte file header and the optional
    // header, whose size is the u16 at h + 20. The u16 at h + 6 is the number of sections.
    const int table = h + 24 + LoadU16(exe, h + 20);
    const int n = LoadU16(exe, h + 6);
    const int32_t after = exe.Length();
    const uint32_t raw = out.sectionRawSize;
    // Append a section ".late" after `.setup`.
    std::string lateData(0x200, 'L');
    exe.Append(lateData.data(), static_cast<int32_t>(lateData.size()));
    // Entries count from 0, so index n is the first unused slot. The stub leaves four free and
    // `.setup` has taken one.
    int64_t e = table + n * kPeSectionEntrySize;
    memcpy(exe.Data() + e, ".late\0\0\0", 8);
    StoreU32(exe, e + kPeSectionSizeOfRawData, 0x200);
    StoreU32(exe, e + kPeSectionPointerToRawData, static_cast<uint32_t>(after));
    // Only the low byte of the little-endian count is written, which is enough while n + 1 stays
    // below 256.
    exe.Data()[h + 6] = static_cast<char>(n + 1);
    TestHost host;
    InstallScript script;
    SetupArchive archive;
    ASSERT_EQ(ReadInstaller(exe, host, script, &archive).code, 0);
    const String& image = archive.UninstallerImage();
    EXPECT_EQ(LoadU16(image, h + 6), n);
    // `.setup` was entry n - 1, so the entry behind it must move into that slot.
    int64_t moved = table + (n - 1) * kPeSectionEntrySize;
    EXPECT_EQ(std::string(image.Data() + moved, 5), ".late");
    // The late data loses the raw size of the removed section in front of it: with after = 0x3400
    // and raw = 0x1000 it would start at 0x2400.
    EXPECT_EQ(LoadU32(image, moved + kPeSectionPointerToRawData), after - raw);
    EXPECT_EQ(image.Length(), exe.Length() - static_cast<int32_t>(raw));
    EXPECT_EQ(std::string(image.Data() + after - raw, 0x200), lateData);
}

TEST(PeWriter, AppendsAValidLastSection)
{
    String stub = MakeTestStub();
    ArchiveOutput out = BuildOrDie(BasicWriter());
    const String& exe = out.executable;
    const int h = out.peHeaderOffset;
    EXPECT_EQ(LoadU16(exe, h + 6), 4);
    EXPECT_EQ(out.sectionRawSize % 0x1000, 0u);
    EXPECT_EQ(out.sectionOffset, static_cast<uint32_t>(stub.Length()));
    // The raw size is a multiple of 0x1000 and also serves as the virtual size, so the image grows
    // by exactly that amount without further rounding.
    EXPECT_EQ(LoadU32(exe, h + kPeSizeOfImage), LoadU32(stub, h + kPeSizeOfImage) + out.sectionRawSize);
    EXPECT_EQ(LoadU32(exe, h + kPeSizeOfInitializedData),
              LoadU32(stub, h + kPeSizeOfInitializedData) + out.sectionRawSize);
    EXPECT_EQ(LoadU32(exe, h + kPeCheckSum),
              PeImageChecksum(reinterpret_cast<const uint8_t*>(exe.Data()), exe.Length(), h + kPeCheckSum));
    // 0xE0 is the size of a PE32 optional header with 16 data directories; entry 3 is the one
    // behind the stub's three sections.
    const int64_t e = h + 24 + 0xE0 + 3 * kPeSectionEntrySize;
    EXPECT_EQ(std::string(exe.Data() + e, 7), std::string(".setup\0", 7));
    EXPECT_EQ(LoadU32(exe, e + kPeSectionVirtualSize), out.sectionRawSize);
    EXPECT_EQ(LoadU32(exe, e + kPeSectionVirtualAddress), LoadU32(stub, h + kPeSizeOfImage));
}

TEST(PeWriter, RefusesStubsItCannotExtend)
{
    struct Case {
        const char* name;
        String stub;
    };
    String withSetup = MakeTestStub();
    // Renames the first section: the stub's PE header is at 0x80, which puts the first table
    // entry, and its name, at 0x178.
    memcpy(withSetup.Data() + 0x80 + 24 + 0xE0, ".setup\0\0", 8);
    String signedStub = MakeTestStub();
    // The data directories of a PE32 file start 120 bytes into the PE header. Entry 4 is the
    // certificate table, and the extra 4 reaches its size, so a non-zero size alone must count as
    // signed.
    StoreU32(signedStub, 0x80 + 120 + 4 * 8 + 4, 0x100);
    const Case cases[] = {
        {"no room for one more header", MakeTestStub(3, 0)},
        {"too few sections for the reader", MakeTestStub(2)},
        {"already has .setup", withSetup},
        {"signed", signedStub},
        {"not a PE file", Bytes(std::string(600, 'Z'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveOutput out;
        String error;
        EXPECT_FALSE(BasicWriter().Build(c.stub, out, error));
        EXPECT_FALSE(error.IsEmpty());
    }
}

}  // namespace
