// Process-wide state of the installer process that start-up sets up and the
// later stages read: the instance, the windows' small icon, the parsed
// command line and the path of the own executable.
#pragma once

#include "engine/command_line.h"

class DiskFile;

struct InstallerProcess {
    void* instance = nullptr;   // HINSTANCE of the program
    void* smallIcon = nullptr;  // HICON for the installer's windows
    CommandLineOptions options;
    String commandLine;         // the process's whole command line, as started
    String ownPath;             // the executable as named by the command line
    DiskFile* ownFile = nullptr;  // open for reading until the process ends
};

InstallerProcess& TheInstallerProcess();
