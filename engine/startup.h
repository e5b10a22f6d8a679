// Start-up of the installer process: prepares the process, parses the
// command line, and takes the uninstall road or opens the own executable
// and hands it to the archive reader and the run sequence. Never returns.
#pragma once

[[noreturn]] void RunInstaller(void* instance, const char* commandLine);
