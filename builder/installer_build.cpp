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
#include "builder/project_error.h"

namespace fs = std::filesystem;

namespace {

const char kStubEnvironment[] = "OSTRIVANE_STUB";
const char kStubName[] = "stub.exe";
const char kSharedStub[] = "../share/ostrivane/stub.exe";
// Messages of this file ("{}" takes the arguments in turn).
const char kErrCantWrite[] = "can't write {}";
const char kErrCantReadStub[] = "can't read the stub {}";
const char kErrCantRead[] = "can't read {}";
const char kErrTooLarge[] = "{} is larger than an installer can hold (1 GiB)";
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

}  // namespace

std::string FindDefaultStub(const std::string& programPath)
{
    if (const char* fromEnvironment = getenv(kStubEnvironment))
        return fromEnvironment;
    std::error_code error;
    fs::path program = fs::canonical(programPath, error);
    if (error)
        program = fs::path(programPath);
    for (const char* candidate : {kStubName, kSharedStub}) {
        fs::path stub = program.parent_path() / candidate;
        if (fs::is_regular_file(stub, error))
            return stub.lexically_normal().string();
    }
    return std::string();
}

bool BuildInstaller(const Project& project, const std::string& stubPath, const std::string& outputPath,
                    BuildResult& result, std::string& error)
{
    std::string stubBytes;
    if (!ReadWhole(stubPath, stubBytes)) {
        error = Fill(kErrCantReadStub, {stubPath});
        result.inputOutputFailed = true;
        return false;
    }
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
            error = Fill(kErrTooLarge, {file.sourcePath});
            return false;
        }
        ArchiveFile* stored = writer.files.AddDefault();
        stored->record = file.record;
        stored->contents = String(contents.data(), static_cast<int32_t>(contents.size()));
    }

    ArchiveOutput out;
    String reason;
    String stub(stubBytes.data(), static_cast<int32_t>(stubBytes.size()));
    if (!writer.Build(stub, out, reason)) {
        error = Fill(kErrWriter, {reason.Text()});
        return false;
    }

    // Everything is written under temporary names first and renamed at the
    // end, so a failure leaves neither a half installer nor stale volumes.
    fs::path folder = fs::path(outputPath).parent_path();
    std::vector<std::pair<std::string, std::string>> renames;
    auto discard = [&renames]() {
        for (auto& r : renames)
            remove(r.first.c_str());
    };
    std::string temporary;
    result.inputOutputFailed = true;
    if (!WriteTemporary(outputPath, out.executable, temporary, error))
        return false;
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
