// ostrivane: builds installers from project files, and inspects, verifies
// and extracts built installers.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <CLI/CLI.hpp>

#include "builder/build_progress.h"
#include "builder/inspect_report.h"
#include "builder/installer_build.h"
#include "builder/installer_reader.h"
#include "builder/new_command.h"
#include "builder/project.h"
#include "builder/project_error.h"
#include "builder/schema_command.h"
#include "builder/stub_check.h"
#include "builder/try_report.h"
#include "builder/try_session.h"

#ifndef OST_VERSION
#define OST_VERSION "0.0.0"
#endif

namespace fs = std::filesystem;

namespace {

// Exit codes beside those of installer_reader.h and the corruption codes.
const int kExitOk = 0;
const int kExitIo = 1;
const int kExitUsage = 2;
const int kExitProject = 3;
const int kExitBuild = 4;

const char kExitCodeText[] =
    "Exit codes:\n"
    "  0    success (verify: every check holds)\n"
    "  1    a file could not be read or written\n"
    "  2    wrong command line\n"
    "  3    the project file has an error (reported as file:line: message)\n"
    "  4    the installer could not be built (not an installer stub of this format version, stub unusable,\n"
    "       payload too large)\n"
    "  6    not an installer (no .setup section)\n"
    "  7    the installer has a newer format than this tool\n"
    "  8    a volume file is missing or not the right one\n"
    "  other  the installer's corruption code (the number its own check would show)\n";

// Messages of the command.
const char kMsgBadDefine[] = "ostrivane: -D needs name=value, not \"%s\"\n";
const char kMsgWarning[] = "%s: warning: %s\n";
const char kMsgNoStub[] = "ostrivane: no installer stub: give --stub FILE, installer.stub or $OSTRIVANE_STUB\n";
const char kMsgError[] = "ostrivane: %s\n";
const char kMsgBuilt[] = "%s: %lld bytes, %zu files\n";
const char kMsgFailure[] = "%s: error code %d: %s%s%s\n";
const char kMsgSound[] = "%s: sound (head checksum %s; script; data area of %d bytes%s; %d files; %zu volume files)\n";
const char kMsgNothingExtracted[] = "%s: nothing extracted\n";
const char kMsgCantWrite[] = "ostrivane: can't write %s\n";
const char kDefaultOutputSuffix[] = "-setup.exe";

int Build(const std::string& program, const std::string& projectPath, std::string output, std::string stub,
          const std::vector<std::string>& defineArgs, ProgressMode progressMode)
{
    std::map<std::string, std::string> defines;
    for (const std::string& d : defineArgs) {
        size_t eq = d.find('=');
        if (eq == std::string::npos || eq == 0) {
            fprintf(stderr, kMsgBadDefine, d.c_str());
            return kExitUsage;
        }
        defines[d.substr(0, eq)] = d.substr(eq + 1);
    }
    long long epoch = -1;
    if (const char* fromEnvironment = getenv("SOURCE_DATE_EPOCH"))
        epoch = atoll(fromEnvironment);

    Project project;
    try {
        project = LoadProject(projectPath, defines, epoch);
    } catch (const ProjectError& error) {
        fprintf(stderr, "%s\n", error.what());
        return kExitProject;
    }
    for (const std::string& warning : project.warnings)
        fprintf(stderr, kMsgWarning, projectPath.c_str(), warning.c_str());

    if (stub.empty())
        stub = project.stubPath;
    if (stub.empty())
        stub = FindDefaultStub(program);
    if (stub.empty()) {
        fputs(kMsgNoStub, stderr);
        return kExitBuild;
    }
    std::string stubError;
    bool stubUnreadable = false;
    if (!CheckStubFile(stub, stubError, stubUnreadable)) {
        fprintf(stderr, kMsgError, stubError.c_str());
        return stubUnreadable ? kExitIo : kExitBuild;
    }
    if (output.empty() && !project.output.empty())
        output = (fs::path(project.folder) / project.output).string();
    if (output.empty())
        output = fs::path(projectPath).stem().string() + kDefaultOutputSuffix;

    BuildResult result;
    std::string error;
    BuildProgress progress(progressMode, stderr, isatty(fileno(stderr)) != 0,
                           static_cast<int32_t>(project.files.size()));
    if (!BuildInstaller(project, stub, output, result, error, &progress)) {
        fprintf(stderr, kMsgError, error.c_str());
        return result.inputOutputFailed ? kExitIo : kExitBuild;
    }
    if (progressMode == ProgressMode::kNever)
        return kExitOk;
    printf(kMsgBuilt, result.output.c_str(), result.size, project.files.size());
    for (const std::string& volume : result.volumes)
        printf("%s\n", volume.c_str());
    return kExitOk;
}

void ReportFailure(const std::string& path, const InstallerContents& c)
{
    fprintf(stderr, kMsgFailure, path.c_str(), c.code, ResultMeaning(c.code).c_str(),
            c.detail.empty() ? "" : " - ", c.detail.c_str());
}

int Inspect(const std::string& path, bool json)
{
    InstallerContents c = ReadInstallerFile(path, true);
    fputs(InstallerReport(path, c, json).c_str(), stdout);
    if (!json)
        fputs("\n", stdout);
    if (c.code != 0)
        ReportFailure(path, c);
    return c.code;
}

int Verify(const std::string& path)
{
    InstallerContents c = ReadInstallerFile(path, false);
    if (c.code != 0) {
        ReportFailure(path, c);
        return c.code;
    }
    printf(kMsgSound,
           path.c_str(), c.headChecked ? "checked" : "off", c.header.dataSize,
           c.headChecked ? " with block checksums" : "", c.header.fileCount, c.volumesRead.size());
    return kExitOk;
}

// A stored name or path as a safe relative path below the extraction
// folder: no root, no drive, no "." or ".." parts.
std::string SafeRelative(const std::string& stored)
{
    std::string out, part;
    auto flush = [&]() {
        if (!part.empty() && part != "." && part != "..") {
            for (char& ch : part)
                if (ch == ':' || static_cast<unsigned char>(ch) < 0x20)
                    ch = '_';
            out += (out.empty() ? "" : "/") + part;
        }
        part.clear();
    };
    for (char ch : stored) {
        if (ch == '\\' || ch == '/')
            flush();
        else
            part.push_back(ch);
    }
    flush();
    return out;
}

int Extract(const std::string& path, const std::string& folder)
{
    InstallerContents c = ReadInstallerFile(path, true);
    if (c.code != 0) {
        ReportFailure(path, c);
        fprintf(stderr, kMsgNothingExtracted, path.c_str());
        return c.code;
    }
    std::set<std::string> taken;
    for (const StoredFile& f : c.files) {
        std::string name = f.record.name.Text();
        std::string destination = f.record.destination.Text();
        std::string relative;
        if (destination.empty() || destination.find('\\') == std::string::npos) {
            relative = SafeRelative(destination.empty() ? name : destination);
        } else {
            relative = SafeRelative(destination);
            if (destination.back() == '\\')
                relative += "/" + SafeRelative(name);
        }
        if (relative.empty())
            relative = "file";
        std::string unique = relative;
        for (int n = 2; taken.count(unique); ++n)
            unique = relative + "." + std::to_string(n);
        taken.insert(unique);
        fs::path target = (fs::path(folder) / unique).make_preferred();
        std::error_code error;
        fs::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary);
        out.write(f.contents.data(), static_cast<std::streamsize>(f.contents.size()));
        if (!out) {
            fprintf(stderr, kMsgCantWrite, target.string().c_str());
            return kExitIo;
        }
        printf("%s\n", target.string().c_str());
    }
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"ostrivane " OST_VERSION " - builds Ostrivane Setup installers from project files"};
    app.footer(kExitCodeText);
    app.set_version_flag("--version", "ostrivane " OST_VERSION);
    app.require_subcommand(1);

    std::string project, output, stub, installer, folder;
    std::vector<std::string> defines;
    bool json = false;

    CLI::App* build = app.add_subcommand("build", "Build an installer from a project file");
    build->add_option("project", project, "The project file (TOML)")->required();
    build->add_option("-o,--output", output, "The installer to write (default: PROJECT-setup.exe here)");
    build->add_option("--stub", stub, "The installer stub (default: installer.stub, $OSTRIVANE_STUB, stub.exe beside ostrivane)");
    build->add_option("-D,--define", defines, "name=value, replaces ${name} in the project's texts");
    bool quiet = false, showProgress = false;
    build->add_flag("-q,--quiet", quiet, "Print nothing but warnings and errors");
    build->add_flag("--progress", showProgress,
                    "Show the progress from the start (by default only a build longer than a second shows it)");
    build->footer(kExitCodeText);

    CLI::App* inspect = app.add_subcommand("inspect", "Show the header, script, texts and files of an installer");
    inspect->add_option("installer", installer, "The installer")->required();
    inspect->add_flag("--json", json, "Write JSON");
    inspect->footer(kExitCodeText);

    CLI::App* verify = app.add_subcommand("verify", "Check every checksum and volume of an installer");
    verify->add_option("installer", installer, "The installer")->required();
    verify->footer(kExitCodeText);

    CLI::App* extract = app.add_subcommand("extract", "Write the payload's files as they are stored, run nothing");
    extract->add_option("installer", installer, "The installer")->required();
    extract->add_option("folder", folder, "The folder to write them to")->required();
    extract->footer(kExitCodeText);

    std::string productName;
    CLI::App* start = app.add_subcommand("new", "Start a project: a commented project file and a payload folder");
    start->add_option("name", productName, "The product's name (also the project file's)")->required();
    start->add_option("--folder", folder, "The folder to make (default: ./NAME)");
    start->footer(kExitCodeText);

    CLI::App* schema = app.add_subcommand("schema", "Print the JSON Schema of the project file");

    TryOptions tryOptions;
    CLI::App* tryIt = app.add_subcommand(
        "try", "Install and uninstall an installer under Wine in a throw-away prefix and report what changed");
    tryIt->add_option("installer", tryOptions.installer, "The installer")->required();
    tryIt->add_option("options", tryOptions.installerOptions,
                      "The installer's own options, passed on as they are (/a is added unless --interactive; "
                      "give -- before options that start with -)");
    tryIt->add_flag("--interactive", tryOptions.interactive,
                    "Walk the wizard with its defaults and save a screenshot of every page");
    tryIt->add_option("--shots", tryOptions.shots, "With --interactive: the folder for the screenshots "
                                                   "(default: INSTALLER-pages here)");
    tryIt->add_flag("--json", tryOptions.json, "Write the report as JSON");
    tryIt->add_option("--timeout", tryOptions.timeoutSeconds, "Seconds the installer and the uninstaller may take each")
        ->check(CLI::Range(1, 3600));
    tryIt->add_flag("--keep", tryOptions.keep, "Keep the Wine prefix afterwards and say where it is");
    tryIt->footer(kTryExitCodeText);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int code = app.exit(error);
        return code == 0 ? kExitOk : kExitUsage;
    }

    if (*build)
        return Build(argv[0], project, output, stub, defines,
                     quiet ? ProgressMode::kNever : showProgress ? ProgressMode::kAlways : ProgressMode::kAuto);
    if (*inspect)
        return Inspect(installer, json);
    if (*verify)
        return Verify(installer);
    if (*extract)
        return Extract(installer, folder);
    if (*start)
        return RunNewCommand(productName, folder);
    if (*schema)
        return RunSchemaCommand();
    if (*tryIt)
        return RunTry(tryOptions, argv[0]);
    return kExitUsage;
}
