// Seed corpus of the block decoder's fuzz target (fuzz/corpus/decompress/),
// made by the encoder from small inputs of different kinds, plus a few
// damaged blocks. With OST_WRITE_FUZZ_SEEDS=1 in the environment the seeds
// are written afresh into the source tree; every run checks that each seed
// still decodes to its input, or, for the damaged ones, fails cleanly.

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/block_codec.h"
#include "archive/block_encoder.h"
#include "core/nr_string.h"

namespace fs = std::filesystem;

namespace {

// Keeps the decoder's seed files in step with the encoder. MakeSeeds builds every input and its
// block afresh; the test optionally writes the blocks to the source tree, then reads the stored
// files back and decodes them. The comparison is between stored blocks and freshly made inputs, so
// the inputs must come out the same in every run.
const fs::path kSeedFolder = fs::path(OST_SOURCE_DIR) / "fuzz" / "corpus" / "decompress";

struct Seed {
    std::string name;
    // Left blank for damaged seeds, where it is not compared.
    std::string input;  // decoded content
    std::string block;  // what the fuzz target reads
    bool damaged;
};

std::string Compress(const std::string& input)
{
    String block;
    EXPECT_TRUE(CompressBlock(input.data(), int32_t(input.size()), block));
    return std::string(block.Data() != nullptr ? block.Data() : "", size_t(block.Length()));
}

// The generator has a fixed seed and std::mt19937 yields the same sequence everywhere, so stored
// seeds stay valid. Changing an input means writing the seeds again.
std::vector<Seed> MakeSeeds()
{
    std::mt19937 rng(2026);
    std::string text, period2, period3, noise(700, '\0'), table;
    while (text.size() < 3000)
        text += "The installer copies the file to the folder and records it for the uninstaller.\r\n";
    for (int i = 0; i < 600; ++i)
        period2 += "ab";
    for (int i = 0; i < 400; ++i)
        period3 += "xyz";
    for (char& c : noise)
        c = char(rng());
    // Records of 8 bytes, a product that wraps modulo 2^32 and four zero bytes, 2048 bytes in all.
    for (int i = 0; i < 256; ++i) {
        uint32_t v = uint32_t(i) * 0x01000193u;
        table.append(reinterpret_cast<const char*>(&v), 4);
        table.append(4, '\0');
    }
    // In far_match the first 300 noise bytes return at distance 700 + 4200 = 4900, beyond the 4099
    // that the shortest distance number can express.
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"one_byte", "A"},
        {"short_text", "Install.LOG"},
        {"text", text},
        {"zeros", std::string(5000, '\0')},
        {"period2", period2},
        {"period3", period3},
        {"random", noise},
        {"far_match", noise + std::string(4200, 'x') + noise.substr(0, 300)},
        {"binary_table", table},
    };
    std::vector<Seed> seeds;
    for (const auto& in : inputs) {
        std::string block = Compress(in.second);
        seeds.push_back({in.first + ".blk", in.second, block, false});
        if (in.first == "text" || in.first == "far_match") {
            seeds.push_back({in.first + "_truncated.blk", "", block.substr(0, block.size() - 3), true});
            std::string longer = block;
            int32_t length = int32_t(in.second.size()) + 1;
            // Bytes 4 to 7 of a block hold the decoded length. One more than the tokens produce
            // must make the decoder fail.
            memcpy(&longer[4], &length, 4);
            seeds.push_back({in.first + "_length_plus_one.blk", "", longer, true});
        }
    }
    return seeds;
}

std::string ReadSeed(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(CodecFuzzSeeds, DecodeToTheirInputsOrFailCleanly)
{
    std::vector<Seed> seeds = MakeSeeds();
    // Writing comes before the check, so a writing run also verifies its own files.
    if (getenv("OST_WRITE_FUZZ_SEEDS") != nullptr) {
        fs::create_directories(kSeedFolder);
        for (const Seed& seed : seeds)
            std::ofstream(kSeedFolder / seed.name, std::ios::binary) << seed.block;
    }
    for (const Seed& seed : seeds) {
        fs::path path = kSeedFolder / seed.name;
        ASSERT_TRUE(fs::exists(path)) << path << " (write the seeds with OST_WRITE_FUZZ_SEEDS=1)";
        std::string stored = ReadSeed(path);
        String block(stored.data(), int32_t(stored.size()));
        // Decoding happens in place: on success block holds the content, on failure it must keep
        // its stored length.
        bool decoded = DecompressBlock(block);
        EXPECT_EQ(!seed.damaged, decoded) << seed.name;
        if (decoded)
            EXPECT_EQ(seed.input, std::string(block.Data() != nullptr ? block.Data() : "",
                                              size_t(block.Length())))
                << seed.name;
        else
            EXPECT_EQ(stored.size(), size_t(block.Length())) << seed.name;
    }
}

}  // namespace
