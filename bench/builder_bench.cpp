// Builder benchmark: build time and installer size of `ostrivane build`
// beside makensis (NSIS) with its zlib, bzip2 and LZMA compressors, on the
// same files, in the same run, on two corpora:
//   text      2,000 small header files from /usr/include (sorted by path)
//   binaries  shared libraries and programs from the system (--binary-mib)
// Both tools get one file entry per input file.  The builder runs in this
// process (project reading, compression, layout, writing); makensis runs as
// a command.  Sizes are of the whole installer; the stub sizes differ
// (ours: a minimal stand-in stub of a few KiB, NSIS: its own ~50 KiB), so
// the payload bytes are reported too.
//
// Usage: builder_bench [--binary-mib N] [--level N] [--keep DIR]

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

#include "builder/installer_build.h"
#include "builder/project.h"

namespace fs = std::filesystem;

namespace {

struct Corpus {
    std::string name;
    std::vector<fs::path> files;
    unsigned long long bytes = 0;
};

struct Result {
    std::string tool;
    long long size = -1;
    double seconds = 0;
};

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<fs::path> SortedFiles(const std::vector<std::string>& roots, bool recursive)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const std::string& root : roots) {
        if (recursive) {
            for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file(ec) && !it->is_symlink(ec))
                    files.push_back(it->path());
        } else {
            for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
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
    c.name = "text";
    for (const fs::path& p : SortedFiles({"/usr/include"}, true)) {
        std::error_code ec;
        uintmax_t size = fs::file_size(p, ec);
        if (ec || size == 0 || size > 32768 || p.extension() != ".h" || access(p.c_str(), R_OK) != 0)
            continue;
        c.files.push_back(p);
        c.bytes += size;
        if (c.files.size() == 2000)
            break;
    }
    return c;
}

Corpus BinaryCorpus(unsigned long long limit)
{
    Corpus c;
    c.name = "binaries";
    for (const fs::path& p : SortedFiles({"/usr/lib/x86_64-linux-gnu", "/usr/bin"}, false)) {
        std::string name = p.filename().string();
        if (p.parent_path() == "/usr/lib/x86_64-linux-gnu" && name.find(".so") == std::string::npos)
            continue;
        std::error_code ec;
        uintmax_t size = fs::file_size(p, ec);
        if (ec || size == 0 || size > (16u << 20) || c.bytes + size > limit || access(p.c_str(), R_OK) != 0)
            continue;
        c.files.push_back(p);
        c.bytes += size;
    }
    return c;
}

// The stored name of input file i: unique, so no two share a destination.
std::string StoredName(size_t i, const fs::path& p)
{
    char prefix[16];
    snprintf(prefix, sizeof prefix, "%05zu_", i);
    return prefix + p.filename().string();
}

// A minimal 32-bit PE image with four sections, enough for the archive
// writer to append its section to.
std::string StandInStub()
{
    const int h = 0x80, optional = 0xE0, sections = 4;
    const uint32_t fileAlign = 0x200, sectionAlign = 0x1000;
    const uint32_t headers = 0x400;
    std::string b(headers + sections * fileAlign, '\0');
    auto put32 = [&b](size_t at, uint32_t v) { memcpy(&b[at], &v, 4); };
    auto put16 = [&b](size_t at, uint16_t v) { memcpy(&b[at], &v, 2); };
    b[0] = 'M';
    b[1] = 'Z';
    put32(60, h);
    memcpy(&b[h], "PE\0\0", 4);
    put16(h + 4, 0x14C);
    put16(h + 6, sections);
    put16(h + 20, optional);
    put16(h + 22, 0x102);
    put16(h + 24, 0x10B);
    put32(h + 32, sections * fileAlign);
    put32(h + 40, sectionAlign);
    put32(h + 52, 0x400000);
    put32(h + 56, sectionAlign);
    put32(h + 60, fileAlign);
    put32(h + 80, sectionAlign * (sections + 1));
    put32(h + 84, headers);
    put16(h + 92, 2);
    put32(h + 116, 16);
    for (int i = 0; i < sections; ++i) {
        size_t e = h + 24 + optional + i * 40;
        std::string name = ".s" + std::to_string(i);
        memcpy(&b[e], name.data(), name.size());
        put32(e + 8, fileAlign);
        put32(e + 12, sectionAlign * (i + 1));
        put32(e + 16, fileAlign);
        put32(e + 20, headers + i * fileAlign);
        put32(e + 36, 0x40000040);
    }
    return b;
}

long long FileSize(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

Result Ostrivane(const Corpus& c, const std::string& dir, int level)
{
    std::string project = dir + "/" + c.name + ".toml";
    {
        std::ofstream out(project);
        out << "[product]\nname = \"Bench\"\n[installer]\nfile_times = \"none\"\ncompression_level = " << level
            << "\n";
        for (size_t i = 0; i < c.files.size(); ++i)
            out << "[[file]]\nsource = \"" << c.files[i].string() << "\"\nname = \"" << StoredName(i, c.files[i])
                << "\"\n";
    }
    std::string stub = dir + "/stub.exe";
    std::ofstream(stub, std::ios::binary) << StandInStub();
    Result r;
    r.tool = "ostrivane (level " + std::to_string(level) + ")";
    std::string output = dir + "/" + c.name + "-ostrivane.exe";
    auto start = std::chrono::steady_clock::now();
    try {
        Project p = LoadProject(project, {});
        BuildResult built;
        std::string error;
        if (!BuildInstaller(p, stub, output, built, error)) {
            fprintf(stderr, "ostrivane: %s\n", error.c_str());
            return r;
        }
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return r;
    }
    r.seconds = Seconds(start);
    r.size = FileSize(output) - static_cast<long long>(StandInStub().size());
    return r;
}

Result Makensis(const Corpus& c, const std::string& dir, const char* compressor)
{
    Result r;
    r.tool = std::string("makensis /SOLID ") + compressor;
    std::string script = dir + "/" + c.name + "-" + compressor + ".nsi";
    std::string output = dir + "/" + c.name + "-nsis-" + compressor + ".exe";
    std::string empty = dir + "/empty.nsi";
    {
        std::ofstream out(script);
        out << "Unicode true\nSetCompressor /SOLID " << compressor << "\nOutFile \"" << output
            << "\"\nInstallDir \"$PROGRAMFILES\\Bench\"\nRequestExecutionLevel user\nSection\nSetOutPath $INSTDIR\n";
        // makensis looks files up without letter case, so a folder holding
        // "GenPat" and "genpat" gives it two files for one name; it gets
        // each file as a link alone in a folder of its own instead (one
        // folder for all would make every lookup scan them all).
        std::string stage = dir + "/stage-" + c.name;
        for (size_t i = 0; i < c.files.size(); ++i) {
            std::string folder = stage + "/" + std::to_string(i);
            std::string link = folder + "/" + c.files[i].filename().string();
            std::error_code ignored;
            fs::create_directories(folder, ignored);
            fs::create_symlink(c.files[i], link, ignored);
            out << "File \"/oname=" << StoredName(i, c.files[i]) << "\" \"" << link << "\"\n";
        }
        out << "SectionEnd\n";
    }
    // The size of an installer without files, to subtract NSIS's own stub.
    {
        std::ofstream out(empty);
        out << "Unicode true\nSetCompressor /SOLID " << compressor << "\nOutFile \"" << dir << "/empty.exe\"\n"
            << "RequestExecutionLevel user\nSection\nSectionEnd\n";
    }
    if (system(("makensis -V1 " + empty + " > /dev/null 2>&1").c_str()) != 0)
        return r;
    auto start = std::chrono::steady_clock::now();
    int status = system(("makensis -V1 " + script + " > " + dir + "/makensis.log 2>&1").c_str());
    r.seconds = Seconds(start);
    if (status == 0)
        r.size = FileSize(output) - FileSize(dir + "/empty.exe");
    return r;
}

void Report(const Corpus& c, const std::vector<Result>& results)
{
    printf("\n%s: %zu files, %.1f MB\n", c.name.c_str(), c.files.size(), c.bytes / 1e6);
    printf("  %-26s %10s %14s %8s %10s %10s\n", "tool", "seconds", "payload bytes", "ratio", "size/ours", "time/ours");
    const Result& ours = results.front();
    for (const Result& r : results) {
        if (r.size < 0) {
            printf("  %-26s %10s\n", r.tool.c_str(), "(failed or missing)");
            continue;
        }
        printf("  %-26s %10.2f %14lld %8.3f %10.3f %10.2f\n", r.tool.c_str(), r.seconds, r.size,
               double(r.size) / double(c.bytes), ours.size > 0 ? double(r.size) / double(ours.size) : 0.0,
               ours.seconds > 0 ? r.seconds / ours.seconds : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    unsigned long long binaryMib = 32;
    int level = 7;
    std::string keep;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--binary-mib") == 0)
            binaryMib = strtoull(argv[i + 1], nullptr, 10);
        else if (strcmp(argv[i], "--level") == 0)
            level = atoi(argv[i + 1]);
        else if (strcmp(argv[i], "--keep") == 0)
            keep = argv[i + 1];
    }
    std::string dir = keep;
    if (dir.empty()) {
        char pattern[] = "/tmp/builder-bench-XXXXXX";
        if (!mkdtemp(pattern))
            return 1;
        dir = pattern;
    } else {
        fs::create_directories(dir);
    }
    bool haveNsis = system("makensis -VERSION > /dev/null 2>&1") == 0;
    if (!haveNsis)
        printf("makensis not found (Debian package nsis); only ostrivane is measured\n");
    for (const Corpus& c : {TextCorpus(), BinaryCorpus(binaryMib << 20)}) {
        std::vector<Result> results = {Ostrivane(c, dir, level)};
        if (haveNsis)
            for (const char* compressor : {"zlib", "bzip2", "lzma"})
                results.push_back(Makensis(c, dir, compressor));
        Report(c, results);
    }
    if (keep.empty())
        fs::remove_all(dir);
    return 0;
}
