// The run state of one installation: what the run sequence learns and
// settles between the script being read and the end of the process (the
// earlier installation, the folders, the required size, the answers of the
// summary page). One process-wide object beside the install script.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

struct RunState {
    bool automatic = false;
    bool product64Bit = false;      // the script asked for a 64-bit product
    String earlierFolder;
    String installedVersion;
    String earlierSharedFiles;
    String earlierStartMenuFolder;
    bool reinstall = false;
    bool sameVersion = false;
    bool upgrade = false;
    String installFolder;
    // The highest folder of the installation folder's path that the folder
    // choice created (empty when it created none): a cancel before anything
    // was installed or a run that fails takes it away again while it is
    // empty, and the parents below it are listed for the uninstaller.
    String createdFolderTop;
    String uninstallFolder;
    // The highest folders of the uninstall and shared folders' paths that the
    // preparation created (empty when it created none): a run that fails
    // before it is through takes them away again while they are empty.
    String createdUninstallTop;
    String createdSharedTop;
    int64_t requiredSize = 0;
    bool requiredSizeKnown = false;
    bool restarting = false;
    // Summary answers: run the program, open the first document, view the
    // log, open the second document.
    bool runProgram = false;
    bool openFirstDocument = false;
    bool viewLog = false;
    bool openSecondDocument = false;
    // When the last status line was set or the last file record taken; the
    // status minimum is measured from here.
    uint32_t statusTime = 0;
};

RunState& TheRunState();
