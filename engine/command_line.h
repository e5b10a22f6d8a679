// The installer's command line: finding the own executable's path at its
// front and where the options after it begin; splitting the options into at
// most 19 atoms (quoted parts kept whole, doubled quotes standing for one)
// and matching each atom against the options /a, /d:, /n:, /u, /r:, /b1: to
// /b3:. Portable; start-up opens the file and turns a failure into the usage
// box.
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

// The own executable as the process's whole command line `line` (leading
// white space removed, not empty) names it: the quoted first word, or the
// text up to the first space; ".EXE" is added when the name has no
// extension. `optionsAt` receives the offset of the text after that word.
String OwnPathFromCommandLine(const String& line, int32_t* optionsAt);

// The offset of the text after `path` when `line` starts with it (letter
// case ignored, quoted or not, with or without the path's extension) and
// white space or the end follows; -1 otherwise. A program started with an
// unquoted path that holds spaces finds its options this way once the path
// is known from the system.
int32_t OptionsAfterPath(const String& line, const String& path);

// The usage text for `reason`, naming the program as `programName`.
String FormatUsageText(const char* reason, const char* programName);
