// The seed corpora of the archive fuzz targets, made by the writer: every
// seed must still be a sound input for the current reader.  With
// OST_WRITE_FUZZ_SEEDS=1 in the environment the seeds are written afresh
// into fuzz/corpus/ of the source tree.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/block_codec.h"
#include "archive/script_reader.h"
#include "archive/script_writer.h"
#include "archive/setup_format.h"
#include "archive_fixture.h"

using namespace archive_test;
namespace fs = std::filesystem;

namespace {

// Writing and reading both start from this folder, so seeds written afresh are checked in the same
// run.
const fs::path kCorpus = fs::path(OST_SOURCE_DIR) / "fuzz" / "corpus";

// dataStart counts from the start of the section, not of the executable, so the sum is the length
// to copy. With sectionOffset 1000, dataStart 300 and dataInExecutable 50 the result is bytes 1000
// to 1349, without what precedes the section.
std::string Section(const ArchiveOutput& out)
{
    return std::string(out.executable.Data() + out.sectionOffset, out.dataStart + out.dataInExecutable);
}

std::vector<std::pair<std::string, std::string>> ScriptSeeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    InstallScript s = BasicScript();
    seeds.emplace_back("basic", Std(BasicWriter().DecodedScript()));
    s.SetProductFlag(kFlagMasterProduct, true);
    s.SetProductFlag(kFlagCanUninstall, true);
    s.secondLine = 1;
    s.backgroundPicture = "BMpicture";
    *s.licenceTexts.AddDefault() = String("\xFF\xFE<\0p\0r\0o\0d\0u\0c\0t\0>\0", 20);
    // An entry in each of these lists gives the fuzzer real entry bytes to change, where an empty
    // list would give it none.
    s.deletions.AddDefault()->fileSpec = "*.tmp";
    s.associations.AddDefault()->extension = ".x";
    s.shortcuts.AddDefault()->target = "a.exe";
    s.uninstallValues.AddDefault()->name = "v";
    s.autoCloseRules.AddDefault()->windowClass = "w";
    ArchiveWriter w;
    w.script = s;
    seeds.emplace_back("lists", Std(w.DecodedScript()));
    return seeds;
}

std::vector<std::pair<std::string, std::string>> RecordSeeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    for (int compressed = 0; compressed < 2; ++compressed) {
        ArchiveWriter w = BasicWriter();
        w.script.SetProductFlag(kFlagCompressedBlocks, compressed != 0);
        w.settings.blockSize = 64;
        w.AddFile("another.txt", Bytes("another file, spread over several blocks of the area"));
        // A seed is one leading byte followed by the section. The test below drops that byte again
        // with substr(1), so the two places must change together.
        seeds.emplace_back(compressed ? "compressed" : "stored", std::string(1, '\x01') + Section(BuildOrDie(w)));
    }
    return seeds;
}

// Files of the same name are overwritten, but others in the folder stay and are checked along with
// the new seeds.
void WriteSeeds(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& seeds)
{
    fs::create_directories(folder);
    for (const auto& seed : seeds) {
        std::ofstream f(folder / seed.first, std::ios::binary);
        f << seed.second;
    }
}

std::vector<std::string> ReadSeeds(const fs::path& folder)
{
    std::vector<std::string> seeds;
    if (!fs::exists(folder))
        return seeds;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream f(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        seeds.push_back(ss.str());
    }
    return seeds;
}

TEST(FuzzSeeds, AreSoundInputs)
{
    // The variable's presence decides, not its value, so even "0" rewrites the seeds.
    if (getenv("OST_WRITE_FUZZ_SEEDS") != nullptr) {
        WriteSeeds(kCorpus / "script_fuzz", ScriptSeeds());
        WriteSeeds(kCorpus / "records_fuzz", RecordSeeds());
    }
    for (const std::string& seed : ReadSeeds(kCorpus / "script_fuzz")) {
        // The checksum is taken from the seed itself, so a failure here comes from the script's
        // content.
        String block = Bytes(seed);
        TestHost host;
        InstallScript script;
        EXPECT_EQ(ReadInstallScript(block, BlockChecksum(block), script, host), 0);
    }
    for (const std::string& seed : ReadSeeds(kCorpus / "records_fuzz")) {
        ASSERT_GT(seed.size(), 1u);
        String section = Bytes(seed.substr(1));
        SetupArchive archive;
        ASSERT_EQ(archive.ReadHeader(reinterpret_cast<const uint8_t*>(section.Data()), section.Length()), 0);
        TestHost host;
        InstallScript script;
        String decoded;
        ASSERT_EQ(archive.DecodeScript(decoded), 0);
        // The checksum comes from the archive header here, so the value the writer stored is
        // tested too. ASSERT ends the test at the first failure because the later steps need the
        // header and the script.
        ASSERT_EQ(ReadInstallScript(decoded, archive.Header().scriptKey, script, host), 0);
        MemoryArchiveSource file(section);
        ASSERT_EQ(archive.AssembleFileData(file, script, host), 0);
        // Files are taken in ascending order, and FinishFileData comes after the last one.
        for (int32_t i = 0; i < archive.FileCount(); ++i) {
            ArchiveFileEntry entry;
            EXPECT_EQ(archive.NextFile(i, entry), 0);
        }
        EXPECT_EQ(archive.FinishFileData(), 0);
    }
}

}  // namespace
