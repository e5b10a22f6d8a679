// The installer's command line: splitting into at most 19 atoms (quoted parts
// kept whole, doubled quotes standing for one) and matching each atom against
// the options /a, /d:, /n:, /u, /r:, /b1: to /b3:. Portable; start-up turns a
// failure into the usage box.
#pragma once

#include "core/nr_string.h"

struct CommandLineOptions {
    bool automatic = false;
    bool uninstall = false;
    String uninstallProductName;
    String installDirectory;
    String productName;
    String runAfter;
    String batchAddition[3];  // Pre-Installation, Post-Installation, Installation-Exit
};

const int kMaxCommandLineAtoms = 19;

// Parses `text` (the command line after the program path) into `options`.
// On a bad atom returns false with the usage reason in `reason` (the reason
// text followed by the atom). A missing uninstall product name is not
// detected here: start-up checks it when it takes the uninstall road.
bool ParseCommandLine(const char* text, CommandLineOptions* options, String* reason);

// The usage text for `reason`, naming the program as `programName`.
String FormatUsageText(const char* reason, const char* programName);
