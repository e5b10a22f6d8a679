// The run sequence's file steps: access rights for its folders, the deletion
// list, and the payload's files placed by the file rules. The lists the
// later steps need (shortcuts, shared files, registration candidates) stay
// in one process-wide object.
#pragma once

#include "archive/install_script.h"
#include "engine/file_rules.h"
#include "engine/run_state.h"

void GrantRunFolderRights(const String& folder);
void ApplyDeletionList(InstallScript& script, RunState& state);
void InstallArchiveFiles(InstallScript& script, RunState& state);

InstalledFileLists& TheInstalledFileLists();
