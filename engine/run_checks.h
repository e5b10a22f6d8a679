// The run sequence's checks before anything is changed (language, 64-bit
// product, excluded systems, administrator, master product, single
// instance, earlier installation, greeting, licence and read-me pages,
// close-window rules) and the choice of the installation and Start-menu
// folders with the folder loop. Every refusal ends the process with code 1.
#pragma once

#include "archive/install_script.h"
#include "core/nr_vector.h"
#include "engine/run_state.h"

void RunPreliminaryChecks(InstallScript& script, RunState& state);
void SettleInstallationFolder(InstallScript& script, RunState& state);
void SettleStartMenuFolder(InstallScript& script, RunState& state);

// The bytes the installation needs on the drive of `folder`: the uninstaller
// image (or the executable) and every file rounded up to whole clusters.
int64_t RequiredInstallSize(const String& folder);

// Creates `folder` with its parents; `createdTop` receives the highest folder
// that did not exist before (empty when none was made). False when the
// folder could not be made.
bool MakeFolderWithParents(const String& folder, String& createdTop);
// Removes `folder` and its parents up to `createdTop` while they are empty
// (nothing when `createdTop` is empty or a drive root).
void RemoveCreatedFolders(const String& folder, const String& createdTop);
// Appends the parents of `folder` up to `createdTop` (those a
// MakeFolderWithParents made above the folder itself), deepest first.
void ListCreatedParents(const String& folder, const String& createdTop, Vector<String>& parents);

// True when the process runs with administrator rights (always on systems
// without the check).
bool IsAdministrator();

// Ends the run before anything was changed.
[[noreturn]] void StopRun();
// The same when the user declined to go on (a page cancelled, a question
// answered no): an outcome of its own for the distinct exit codes.
[[noreturn]] void StopRunCancelled();
