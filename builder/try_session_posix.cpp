// `ostrivane try` on Linux: the installer checked, Wine and the support
// files found, then install, compare, uninstall, compare (try_wine.h runs
// the Wine session), judged and reported (try_report.h).
#include "builder/try_session.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "archive/product_flags.h"
#include "builder/installer_build.h"
#include "builder/installer_reader.h"
#include "builder/text_encoding.h"
#include "builder/try_report.h"
#include "builder/try_snapshot.h"
#include "builder/try_wine.h"
#include "builder/project_error.h"

namespace fs = std::filesystem;

namespace {

// Messages of the command ("{}" takes the arguments in turn).
const char kMsgNotInstaller[] = "ostrivane try: {}: error code {}: {}\n";
const char kMsgMissingTools[] =
    "ostrivane try: trying an installer needs Wine and Xvfb, and {} not found on the PATH "
    "(on Debian: dpkg --add-architecture i386 && apt-get update && apt-get install wine wine32:i386 xvfb)\n";
const char kMsgNoSupport[] =
    "ostrivane try: can't find {} (looked for {}); install ostrivane with its share/ostrivane folder, or set {}\n";
const char kMsgCantShots[] = "ostrivane try: can't make the folder {} for the screenshots\n";
const char kMsgStarting[] = "ostrivane try: starting Wine in a new prefix\n";
const char kMsgFailed[] = "ostrivane try: {}\n";
const char kMsgInterrupted[] = "ostrivane try: interrupted\n";
const char kMsgInstalling[] = "ostrivane try: installing: {}\n";
const char kMsgUninstalling[] = "ostrivane try: uninstalling: {}\n";
const char kMsgKept[] = "ostrivane try: the prefix is kept: WINEPREFIX={}\n";

const char* const kTools[] = {"wine", "wineserver", "Xvfb"};
const char kHarnessName[] = "wine-harness.sh";
const char kUidriverName[] = "uidriver.exe";
const char kHarnessVariable[] = "OSTRIVANE_WINE_HARNESS";
const char kUidriverVariable[] = "OSTRIVANE_UIDRIVER";
const char kSharedFolder[] = "../share/ostrivane";
#ifdef OST_SOURCE_DIR
const char kSourceHarness[] = OST_SOURCE_DIR "/scripts/wine-harness.sh";
const char kBuildUidriver[] = OST_SOURCE_DIR "/build/win32/uidriver/uidriver.exe";
#endif

const int kExitIo = 1;
const char kAutomaticOption[] = "/a";
const int kSelfDeleteSeconds = 20;   // the uninstaller's batch deletes it after it ended
const int kCodePage = 1252;          // of the script's texts

// Wine's own settings are never an installer's business, nor the network
// adapters Wine lists the first time a program asks for them.
const char* const kRegistryNoise[] = {"HKCU\\Software\\Wine", "HKLM\\Software\\Wine",
                                      "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards"};
const char kSelfDeletePrefix[] = "delunins";
const char kLogName[] = "install.log";
const char kLinkSuffix[] = ".lnk";
const char kUninstallParent[] = "\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char kQuietValue[] = "QuietUninstallString";

void Say(const char* pattern, const std::vector<std::string>& args = {})
{
    fputs(Fill(pattern, args).c_str(), stderr);
    fflush(stderr);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && Lower(text.substr(text.size() - suffix.size())) == Lower(suffix);
}

std::string FileName(const std::string& windowsPath)
{
    size_t slash = windowsPath.find_last_of('\\');
    return slash == std::string::npos ? windowsPath : windowsPath.substr(slash + 1);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool OnPath(const char* tool)
{
    const char* path = getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && access((folder + "/" + tool).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

// The first existing file of `candidates` (empty ones are skipped, and
// left out of `candidates`).
std::string FirstExisting(std::vector<std::string>& candidates)
{
    candidates.erase(std::remove(candidates.begin(), candidates.end(), std::string()), candidates.end());
    std::error_code ignored;
    for (const std::string& c : candidates)
        if (fs::is_regular_file(c, ignored))
            return fs::path(c).lexically_normal().string();
    return std::string();
}

// The Wine harness and the UI driver: named by the environment, in
// share/ostrivane beside the tool's folder, beside the tool, beside the
// stub (in the build tree the driver is in the stub's uidriver/ folder),
// and in the tree the tool was built from.  False after naming the
// missing one.
bool FindSupport(const std::string& programPath, std::string& harness, std::string& uidriver)
{
    std::error_code ignored;
    fs::path here = fs::canonical(programPath, ignored).parent_path();
    fs::path stub = fs::path(FindDefaultStub(programPath)).parent_path();
    const char* harnessNamed = getenv(kHarnessVariable);
    const char* uidriverNamed = getenv(kUidriverVariable);
    std::vector<std::string> harnessPlaces = {harnessNamed ? harnessNamed : "",
                                              (here / kSharedFolder / kHarnessName).string(),
                                              (here / kHarnessName).string()};
    std::vector<std::string> uidriverPlaces = {
        uidriverNamed ? uidriverNamed : "", (here / kSharedFolder / kUidriverName).string(),
        (here / kUidriverName).string(), stub.empty() ? "" : (stub / kUidriverName).string(),
        stub.empty() ? "" : (stub / "uidriver" / kUidriverName).string()};
#ifdef OST_SOURCE_DIR
    harnessPlaces.push_back(kSourceHarness);
    uidriverPlaces.push_back(kBuildUidriver);
#endif
    harness = FirstExisting(harnessPlaces);
    uidriver = FirstExisting(uidriverPlaces);
    if (harness.empty())
        Say(kMsgNoSupport, {kHarnessName, Joined(harnessPlaces, ", "), kHarnessVariable});
    else if (uidriver.empty())
        Say(kMsgNoSupport, {kUidriverName, Joined(uidriverPlaces, ", "), kUidriverVariable});
    return !harness.empty() && !uidriver.empty();
}

// The uninstaller's batch deletes the uninstaller and itself after the
// uninstaller ended: wait until it is done (or give up).
void WaitForSelfDeletion(const WineSession& session, const PrefixState& before, const std::string& uninstaller)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSelfDeleteSeconds);
    while (std::chrono::steady_clock::now() < deadline && !Interrupted()) {
        std::error_code ignored;
        bool pending = !uninstaller.empty() && fs::exists(session.HostPath(uninstaller), ignored);
        for (const FileChange& f : DiffFiles(before.files, session.Files()))
            if (f.kind == kChangeAdded &&
                Lower(FileName(f.path)).compare(0, sizeof kSelfDeletePrefix - 1, kSelfDeletePrefix) == 0)
                pending = true;
        if (!pending)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

// The program of a command line: the text between its first quotes, else
// up to the first space.
std::string CommandProgram(const std::string& command)
{
    if (!command.empty() && command[0] == '"') {
        size_t end = command.find('"', 1);
        return command.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    return command.substr(0, command.find(' '));
}

// What the installation changed: files, shortcuts, registry, the uninstall
// entry and the log's outcome.
void ReadInstallation(const WineSession& session, const PrefixState& before, const PrefixState& after,
                      const std::string& keyName, TryReport& report)
{
    std::vector<std::string> noise(std::begin(kRegistryNoise), std::end(kRegistryNoise));
    report.files = DiffFiles(before.files, after.files);
    report.registry = DiffRegistry(before.registry, after.registry, noise);
    report.logOutcome = "none";
    for (const FileChange& f : report.files) {
        if (f.kind == kChangeRemoved)
            continue;
        if (EndsWithNoCase(f.path, kLinkSuffix)) {
            TryShortcut shortcut;
            shortcut.path = f.path;
            ReadShellLink(ReadText(session.HostPath(f.path)), shortcut.link);
            report.shortcuts.push_back(shortcut);
        }
        if (Lower(FileName(f.path)) == kLogName) {
            report.logPath = f.path;
            ReadLogOutcome(ReadText(session.HostPath(f.path)), report.logOutcome, report.logText);
        }
    }
    // The uninstall entry: a key added right below ...\Uninstall, the
    // product's own when there are several.
    for (const RegistryChange& c : report.registry) {
        if (c.kind != kChangeAdded || !c.wholeKey)
            continue;
        std::string shown = RegistryDisplayPath(c.key);
        size_t at = Lower(shown).find(Lower(kUninstallParent));
        if (at == std::string::npos)
            continue;
        std::string name = shown.substr(at + sizeof kUninstallParent - 1);
        if (name.empty() || name.find('\\') != std::string::npos)
            continue;
        if (report.uninstallKey.empty() || Lower(name) == Lower(keyName))
            report.uninstallKey = c.key;
    }
    if (!report.uninstallKey.empty())
        for (const auto& [name, data] : after.registry.at(report.uninstallKey).values)
            report.uninstallValues.emplace_back(name, RegistryDataText(data));
}

std::string QuietCommand(const TryReport& report)
{
    for (const auto& v : report.uninstallValues)
        if (v.first == kQuietValue)
            return v.second;
    return std::string();
}

// Ends the command after a step failed; an interruption is named as such.
int Stopped(const std::string& error)
{
    Say(Interrupted() ? kMsgInterrupted : kMsgFailed, {error});
    return kExitIo;
}

}  // namespace

int RunTry(const TryOptions& o, const std::string& programPath)
{
    // The installer must pass the checks it runs itself before anything
    // starts.
    InstallerContents contents = ReadInstallerFile(o.installer, false);
    if (contents.code != 0) {
        Say(kMsgNotInstaller, {o.installer, std::to_string(contents.code), ResultMeaning(contents.code)});
        return contents.code;
    }
    std::vector<std::string> missing;
    for (const char* tool : kTools)
        if (!OnPath(tool))
            missing.push_back(tool);
    if (!missing.empty()) {
        Say(kMsgMissingTools, {Joined(missing, ", ") + (missing.size() == 1 ? " was" : " were")});
        return kTryExitNoWine;
    }
    std::string harness, uidriver;
    if (!FindSupport(programPath, harness, uidriver))
        return kExitIo;

    TryReport report;
    const InstallScript& script = contents.script;
    report.installer = o.installer;
    report.product = CodePageToUtf8(script.productName.Text(), kCodePage);
    std::string keyName = CodePageToUtf8(
        (script.uninstallKeyName.IsEmpty() ? script.productName : script.uninstallKeyName).Text(), kCodePage);
    report.interactive = o.interactive;
    report.canUninstall = script.ProductFlag(kFlagCanUninstall);
    report.distinctExitCodes = script.InstallOption(kOptionDistinctExitCodes);
    std::string shots;
    if (o.interactive) {
        std::error_code ignored;
        shots = o.shots.empty() ? fs::path(o.installer).stem().string() + "-pages" : o.shots;
        fs::create_directories(shots, ignored);
        if (!fs::is_directory(shots, ignored)) {
            Say(kMsgCantShots, {shots});
            return kExitIo;
        }
        shots = fs::absolute(shots).lexically_normal().string();
    }

    CatchInterruptions();
    WineSession session(harness, uidriver);
    if (o.keep)
        session.Keep();
    std::string error, installer;
    Say(kMsgStarting);
    if (!session.Start(error) || !session.CopyIn(o.installer, contents.volumesRead, installer, error))
        return Stopped(error);
    PrefixState before, installed, after;
    if (!session.TakeState(before, "before", error))
        return Stopped(error);

    std::string command = "\"" + installer + "\"";
    if (!o.interactive)
        command += std::string(" ") + kAutomaticOption;
    for (const std::string& option : o.installerOptions)
        command += " " + option;
    Say(kMsgInstalling, {command});
    report.install = session.Run(command, o.timeoutSeconds, shots);
    if (!session.TakeState(installed, "installed", error))
        return Stopped(error);
    ReadInstallation(session, before, installed, keyName, report);

    std::string quiet = QuietCommand(report);
    if (!quiet.empty()) {
        Say(kMsgUninstalling, {quiet});
        report.uninstallRan = true;
        report.uninstall = session.Run(quiet, o.timeoutSeconds, "");
        WaitForSelfDeletion(session, before, CommandProgram(quiet));
        if (!session.TakeState(after, "after", error))
            return Stopped(error);
    } else {
        after = installed;
    }
    std::vector<std::string> noise(std::begin(kRegistryNoise), std::end(kRegistryNoise));
    report.leftFiles = DiffFiles(before.files, after.files);
    report.leftRegistry = DiffRegistry(before.registry, after.registry, noise);
    if (o.keep)
        Say(kMsgKept, {session.Prefix()});
    session.Stop();

    JudgeTry(report);
    fputs(TryReportText(report, o.json).c_str(), stdout);
    if (!o.json)
        fputs("\n", stdout);
    return TryExitCode(report);
}
