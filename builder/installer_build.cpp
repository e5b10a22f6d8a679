// Writing an installer from a project.
#include "builder/installer_build.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/archive_writer.h"
#include "archive/setup_format.h"
#include "builder/build_progress.h"
#include "builder/project_error.h"
#include "builder/project_crash_report.h"
#include "builder/project_identity.h"

namespace fs = std::filesystem;

namespace {

const char kStubEnvironment[] = "OSTRIVANE_STUB";
const char kStubName[] = "stub.exe";
const char kSharedStub[] = "../share/ostrivane/stub.exe";
// Messages of this file ("{}" takes the arguments in turn).
const char kErrCantWrite[] = "can't write {}";
const char kErrCantReadStub[] = "can't read the stub {}";
const char kErrCantRead[] = "can't read {}";
const char kErrTooLarge[] = "{} holds {} bytes, more than an installer can hold (1 GiB per file)";
const char kErrTooLargeInAll[] = "the files come to {} bytes, more than an installer can hold (1.5 GiB in all)";
const char kErrNotFolder[] = "can't write {}: {} is not a folder";
const char kErrCantMakeFolder[] = "can't make the folder {}: {}";

// All files together: the writer holds the data area in memory and its
// size is a 32-bit number, with room left for block heads and blocks that
// do not shrink.
const int64_t kMaxPayloadSize = int64_t(kMaxStoredFileSize) / 2 * 3;
const char kErrWriter[] = "can't build the installer: {}";


bool ReadWhole(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return static_cast<bool>(in) || in.eof();
}

// Writes `bytes` to a temporary file beside `path`; the caller renames it.
bool WriteTemporary(const std::string& path, const String& bytes, std::string& temporary, std::string& error)
{
    temporary = path + ".part" + std::to_string(getpid());
    FILE* f = fopen(temporary.c_str(), "wb");
    if (!f) {
        error = Fill(kErrCantWrite, {path});
        return false;
    }
    bool ok = fwrite(bytes.Data(), 1, static_cast<size_t>(bytes.Length()), f) == static_cast<size_t>(bytes.Length());
    ok = fclose(f) == 0 && ok;
    if (!ok) {
        remove(temporary.c_str());
        error = Fill(kErrCantWrite, {path});
    }
    return ok;
}

// Refuses, from their sizes alone, files that the installer can't hold, so
// that an oversized input is never read into memory.
bool CheckSizes(const Project& project, std::string& error)
{
    int64_t total = 0;
    for (const ProjectFile& file : project.files) {
        std::error_code unknown;
        uintmax_t size = fs::file_size(file.sourcePath, unknown);
        if (unknown)
            continue;   // reading it reports the problem
        if (size > static_cast<uintmax_t>(kMaxStoredFileSize)) {
            error = Fill(kErrTooLarge, {file.sourcePath, std::to_string(size)});
            return false;
        }
        total += static_cast<int64_t>(size);
    }
    if (total > kMaxPayloadSize) {
        error = Fill(kErrTooLargeInAll, {std::to_string(total)});
        return false;
    }
    return true;
}

// Makes the output's folder when it is missing; `made` receives the
// outermost folder made (empty when none was), to be removed again when
// the build fails.
bool MakeOutputFolder(const fs::path& folder, const std::string& outputPath, fs::path& made, std::string& error)
{
    std::error_code e;
    if (folder.empty() || fs::is_directory(folder, e))
        return true;
    if (fs::exists(folder, e)) {
        error = Fill(kErrNotFolder, {outputPath, folder.string()});
        return false;
    }
    fs::path top = folder;
    for (fs::path up = top.parent_path(); !up.empty() && up != top && !fs::exists(up, e); up = top.parent_path())
        top = up;
    if (!fs::create_directories(folder, e) && e) {
        error = Fill(kErrCantMakeFolder, {folder.string(), e.message()});
        return false;
    }
    made = top;
    return true;
}

}  // namespace

std::string FindDefaultStub(const std::string& programPath)
{
    if (const char* fromEnvironment = getenv(kStubEnvironment))
        return fromEnvironment;
    std::error_code error;
    fs::path program = fs::canonical(programPath, error);
#ifdef __linux__
    // Started through PATH, argv[0] is a bare name: the kernel knows where
    // the program lies.
    fs::path running = fs::read_symlink("/proc/self/exe", error);
    if (!error)
        program = running;
#endif
    if (program.empty())
        program = fs::path(programPath);
    for (const char* candidate : {kStubName, kSharedStub}) {
        fs::path stub = program.parent_path() / candidate;
        if (fs::is_regular_file(stub, error))
            return stub.lexically_normal().string();
    }
#if defined(OST_BUILD_TREE_TOOL_DIR) && defined(OST_BUILD_TREE_STUB)
    // The tool in the folder it was built in uses the stub of the build.
    fs::path buildFolder = fs::weakly_canonical(OST_BUILD_TREE_TOOL_DIR, error);
    if (!error && program.parent_path() == buildFolder && fs::is_regular_file(OST_BUILD_TREE_STUB, error))
        return OST_BUILD_TREE_STUB;
#endif
    return std::string();
}

bool BuildInstaller(const Project& project, const std::string& stubPath, const std::string& outputPath,
                    BuildResult& result, std::string& error, BuildProgress* progress)
{
    if (!CheckSizes(project, error))
        return false;
    std::string stubBytes;
    if (!ReadWhole(stubPath, stubBytes)) {
        error = Fill(kErrCantReadStub, {stubPath});
        result.inputOutputFailed = true;
        return false;
    }
    // The stub copy takes the installer's own icon, version block and
    // manifest before the payload goes behind it.
    if (!ApplyProjectIdentity(project, outputPath, stubBytes, error))
        return false;
    // And where its crash reports go.
    if (!ApplyCrashReportSettings(project, stubBytes, error))
        return false;
    ArchiveWriter writer;
    writer.script = project.script;
    writer.settings = project.settings;
    for (const ProjectFile& file : project.files) {
        std::string contents;
        if (!ReadWhole(file.sourcePath, contents)) {
            error = Fill(kErrCantRead, {file.sourcePath});
            result.inputOutputFailed = true;
            return false;
        }
        if (contents.size() > static_cast<size_t>(kMaxStoredFileSize)) {
            error = Fill(kErrTooLarge, {file.sourcePath, std::to_string(contents.size())});
            return false;
        }
        ArchiveFile* stored = writer.files.AddDefault();
        stored->record = file.record;
        stored->contents = String(contents.data(), static_cast<int32_t>(contents.size()));
    }

    if (progress) {
        writer.settings.progress = BuildProgress::Report;
        writer.settings.progressContext = progress;
    }
    ArchiveOutput out;
    String reason;
    String stub(stubBytes.data(), static_cast<int32_t>(stubBytes.size()));
    if (!writer.Build(stub, out, reason)) {
        error = Fill(kErrWriter, {reason.Text()});
        return false;
    }
    if (progress)
        progress->Finish();

    // Everything is written under temporary names first and renamed at the
    // end, so a failure leaves neither a half installer nor stale volumes.
    fs::path folder = fs::path(outputPath).parent_path();
    fs::path madeFolder;
    std::vector<std::pair<std::string, std::string>> renames;
    auto discard = [&renames, &madeFolder]() {
        for (auto& r : renames)
            remove(r.first.c_str());
        std::error_code ignored;
        if (!madeFolder.empty())
            fs::remove_all(madeFolder, ignored);
    };
    std::string temporary;
    result.inputOutputFailed = true;
    if (!MakeOutputFolder(folder, outputPath, madeFolder, error))
        return false;
    if (!WriteTemporary(outputPath, out.executable, temporary, error)) {
        discard();
        return false;
    }
    renames.emplace_back(temporary, outputPath);
    for (int32_t i = 0; i < out.volumes.Count(); ++i) {
        std::string volumePath = (folder / out.volumeNames.At(i).Text()).string();
        if (!WriteTemporary(volumePath, out.volumes.At(i), temporary, error)) {
            discard();
            return false;
        }
        renames.emplace_back(temporary, volumePath);
        result.volumes.push_back(volumePath);
    }
    for (auto& r : renames) {
        if (rename(r.first.c_str(), r.second.c_str()) != 0) {
            error = Fill(kErrCantWrite, {r.second});
            discard();
            return false;
        }
    }
    // Make the installer executable where that means something.
    std::error_code ignored;
    fs::permissions(outputPath, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, ignored);
    result.inputOutputFailed = false;
    result.output = outputPath;
    result.size = out.executable.Length();
    return true;
}
