// Shared files of the uninstall run: the "SharedFiles" value read entry by
// entry (a quoted full path with its markers), and, in
// shared_files_win32.cpp, the lowering of each file's "SharedDLLs" use count
// with the unregistration and deletion of files no longer used (the
// component's own unregistration code runs guarded).
#pragma once

#include "core/nr_string.h"

// Markers that follow a path inside a "SharedFiles" entry.
const char kSharedMarkTypeLibrary = '\xA9';
const char kSharedMarkCountOnly = ' ';
const char kSharedMarkSelfRegistering = '^';

struct SharedFileEntry {
    String path;
    bool typeLibrary = false;
    bool countOnly = false;
    bool selfRegistering = false;
};

// Takes the first entry off the front of `rest` (with the ";" after it).
// False, with nothing taken, when no entry is left or the first entry is
// empty once its markers are off.
bool TakeSharedFileEntry(String& rest, SharedFileEntry& entry);

class UninstallRun;  // uninstall/uninstall_run_state.h
// The shared-files step (see the file's header).
void RemoveSharedFiles(UninstallRun& run);
