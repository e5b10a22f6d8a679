// The order of an installation from the read install script to the end of
// the process: checks, folder choice, preparation, the installing operations
// in their fixed order with their progress positions, and the end (uninstall
// data, batches, restart, launches). Never returns.
#pragma once

class ArchiveHost;

[[noreturn]] void RunInstallation(ArchiveHost& host);

// Records the moment a status line was set or a file record taken, and
// waits (pumping messages) until the script's minimum step time has passed
// since then; no waiting in automatic runs.
void MarkStatusTime();
void WaitForStatusMinimum();
