#include "archive_fixture.h"

#include "tests/support/test_pe_image.h"

#include <gtest/gtest.h>
#include <string.h>

#include "archive/block_codec.h"
#include "archive/pe_sections.h"
#include "archive/setup_format.h"

namespace archive_test {

namespace {


bool ReadFromString(void* context, int64_t offset, void* buffer, int32_t count)
{
    const String& s = *static_cast<const String*>(context);
    if (offset < 0 || count < 0 || offset + count > s.Length())
        return false;
    memcpy(buffer, s.Data() + offset, static_cast<size_t>(count));
    return true;
}

}  // namespace

uint32_t LoadU32(const String& s, int64_t offset)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Data()) + offset;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t LoadU16(const String& s, int64_t offset)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Data()) + offset;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void StoreU32(String& s, int64_t offset, uint32_t value)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(s.Data()) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

String MakeTestStub(int sections, int tableRoom)
{
    return Bytes(test_pe::MakeImage(sections, tableRoom));
}

void TestHost::ExpandPathVariables(InstallScript& script, String& text)
{
    text.ReplaceAll("%ProgramsDir%", programFiles.c_str(), kFindNoCase);
}

ArchiveSource* TestHost::OpenVolume(const String& path)
{
    opened.push_back(Std(path));
    auto it = volumes.find(Std(path));
    if (it == volumes.end())
        return nullptr;
    return new MemoryArchiveSource(it->second);
}

bool TestHost::AskOkCancel(const String& text, const String&)
{
    prompts.push_back(Std(text));
    // Never loop for ever on a volume that stays missing.
    return answerOk && prompts.size() < 20;
}

InstallScript BasicScript()
{
    InstallScript s;
    s.productName = "Widget";
    s.publisher = "Acme";
    s.productVersion = "1.2";
    s.volumeBaseName = "widget";
    s.firstVolumeNumber = 0x5EA5EA00;
    s.uninstallerFileName = "uninst.exe";
    s.unusedBytes = String(std::string(20, '\0').data(), 20);
    *s.languages.AddDefault() = "Deutsch";
    *s.languages.AddDefault() = "English";
    s.textCount = 100;
    for (int id = 0; id < s.textCount; ++id) {
        for (int l = 0; l < 2; ++l) {
            String text;
            text.Format("%d:%s", id, l == 0 ? "de" : "en");
            *s.texts.AddDefault() = text;
        }
    }
    s.texts.At(13 * 2 + 1) = "Broken <product>. Error code: %d";
    s.texts.At(26 * 2 + 1) = "Insert disk %d into drive %c:";
    s.texts.At(30 * 2 + 1) = "Wrong disk.";
    return s;
}

ArchiveWriter BasicWriter()
{
    ArchiveWriter w;
    w.script = BasicScript();
    w.script.SetProductFlag(kFlagCompressedBlocks, true);
    w.script.SetProductFlag(kFlagChecksums, true);
    w.AddFile("readme.txt", Bytes("Read me, please.\r\n"));
    ArchiveFile& exe = w.AddFile("tool.exe", Bytes(std::string(5000, 'x') + "tail"));
    exe.record.kind = 9;
    exe.record.version = "2.0.1";
    w.AddFile("empty.dat", String());
    return w;
}

ArchiveOutput BuildOrDie(const ArchiveWriter& writer)
{
    ArchiveOutput out;
    String error;
    bool ok = writer.Build(MakeTestStub(), out, error);
    EXPECT_TRUE(ok) << error.Text();
    return out;
}

void AddVolumes(const ArchiveOutput& out, TestHost& host)
{
    for (int i = 0; i < out.volumes.Count(); ++i)
        host.volumes[host.installerFolder + "\\" + Std(out.volumeNames.At(i))] = out.volumes.At(i);
}

void ReplaceDataArea(ArchiveOutput& out, const String& area)
{
    String& exe = out.executable;
    uint32_t section = out.sectionOffset;
    ASSERT_LE(static_cast<int64_t>(out.dataInExecutable), area.Length());
    memcpy(exe.Data() + section + out.dataStart, area.Data(), static_cast<size_t>(out.dataInExecutable));
    StoreU32(exe, section + kHeaderDataSize, static_cast<uint32_t>(area.Length()));
    StoreU32(exe, section + kHeaderDataChecksum, BlockChecksum(area));
}

ReadResult ReadInstaller(const String& exe, TestHost& host, InstallScript& script, SetupArchive* archive)
{
    ReadResult result;
    SetupArchive local;
    SetupArchive& a = archive ? *archive : local;
    MemoryArchiveSource file(exe);
    PeSectionLocation location;
    int code = LocateSetupSection(ReadFromString, const_cast<String*>(&exe), exe.Length(), &location);
    if (code != 0) {
        result.code = code;
        result.stage = "locate";
        return result;
    }
    // The mapped image holds the section's raw bytes (zero beyond the file).
    String section;
    section.SetLength(static_cast<int32_t>(location.sizeOfRawData));
    memset(section.Data(), 0, location.sizeOfRawData);
    int64_t available = exe.Length() - static_cast<int64_t>(location.pointerToRawData);
    if (available > location.sizeOfRawData)
        available = location.sizeOfRawData;
    if (available > 0)
        memcpy(section.Data(), exe.Data() + location.pointerToRawData, static_cast<size_t>(available));

    code = a.Open(file, location, reinterpret_cast<const uint8_t*>(section.Data()),
                  location.sizeOfRawData, script, host);
    if (code != 0) {
        result.code = code;
        result.stage = "open";
        return result;
    }
    code = a.AssembleFileData(file, script, host);
    if (code != 0) {
        result.code = code;
        result.stage = "assemble";
        return result;
    }
    for (int32_t i = 0; i < a.FileCount(); ++i) {
        ArchiveFileEntry entry;
        code = a.NextFile(i, entry);
        if (code != 0) {
            result.code = code;
            result.stage = "file";
            return result;
        }
        ExtractedFile f;
        f.record = entry.record;
        f.contents.assign(reinterpret_cast<const char*>(entry.contents), entry.size);
        result.files.push_back(f);
    }
    code = a.FinishFileData();
    if (code != 0) {
        result.code = code;
        result.stage = "finish";
    }
    return result;
}

}  // namespace archive_test

namespace archive_test {

void PatchSection(ArchiveOutput& out, int32_t offset, uint32_t value)
{
    StoreU32(out.executable, out.sectionOffset + offset, value);
}

namespace {

// The writer's data area with a change applied, stored in place of it.
std::function<void(ArchiveWriter&)> ChangeArea(std::function<void(String&)> change)
{
    return [change](ArchiveWriter& w) {
        String area = w.DataArea();
        change(area);
        w.dataAreaOverride = area;
        w.useDataAreaOverride = true;
    };
}

void FixFirstBlockChecksum(String& area)
{
    int32_t stored = static_cast<int32_t>(LoadU32(area, 0));
    StoreU32(area, 4, BlockChecksum(area.Data() + 8, stored));
}

std::function<void(ArchiveOutput&)> Section(int32_t offset, uint32_t value)
{
    return [offset, value](ArchiveOutput& out) { PatchSection(out, offset, value); };
}

std::function<void(ArchiveWriter&)> Script(std::function<void(InstallScript&)> change)
{
    return [change](ArchiveWriter& w) { change(w.script); };
}

}  // namespace

std::vector<DamageCase> ContainerDamageCases()
{
    auto none = [](ArchiveWriter&) {};
    auto keep = [](ArchiveOutput&) {};
    std::vector<DamageCase> cases = {
        {"sound installer", 0, none, keep},
        {"magic", kCorruptMagic, none, Section(kHeaderMagic, 0xA4F23DE4)},
        {"version 25.11 passes", 0, [](ArchiveWriter& w) { w.settings.formatVersion = 2511; }, keep},
        {"version 24.00 passes", 0, [](ArchiveWriter& w) { w.settings.formatVersion = 2400; }, keep},
        {"version 25.12", kArchiveVersionMismatch, [](ArchiveWriter& w) { w.settings.formatVersion = 2512; },
         keep},
        {"script size 0", kCorruptScriptSize, none, Section(kHeaderScriptSize, 0)},
        {"script size 0x3200000", kCorruptScriptSize, none, Section(kHeaderScriptSize, 0x3200000)},
        {"script block past the section", kCorruptScriptSize, none, Section(kHeaderScriptSize, 0x31FFFFF)},
        {"script key is not the checksum", kCorruptScriptChecksum,
         [](ArchiveWriter& w) {
             w.useScriptKeyOverride = true;
             w.scriptKeyOverride = 0x12345678;
         },
         keep},
        {"script block scrambled with another key", kCorruptScriptDecode, none,
         [](ArchiveOutput& out) { PatchSection(out, kHeaderScriptKey, out.scriptKey ^ 0x01010101); }},
        {"payload end negative", kCorruptPayloadEnd, none, Section(kHeaderPayloadEnd, 0xFFFFFFFF)},
        {"payload end past the section", kCorruptPayloadEnd, none,
         [](ArchiveOutput& out) { PatchSection(out, kHeaderPayloadEnd, out.sectionRawSize + 1); }},
        {"file count negative", kCorruptFileCount, none, Section(kHeaderFileCount, 0xFFFFFFFF)},
        {"size table past the section", kCorruptFileCount, none, Section(kHeaderFileCount, 0x01000000)},
        {"data size negative", kCorruptDataSize, none, Section(kHeaderDataSize, 0x80000000)},
        {"file size 0x40000001 (caught before 72)", kCorruptFileSize, none,
         Section(kHeaderSizeTable, 0x40000001)},
        {"file size negative (caught before 71)", kCorruptFileSize, none, Section(kHeaderSizeTable + 4, 0xFFFFFFFF)},
        {"head checksum", kCorruptHeadChecksum, none,
         [](ArchiveOutput& out) { out.executable.Data()[out.peHeaderOffset + 200] ^= 1; }},
        {"head byte before the checked range", 0, none,
         [](ArchiveOutput& out) { out.executable.Data()[out.peHeaderOffset + 91] ^= 1; }},
        {"data checksum", kCorruptDataChecksum, none,
         [](ArchiveOutput& out) { out.executable.Data()[out.sectionOffset + out.dataStart + 9] ^= 1; }},
        {"block does not decompress", kCorruptBlockDecode, ChangeArea([](String& a) {
             a.Data()[8] ^= 0x10;
             FixFirstBlockChecksum(a);
         }),
         keep},
        {"block size 0", kCorruptBlockSize, ChangeArea([](String& a) { StoreU32(a, 0, 0); }), keep},
        {"block size negative", kCorruptBlockSize, ChangeArea([](String& a) { StoreU32(a, 0, 0x80000000); }),
         keep},
        {"block checksum", kCorruptBlockChecksum,
         ChangeArea([](String& a) { StoreU32(a, 4, LoadU32(a, 4) + 1); }), keep},
        {"block beyond the data", kCorruptBlockOverrun,
         ChangeArea([](String& a) { StoreU32(a, 0, LoadU32(a, 0) + 1); }), keep},
        {"empty file name", kCorruptEmptyFileName, [](ArchiveWriter& w) { w.files.At(1).record.name.Clear(); },
         keep},
        {"file contents checksum", kCorruptFileChecksum,
         [](ArchiveWriter& w) {
             w.script.SetProductFlag(kFlagCompressedBlocks, false);
             String area = w.DataArea();
             int32_t at = area.Find("Read me");
             area.Data()[at] ^= 0x20;
             FixFirstBlockChecksum(area);
             w.dataAreaOverride = area;
             w.useDataAreaOverride = true;
         },
         keep},
        {"data left after the last file", kCorruptDataLeft,
         [](ArchiveWriter& w) {
             String area = w.DataArea();
             AppendDataBlock(String("spare"), true, 7, area);
             w.dataAreaOverride = area;
             w.useDataAreaOverride = true;
         },
         keep},
        {"record bytes left after the last file", kCorruptRecordsLeft,
         [](ArchiveWriter& w) {
             String stream = w.RecordStream();
             ArchiveFile extra;
             extra.record.name = "extra";
             AppendFileRecord(extra, stream);
             String area;
             AppendDataBlock(stream, true, 7, area);
             w.dataAreaOverride = area;
             w.useDataAreaOverride = true;
         },
         keep},
    };
    return cases;
}

std::vector<DamageCase> ScriptDamageCases()
{
    auto keep = [](ArchiveOutput&) {};
    std::vector<DamageCase> cases = {
        {"step time", kCorruptStepTime, Script([](InstallScript& s) { s.minStepTime = 10000; }), keep},
        {"volume base", kCorruptVolumeBaseName, Script([](InstallScript& s) { s.volumeBaseName.Clear(); }), keep},
        {"licence texts", kCorruptLicenceCount, Script([](InstallScript& s) { s.licenceTexts.SetCount(21); }),
         keep},
        {"read-me texts", kCorruptReadmeCount, Script([](InstallScript& s) { s.readmeTexts.SetCount(21); }),
         keep},
        {"languages", kCorruptLanguageCount, Script([](InstallScript& s) { s.languages.Clear(); }), keep},
        {"texts", kCorruptTextCount, Script([](InstallScript& s) { s.textCount = 10001; }), keep},
        {"end marker", kCorruptEndMarker,
         [](ArchiveWriter& w) {
             String bytes = w.DecodedScript();
             bytes.Data()[bytes.Length() - 2] ^= 0x55;
             w.scriptOverride = bytes;
         },
         keep},
        {"associations", kCorruptAssociationCount,
         Script([](InstallScript& s) { s.associations.SetCount(10001); }), keep},
        {"extra values", kCorruptUninstallValueCount,
         Script([](InstallScript& s) { s.uninstallValues.SetCount(10001); }), keep},
        {"deletions", kCorruptDeletionCount,
         Script([](InstallScript& s) {
             for (int i = 0; i < 1002; ++i)
                 s.deletions.AddDefault()->fileSpec = "x";
         }),
         keep},
        {"picture size", kCorruptPictureSize, Script([](InstallScript& s) { s.pictureSize = 101; }), keep},
        {"close rules", kCorruptAutoCloseCount,
         Script([](InstallScript& s) {
             for (int i = 0; i < 1001; ++i)
                 s.autoCloseRules.AddDefault()->windowClass = "c";
         }),
         keep},
        {"shortcuts", kCorruptShortcutCount, Script([](InstallScript& s) { s.shortcuts.SetCount(10001); }), keep},
    };
    return cases;
}

}  // namespace archive_test
