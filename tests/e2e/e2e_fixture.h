// End-to-end runs of the real installer under Wine: start it with an exact
// command line, read every box it shows (answering each with a chosen
// button), and collect its exit code. Every run has a time-out.
#pragma once

#include <string>
#include <vector>

#include "uidriver.h"

namespace e2e {

using SeenBox = uidriver::SeenBox;
using ScratchFolder = uidriver::ScratchFolder;

struct Outcome {
    std::vector<SeenBox> boxes;
    unsigned long exitCode = 0;
    bool timedOut = false;
};

// The installer stub of this build, as a Windows path.
std::string StubPath();
// A helper program of the end-to-end tests (tests/<dir>/probes/NAME.cpp).
std::string ProbePath(const char* name);

// Runs `commandLine`; each box is answered with button `press` (0: the box's
// first button). Gives up after `timeoutMs` and kills the process.
Outcome Run(const std::string& commandLine, int press = 0, int timeoutMs = 30000);

bool CopyTo(const std::string& from, const std::string& to);

}  // namespace e2e
