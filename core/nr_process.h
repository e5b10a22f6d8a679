// Starting programs: run a command line (optionally waiting for its exit
// code, with console, priority, window and handle-inheritance choices) and
// open a file through the shell, asking for elevation when the plain open
// is refused.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Run program flags.
const uint32_t kRunWait = 0x1;             // wait and return the exit code
const uint32_t kRunNewConsole = 0x2;
const uint32_t kRunIdlePriority = 0x4;     // ignored with kRunHighPriority
const uint32_t kRunHighPriority = 0x8;
const uint32_t kRunHidden = 0x10;
const uint32_t kRunMaximized = 0x20;
const uint32_t kRunMinimized = 0x40;
const uint32_t kRunErrorBox = 0x80;        // "Unable to create process:" box on failure
const uint32_t kRunPumpMessages = 0x100;   // handle window messages while waiting
const uint32_t kRunInheritHandles = 0x200;
const uint32_t kRunProgramFolder = 0x800;  // default working folder: the program's

// Run program results besides an exit code.
const uint32_t kRunNotStarted = 0x80000000u;
const uint32_t kRunStartedNoExitCode = 0x80000001u;

// Starts the command line (working folder null or empty: see
// kRunProgramFolder). Returns the exit code when waiting,
// kRunStartedNoExitCode when started without waiting (or when the exit code
// can't be read), kRunNotStarted when it was not started (an empty command
// line: ERROR_INVALID_PARAMETER, and no box).
uint32_t RunProgram(const char* commandLine, uint32_t flags, const char* workingFolder = nullptr);

// Window show commands used by RunProgram (the SW_* values).
const int kShowHide = 0;
const int kShowNormal = 1;
const int kShowMaximized = 3;
const int kShowMinimize = 6;

// The show command the flags ask for, or -1 for none (maximised before
// minimised before hidden).
int RunShowCommand(uint32_t flags);

// The folder of the program named at the start of a command line (its
// quotes removed), without a trailing backslash except for a drive's root
// ("C:\"); empty when it names no folder.
String CommandLineProgramFolder(const char* commandLine);

// ShellExecuteA with the verb (null: the default verb); a refusal with
// access denied (5) for the default verb or "open" is tried once more with
// "runas". True when the shell answered above 32. An empty file name fails
// with ERROR_INVALID_PARAMETER.
bool ShellOpen(const char* file, const char* parameters, const char* folder, const char* verb,
               int show);

// The shell call beneath ShellOpen: returns the ShellExecuteA result.
typedef intptr_t (*ShellExecuteFunction)(const char* verb, const char* file,
                                         const char* parameters, const char* folder, int show);

// ShellOpen's rules over a given shell call.
bool ShellOpenWith(ShellExecuteFunction execute, const char* file, const char* parameters,
                   const char* folder, const char* verb, int show);
