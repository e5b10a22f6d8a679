// try_wine.h - the Wine session behind `ostrivane try` (Linux).
//
// Offers WineSession: Start makes a temporary folder and starts the
// project's Wine harness in it (a new prefix, its own Xvfb display and
// wineserver); CopyIn puts the installer and its volume files on the
// prefix's drive C; TakeState takes a snapshot of drive C and of the
// registry (regedit exports); Run starts a command line through the UI
// driver, answering every box and accepting every page, or walking the
// dialogs with a screenshot of each; Stop (also at destruction) stops
// exactly what the harness started and removes the folder.
// CatchInterruptions makes Ctrl-C end the running program, after which the
// session still cleans up.
#pragma once

#include <string>
#include <vector>

#include "builder/try_report.h"
#include "builder/try_snapshot.h"

struct PrefixState {
    FileSnapshot files;
    RegistrySnapshot registry;
};

void CatchInterruptions();
bool Interrupted();

class WineSession {
public:
    WineSession(std::string harness, std::string uidriver);
    ~WineSession();
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    // False with a message when no folder can be made or Wine does not start.
    bool Start(std::string& error);
    void Stop();
    // Stop keeps the folder (and so the prefix) instead of removing it.
    void Keep() { keep_ = true; }
    const std::string& Prefix() const { return prefix_; }

    // A Windows path on drive C as a path of this machine.
    std::string HostPath(const std::string& windowsPath) const;
    // Copies the installer and its volume files to C:\ostrivane-try and
    // gives the installer's Windows path.
    bool CopyIn(const std::string& installer, const std::vector<std::string>& volumes, std::string& windowsPath,
                std::string& error);
    bool TakeState(PrefixState& state, const char* label, std::string& error);
    FileSnapshot Files() const;
    // `walkShots` empty: every box answered with its first button, every
    // page accepted; else the dialogs are walked with a screenshot of each
    // as NN.png in that folder of this machine.
    TryRun Run(const std::string& commandLine, int seconds, const std::string& walkShots);

private:
    std::string harness_, uidriver_;
    std::string folder_, wine_, prefix_;
    std::vector<std::pair<std::string, std::string>> environment_;
    bool started_ = false;
    bool keep_ = false;
    int runs_ = 0;
};
