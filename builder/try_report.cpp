// Judging and reporting a try of an installer.
#include "builder/try_report.h"

#include <stdio.h>

#include <map>

#include "builder/report_writer.h"
#include "builder/project_error.h"

const char kTryExitCodeText[] =
    "Exit codes:\n"
    "  0    installed and uninstalled cleanly\n"
    "  1    a file could not be read or written, or Wine could not be started\n"
    "  2    wrong command line\n"
    "  11   Wine (wine, wineserver) or Xvfb is not installed\n"
    "  12   the installation failed (time-out, failure summary, exit code, no uninstall entry)\n"
    "  13   the uninstall failed or left files or registry entries behind\n"
    "  other  the installer's corruption code, as verify gives it\n";

namespace {

// Problems, as the report names them.
const char kProblemNotStarted[] = "the installer could not be started";
const char kProblemTimedOut[] = "the installer did not end within the time-out and was stopped";
const char kProblemExitCode[] = "the installer ended with exit code {} (distinct exit codes: 0 or 3010 mean installed)";
const char kProblemFailureSummary[] = "Install.LOG ends with a failure summary";
const char kProblemNoEntry[] = "no uninstall entry was registered";
const char kProblemNothing[] = "the installation changed nothing";
const char kProblemCantUninstall[] = "the product can't be uninstalled (flags.can_uninstall is off)";
const char kProblemNoQuietCommand[] = "the uninstall entry has no QuietUninstallString";
const char kProblemUninstallNotStarted[] = "the uninstaller could not be started";
const char kProblemUninstallTimedOut[] = "the uninstaller did not end within the time-out and was stopped";
const char kProblemUninstallExit[] = "the uninstaller ended with exit code {}";
const char kProblemLeft[] = "{} files and {} registry entries were left behind";

const char kFailureSummary[] = "*** FAILURE SUMMARY ***";
const char kBlockSeparator[] = "\r\n**********************************************\r\n";
const char kUninstallKeyValue[] = "QuietUninstallString";

std::string Trimmed(const std::string& text)
{
    size_t a = text.find_first_not_of(" \r\n\t");
    size_t b = text.find_last_not_of(" \r\n\t");
    return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

void WriteRun(ReportWriter& w, const char* name, const TryRun& run)
{
    w.BeginObject(name);
    w.Text("command", run.command);
    w.Bool("started", run.started);
    w.Bool("timed_out", run.timedOut);
    w.Number("exit_code", run.exitCode);
    w.Real("seconds", static_cast<long long>(run.seconds * 10 + 0.5) / 10.0);
    w.BeginArray("boxes");
    for (const auto& box : run.boxes) {
        w.BeginObject(nullptr);
        w.Text("caption", box.first);
        w.Text("text", box.second);
        w.EndObject();
    }
    w.EndArray();
    if (!run.pages.empty()) {
        w.BeginArray("pages");
        for (const auto& page : run.pages) {
            w.BeginObject(nullptr);
            w.Text("caption", page.second);
            w.Text("screenshot", page.first);
            w.EndObject();
        }
        w.EndArray();
    }
    w.EndObject();
}

void WriteFiles(ReportWriter& w, const char* name, const std::vector<FileChange>& files)
{
    w.BeginArray(name);
    for (const FileChange& f : files) {
        w.BeginObject(nullptr);
        w.Text("path", f.path);
        w.Text("change", ChangeName(f.kind));
        w.Number("size", f.size);
        w.EndObject();
    }
    w.EndArray();
}

// The changes grouped by key, in the order the keys first appear; a key
// that was only changed (not added or removed) is "changed".  The values
// of `without` (the uninstall entry, reported on its own) are left out.
void WriteRegistry(ReportWriter& w, const char* name, const std::vector<RegistryChange>& changes,
                   const std::string& without = std::string())
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<const RegistryChange*>> byKey;
    for (const RegistryChange& c : changes) {
        if (!byKey.count(c.key))
            order.push_back(c.key);
        byKey[c.key].push_back(&c);
    }
    w.BeginArray(name);
    for (const std::string& key : order) {
        const std::vector<const RegistryChange*>& list = byKey[key];
        ChangeKind kind = kChangeChanged;
        for (const RegistryChange* c : list)
            if (c->wholeKey)
                kind = c->kind;
        w.BeginObject(nullptr);
        w.Text("key", RegistryDisplayPath(key));
        w.Text("change", ChangeName(kind));
        w.BeginArray("values");
        for (const RegistryChange* c : list) {
            if (c->wholeKey || key == without)
                continue;
            w.BeginObject(nullptr);
            w.Text("name", c->name.empty() ? "(default)" : c->name);
            w.Text("data", c->data);
            if (c->kind != kind)
                w.Text("change", ChangeName(c->kind));
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
}

void WriteProblems(ReportWriter& w, const char* name, const std::vector<std::string>& problems)
{
    w.BeginArray(name);
    for (const std::string& p : problems)
        w.Text(nullptr, p);
    w.EndArray();
}

}  // namespace

void ReadLogOutcome(const std::string& log, std::string& outcome, std::string& text)
{
    size_t separator = log.rfind(kBlockSeparator);
    std::string block = separator == std::string::npos ? log : log.substr(separator + sizeof kBlockSeparator - 1);
    size_t summary = block.find(kFailureSummary);
    if (summary != std::string::npos) {
        outcome = "failed";
        text = Trimmed(block.substr(summary + sizeof kFailureSummary - 1));
        return;
    }
    outcome = "completed";
    std::string trimmed = Trimmed(block);
    size_t last = trimmed.find_last_of('\n');
    text = Trimmed(last == std::string::npos ? trimmed : trimmed.substr(last + 1));
}

void JudgeTry(TryReport& r)
{
    r.installProblems.clear();
    r.uninstallProblems.clear();
    const TryRun& i = r.install;
    if (!i.started)
        r.installProblems.push_back(kProblemNotStarted);
    else if (i.timedOut)
        r.installProblems.push_back(kProblemTimedOut);
    else if (r.distinctExitCodes && i.exitCode != 0 && i.exitCode != 3010)
        r.installProblems.push_back(Fill(kProblemExitCode, {std::to_string(i.exitCode)}));
    if (r.logOutcome == "failed")
        r.installProblems.push_back(kProblemFailureSummary);
    if (r.files.empty() && r.registry.empty())
        r.installProblems.push_back(kProblemNothing);
    else if (r.canUninstall && r.uninstallKey.empty())
        r.installProblems.push_back(kProblemNoEntry);

    if (!r.canUninstall && !r.files.empty())
        r.uninstallProblems.push_back(kProblemCantUninstall);
    if (!r.uninstallKey.empty() && !r.uninstallRan) {
        bool quiet = false;
        for (const auto& v : r.uninstallValues)
            quiet = quiet || v.first == kUninstallKeyValue;
        if (!quiet)
            r.uninstallProblems.push_back(kProblemNoQuietCommand);
    }
    if (r.uninstallRan) {
        const TryRun& u = r.uninstall;
        if (!u.started)
            r.uninstallProblems.push_back(kProblemUninstallNotStarted);
        else if (u.timedOut)
            r.uninstallProblems.push_back(kProblemUninstallTimedOut);
        else if (u.exitCode != 0)
            r.uninstallProblems.push_back(Fill(kProblemUninstallExit, {std::to_string(u.exitCode)}));
    }
    if (!r.leftFiles.empty() || !r.leftRegistry.empty())
        r.uninstallProblems.push_back(
            Fill(kProblemLeft, {std::to_string(r.leftFiles.size()), std::to_string(r.leftRegistry.size())}));
}

int TryExitCode(const TryReport& r)
{
    if (!r.installProblems.empty())
        return kTryExitInstallFailed;
    if (!r.uninstallProblems.empty())
        return kTryExitLeftBehind;
    return 0;
}

std::string TryReportText(const TryReport& r, bool json)
{
    ReportWriter w(json);
    w.BeginObject(nullptr);
    w.Text("installer", r.installer);
    w.Text("product", r.product);
    w.Text("mode", r.interactive ? "interactive" : "unattended");
    w.BeginObject("installation");
    WriteRun(w, "run", r.install);
    WriteFiles(w, "files", r.files);
    w.BeginArray("shortcuts");
    for (const TryShortcut& s : r.shortcuts) {
        w.BeginObject(nullptr);
        w.Text("path", s.path);
        w.Text("target", s.link.target);
        if (!s.link.arguments.empty())
            w.Text("arguments", s.link.arguments);
        if (!s.link.workingFolder.empty())
            w.Text("working_folder", s.link.workingFolder);
        w.EndObject();
    }
    w.EndArray();
    WriteRegistry(w, "registry", r.registry, r.uninstallKey);
    w.BeginObject("uninstall_entry");
    w.Text("key", r.uninstallKey.empty() ? "" : RegistryDisplayPath(r.uninstallKey));
    w.BeginArray("values");
    for (const auto& v : r.uninstallValues) {
        w.BeginObject(nullptr);
        w.Text("name", v.first);
        w.Text("data", v.second);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    w.BeginObject("log");
    w.Text("path", r.logPath);
    w.Text("outcome", r.logOutcome);
    w.Text("text", r.logText);
    w.EndObject();
    WriteProblems(w, "problems", r.installProblems);
    w.EndObject();
    w.BeginObject("uninstall");
    w.Bool("ran", r.uninstallRan);
    if (r.uninstallRan)
        WriteRun(w, "run", r.uninstall);
    WriteFiles(w, "files_left", r.leftFiles);
    WriteRegistry(w, "registry_left", r.leftRegistry);
    WriteProblems(w, "problems", r.uninstallProblems);
    w.EndObject();
    int code = TryExitCode(r);
    w.Text("result", code == 0 ? "installed and uninstalled cleanly"
                     : code == kTryExitInstallFailed ? "the installation failed"
                                                     : "the uninstall left something behind");
    w.Number("exit_code", code);
    w.EndObject();
    return w.Result();
}
