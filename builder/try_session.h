// try_session.h - `ostrivane try`: an installer run under Wine in a
// throw-away prefix, what it changed, its registered quiet uninstall and
// what that left.
//
// Offers TryOptions and RunTry.  On Linux (try_session_posix.cpp) it checks
// the installer, finds Wine, the project's Wine harness and the UI driver,
// and in a Wine session of its own (try_wine.h: a new prefix with its own
// Xvfb display and wineserver in a temporary folder) runs the installer
// through the UI driver (unattended, or walking the wizard with a
// screenshot of every page), compares the prefix's files and registry
// before and after, runs the uninstall entry's QuietUninstallString and
// compares again; the session stops exactly what it started and removes
// its folder.  On Windows the command only says that it needs Linux.
#pragma once

#include <string>
#include <vector>

struct TryOptions {
    std::string installer;
    std::vector<std::string> installerOptions;   // passed on as they are
    bool interactive = false;
    bool json = false;
    bool keep = false;            // keep the prefix and say where it is
    std::string shots;            // interactive: where the page screenshots go
    int timeoutSeconds = 120;     // for each of the installer's and uninstaller's runs
};

// The exit code of the command (try_report.h); the report goes to stdout,
// progress and errors to stderr.
int RunTry(const TryOptions& options, const std::string& programPath);
