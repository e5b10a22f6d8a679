// installer_build.h - turning a loaded project into the installer files.
//
// Offers BuildInstaller: reads the stub and the payload files, lets the
// archive writer lay out the `.setup` section (and the volume files), and
// writes everything atomically (a temporary name, then a rename), so a
// failed build leaves no output behind.  FindDefaultStub says where the
// stub comes from when neither the command line nor the project names one.
#pragma once

#include <string>
#include <vector>

#include "builder/project.h"

struct BuildResult {
    std::string output;
    std::vector<std::string> volumes;   // paths of the volume files written
    long long size = 0;                 // bytes of the installer
    bool inputOutputFailed = false;     // on failure: a file could not be read or written
};

class BuildProgress;

// False with a reason in `error`.  Files the installer can't hold are
// refused from their sizes before anything is read; a missing output folder
// is made.  `progress`, when given, is told of every packed data block.
bool BuildInstaller(const Project& project, const std::string& stubPath, const std::string& outputPath,
                    BuildResult& result, std::string& error, BuildProgress* progress = nullptr);

// The stub to use: $OSTRIVANE_STUB, else "stub.exe" beside the program,
// else "../share/ostrivane/stub.exe" from it, else, for the program in the
// folder it was built in, the stub its build names (OST_STUB); empty when
// none exists.
std::string FindDefaultStub(const std::string& programPath);
