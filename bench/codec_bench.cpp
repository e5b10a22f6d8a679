// Block codec benchmark: output size and speed of the encoder beside gzip -9,
// xz -9 and zstd -19 on the same bytes, and the decoder's throughput beside
// zlib's inflate and a plain memory copy, on two corpora:
//   text      2,000 small header files from /usr/include (sorted by path)
//   binaries  shared libraries and programs from the system, ~100 MiB
// The codec compresses each corpus in blocks of --block-mib MiB, as the
// archive writer does; the command-line tools get the whole corpus as one
// file. zlib is loaded at run time, so the program needs no link to it.
//
// Usage: codec_bench [--level N] [--binary-mib N] [--block-mib N] [--peers 0|1]

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/block_codec.h"
#include "archive/block_encoder.h"
#include "core/nr_string.h"

namespace fs = std::filesystem;

namespace {

typedef std::vector<unsigned char> Bytes;

struct Corpus {
    std::string name;
    size_t files = 0;
    Bytes bytes;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Mb(size_t n) { return double(n) / 1e6; }

bool AppendFile(const fs::path& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.insert(out.end(), b.begin(), b.end());
    return true;
}

std::vector<fs::path> SortedFiles(const std::vector<std::string>& roots, bool recursive)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const std::string& root : roots) {
        if (recursive) {
            for (auto it = fs::recursive_directory_iterator(root, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file(ec) && !it->is_symlink(ec))
                    files.push_back(it->path());
        } else {
            for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file(ec) && !it->is_symlink(ec))
                    files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

Corpus TextCorpus()
{
    Corpus c;
    c.name = "text (2,000 small files)";
    for (const fs::path& p : SortedFiles({"/usr/include"}, true)) {
        std::error_code ec;
        uintmax_t size = fs::file_size(p, ec);
        if (ec || size == 0 || size > 32768 || p.extension() != ".h")
            continue;
        if (AppendFile(p, c.bytes) && ++c.files == 2000)
            break;
    }
    return c;
}

Corpus BinaryCorpus(size_t limit)
{
    Corpus c;
    c.name = "binaries";
    for (const fs::path& p : SortedFiles({"/usr/lib/x86_64-linux-gnu", "/usr/bin"}, false)) {
        std::string name = p.filename().string();
        if (p.parent_path() == "/usr/lib/x86_64-linux-gnu" && name.find(".so") == std::string::npos)
            continue;
        std::error_code ec;
        uintmax_t size = fs::file_size(p, ec);
        if (ec || size == 0 || size > (16u << 20) || c.bytes.size() + size > limit)
            continue;
        if (AppendFile(p, c.bytes))
            ++c.files;
    }
    return c;
}

// zlib, looked up at run time.
struct Zlib {
    typedef int (*Compress2)(unsigned char*, unsigned long*, const unsigned char*, unsigned long, int);
    typedef int (*Uncompress)(unsigned char*, unsigned long*, const unsigned char*, unsigned long);
    typedef unsigned long (*CompressBound)(unsigned long);
    Compress2 compress2 = nullptr;
    Uncompress uncompress = nullptr;
    CompressBound compressBound = nullptr;
    bool Load()
    {
        void* lib = dlopen("libz.so.1", RTLD_NOW);
        if (lib == nullptr)
            return false;
        compress2 = reinterpret_cast<Compress2>(dlsym(lib, "compress2"));
        uncompress = reinterpret_cast<Uncompress>(dlsym(lib, "uncompress"));
        compressBound = reinterpret_cast<CompressBound>(dlsym(lib, "compressBound"));
        return compress2 && uncompress && compressBound;
    }
};

struct ToolResult {
    std::string name;
    long long size = -1;  // -1: tool missing or failed
    double seconds = 0;
};

ToolResult RunTool(const std::string& name, const std::string& command, const std::string& input,
                   const std::string& output)
{
    ToolResult r;
    r.name = name;
    std::string line = command + " < '" + input + "' > '" + output + "' 2>/dev/null";
    auto start = std::chrono::steady_clock::now();
    int rc = system(line.c_str());
    r.seconds = Seconds(start);
    struct stat st;
    if (rc == 0 && stat(output.c_str(), &st) == 0)
        r.size = st.st_size;
    unlink(output.c_str());
    return r;
}

void Report(const Corpus& corpus, int level, size_t blockSize, const Zlib& zlib,
            const std::string& tempDir, bool peers)
{
    const size_t n = corpus.bytes.size();
    printf("\n== %s: %zu files, %.1f MB; codec blocks of %zu KiB, level %d\n", corpus.name.c_str(),
           corpus.files, Mb(n), blockSize >> 10, level);

    // Encoder.
    std::vector<String> blocks;
    auto start = std::chrono::steady_clock::now();
    size_t codecSize = 0;
    for (size_t off = 0; off < n; off += blockSize) {
        size_t len = std::min(blockSize, n - off);
        blocks.emplace_back();
        CompressBlock(corpus.bytes.data() + off, int32_t(len), blocks.back(), level);
        codecSize += size_t(blocks.back().Length());
    }
    double codecSeconds = Seconds(start);

    // Decoder correctness, then throughput (best of three passes).
    size_t off = 0;
    for (const String& b : blocks) {
        String copy(b);
        if (!DecompressBlock(copy) ||
            memcmp(copy.Data(), corpus.bytes.data() + off, size_t(copy.Length())) != 0) {
            printf("ROUND TRIP FAILED at offset %zu\n", off);
            exit(1);
        }
        off += size_t(copy.Length());
    }
    double decodeBest = 1e30;
    for (int pass = 0; pass < 3; ++pass) {
        std::vector<String> work(blocks);
        auto t = std::chrono::steady_clock::now();
        for (String& b : work)
            DecompressBlock(b);
        decodeBest = std::min(decodeBest, Seconds(t));
    }

    // zlib on the same blocks.
    std::vector<Bytes> zblocks;
    size_t zlibSize = 0;
    double inflateBest = 0;
    if (zlib.compress2 != nullptr) {
        for (size_t o = 0; o < n; o += blockSize) {
            size_t len = std::min(blockSize, n - o);
            unsigned long bound = zlib.compressBound(len);
            Bytes z(bound);
            zlib.compress2(z.data(), &bound, corpus.bytes.data() + o, len, 9);
            z.resize(bound);
            zlibSize += bound;
            zblocks.push_back(std::move(z));
        }
        Bytes out(blockSize);
        inflateBest = 1e30;
        for (int pass = 0; pass < 3; ++pass) {
            auto t = std::chrono::steady_clock::now();
            for (const Bytes& z : zblocks) {
                unsigned long outLen = blockSize;
                zlib.uncompress(out.data(), &outLen, z.data(), z.size());
            }
            inflateBest = std::min(inflateBest, Seconds(t));
        }
    }

    // Plain memory copy of the same amount, block by block.
    Bytes target(blockSize);
    double copyBest = 1e30;
    for (int pass = 0; pass < 5; ++pass) {
        auto t = std::chrono::steady_clock::now();
        for (size_t o = 0; o < n; o += blockSize)
            memcpy(target.data(), corpus.bytes.data() + o, std::min(blockSize, n - o));
        copyBest = std::min(copyBest, Seconds(t));
    }

    // Command-line peers on the whole corpus.
    std::string input = tempDir + "/corpus.bin";
    {
        std::ofstream f(input, std::ios::binary);
        f.write(reinterpret_cast<const char*>(corpus.bytes.data()), std::streamsize(n));
    }
    std::vector<ToolResult> tools;
    if (peers) {
        tools.push_back(RunTool("gzip -9", "gzip -9 -c", input, tempDir + "/out"));
        tools.push_back(RunTool("xz -9", "xz -9 -c -T1", input, tempDir + "/out"));
        tools.push_back(RunTool("zstd -19", "zstd -19 -c -q --single-thread", input, tempDir + "/out"));
    }
    unlink(input.c_str());
    long long gzipSize = peers ? tools[0].size : -1;

    printf("%-22s %12s %8s %11s %10s\n", "encoder", "bytes", "ratio", "vs gzip -9", "MB/s");
    auto row = [&](const std::string& name, long long size, double seconds) {
        if (size < 0) {
            printf("%-22s %12s\n", name.c_str(), "(missing)");
            return;
        }
        printf("%-22s %12lld %7.2f%% %10.1f%% %10.2f\n", name.c_str(), size,
               100.0 * double(size) / double(n),
               gzipSize > 0 ? 100.0 * (double(size) / double(gzipSize) - 1) : 0.0,
               seconds > 0 ? Mb(n) / seconds : 0.0);
    };
    row("codec level " + std::to_string(level), (long long)codecSize, codecSeconds);
    for (const ToolResult& t : tools)
        row(t.name, t.size, t.seconds);
    if (zlib.compress2 != nullptr)
        row("zlib -9 (same blocks)", (long long)zlibSize, 0);

    printf("%-22s %12s %14s\n", "decoder", "MB/s", "vs inflate");
    double decodeRate = Mb(n) / decodeBest;
    double inflateRate = inflateBest > 0 ? Mb(n) / inflateBest : 0;
    printf("%-22s %12.1f %13.2fx\n", "codec DecompressBlock", decodeRate,
           inflateRate > 0 ? decodeRate / inflateRate : 0.0);
    if (inflateRate > 0)
        printf("%-22s %12.1f %13.2fx\n", "zlib inflate", inflateRate, 1.0);
    printf("%-22s %12.1f %13.2fx\n", "memcpy", Mb(n) / copyBest,
           inflateRate > 0 ? (Mb(n) / copyBest) / inflateRate : 0.0);
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    int level = kBlockDefaultLevel;
    size_t binaryLimit = 100u << 20;
    size_t blockSize = 1u << 20;  // the archive writer's default
    bool peers = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string opt = argv[i];
        long value = atol(argv[i + 1]);
        if (opt == "--level")
            level = int(value);
        else if (opt == "--binary-mib")
            binaryLimit = size_t(value) << 20;
        else if (opt == "--block-mib")
            blockSize = size_t(value) << 20;
        else if (opt == "--peers")
            peers = value != 0;
    }
    char dirTemplate[] = "/tmp/codec_bench_XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (dir == nullptr) {
        perror("mkdtemp");
        return 1;
    }
    Zlib zlib;
    if (!zlib.Load())
        printf("zlib not found: inflate column left out\n");
    Report(TextCorpus(), level, blockSize, zlib, dir, peers);
    Report(BinaryCorpus(binaryLimit), level, blockSize, zlib, dir, peers);
    rmdir(dir);
    return 0;
}
