// try_report.h - what `ostrivane try` found, judged and reported.
//
// Offers TryReport (the installer's run, what it changed, the uninstall
// entry, the log's outcome, the uninstaller's run and what it left),
// JudgeTry (the problems that make the try fail: a failed or timed-out
// installation, a failure summary in the log, no uninstall entry, a failed
// uninstall, anything left behind), TryReportText (readable lines or JSON)
// and TryExitCode.  Portable; the Wine session fills the report.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "builder/try_snapshot.h"

// Exit codes of `ostrivane try` beside the shared ones (0, 1, 2 and the
// installer's own check).
const int kTryExitNoWine = 11;        // Wine or Xvfb is missing
const int kTryExitInstallFailed = 12; // the installation failed
const int kTryExitLeftBehind = 13;    // the uninstall failed or left something
// The exit codes as `ostrivane try --help` lists them.
extern const char kTryExitCodeText[];

// One run of the installer or the uninstaller.
struct TryRun {
    std::string command;               // the exact command line
    bool started = false;
    bool timedOut = false;
    long exitCode = 0;
    double seconds = 0;
    std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
    std::vector<std::pair<std::string, std::string>> pages;  // screenshot file, caption
};

struct TryShortcut {
    std::string path;
    ShellLinkInfo link;
};

struct TryReport {
    std::string installer;         // as given
    std::string product;           // the product name the script stores
    bool interactive = false;
    bool canUninstall = true;      // ProductFlags bit 2
    bool distinctExitCodes = false;
    TryRun install;
    std::vector<FileChange> files;
    std::vector<RegistryChange> registry;
    std::vector<TryShortcut> shortcuts;
    std::string uninstallKey;      // the uninstall entry's key, empty: none
    std::vector<std::pair<std::string, std::string>> uninstallValues;
    std::string logPath;           // Install.LOG, empty: none written
    std::string logOutcome;        // "completed", "failed" or "none"
    std::string logText;           // the block's closing lines
    bool uninstallRan = false;
    TryRun uninstall;
    std::vector<FileChange> leftFiles;
    std::vector<RegistryChange> leftRegistry;
    std::vector<std::string> installProblems;
    std::vector<std::string> uninstallProblems;
};

// The outcome of the last block of an Install.LOG: "failed" with the
// failure summary, else "completed" with the closing line.
void ReadLogOutcome(const std::string& log, std::string& outcome, std::string& text);

// Fills the problem lists from what the report holds.
void JudgeTry(TryReport& report);

std::string TryReportText(const TryReport& report, bool json);
int TryExitCode(const TryReport& report);
