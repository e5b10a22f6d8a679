// Helpers of the archive tests that run under Wine: the real installer
// stub, throwaway folders, file bytes, and a run of a program whose boxes
// are read (and answered with their first button) through the UI driver.
#pragma once

#include <string>
#include <vector>

#include "core/nr_string.h"
#include "uidriver.h"

namespace archive_wine {

// The installer stub of this build (a Windows path).
std::string StubPath();

bool ReadBytes(const std::string& path, String& bytes);
bool WriteBytes(const std::string& path, const String& bytes);

// A folder of its own under the temporary folder, removed with its contents.
class Scratch : public uidriver::ScratchFolder {
public:
    Scratch() : uidriver::ScratchFolder("ost archive") {}
};

using SeenBox = uidriver::SeenBox;

struct RunOutcome {
    std::vector<SeenBox> boxes;
    unsigned long exitCode = 0;
    bool started = false;
    bool timedOut = false;
};

// Runs `commandLine` exactly as given (the program `application` when given,
// else the one the command line names); every box is answered with its
// first button.  The process is killed after `timeoutMs`.
RunOutcome Run(const std::string& commandLine, const char* application = nullptr, int timeoutMs = 30000);

}  // namespace archive_wine
