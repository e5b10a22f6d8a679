// The seed corpus of the "Uninstall.DAT" fuzz target: a file from the writer
// with every section, the uninstaller's rewrite, and a hand-made damaged
// file. The stored seeds must match what is made here; with
// OST_WRITE_FUZZ_SEEDS=1 in the environment they are written afresh into
// fuzz/corpus/uninstall_data/ of the source tree.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "tests/uninstall/uninstall_fixture.h"
#include "uninstall/uninstall_data.h"

using namespace uninstall_test;
namespace fs = std::filesystem;

namespace {

const fs::path kCorpus = fs::path(OST_SOURCE_DIR) / "fuzz" / "corpus" / "uninstall_data";

std::vector<std::pair<std::string, std::string>> Seeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    InstallScript script = ScriptWithTexts("Example 2.0");
    UninstallRecord record = FullRecord();
    seeds.emplace_back("full", Std(BuildUninstallData(record, script)));
    UninstallRecord rewrite;
    rewrite.autoCloseRules = record.autoCloseRules;
    rewrite.bannerTitle = record.bannerTitle;
    rewrite.AddPath(String("C:\\Program Files\\Example\\held.exe"), kPathKindFile);
    seeds.emplace_back("rewrite", Std(BuildUninstallData(rewrite, script)));
    seeds.emplace_back("damaged",
                       "C:\\a.exe\n~C:\\dir\r!Cls\n\r[strings]\r\n[Strings]\r\n~0\r\nzero\r\n"
                       "~1000\r\nthousand\r\n~1001\r\n~10\r\nline\r\n[Registry] x\r\n~999\r\n"
                       "[AutoClose]\r\nA,B,C\r\n\"q\"\"x\",  \"a,b\",P,2\r\n\"open,1\r\n"
                       "[Associations]\r\n.a~!~A\r\n.b~!~B~!~open\r\n[INF]\r\n[Firewall]\r\n"
                       "1;2;3;4\r\n[INF]\r\nC:\\x.inf");
    return seeds;
}

std::string ReadFileText(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(UninstallDataSeeds, CorpusMatchesTheWriter)
{
    const char* write = getenv("OST_WRITE_FUZZ_SEEDS");
    auto seeds = Seeds();
    if (write != nullptr && std::string(write) == "1") {
        fs::create_directories(kCorpus);
        for (const auto& seed : seeds) {
            std::ofstream f(kCorpus / seed.first, std::ios::binary);
            f << seed.second;
        }
    }
    for (const auto& seed : seeds) {
        fs::path path = kCorpus / seed.first;
        ASSERT_TRUE(fs::exists(path)) << path << " (run with OST_WRITE_FUZZ_SEEDS=1)";
        EXPECT_EQ(ReadFileText(path), seed.second) << path;
    }
}

}  // namespace
