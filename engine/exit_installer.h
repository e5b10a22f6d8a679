// The process's single orderly way out: closes the windows, the log's
// working file and the removal-notice worker, then ends the process.
//
// Every installation ends with code 1. When the script asks for distinct
// codes (InstallOptions bit 4), code 1 on the installation road becomes the
// code of the outcome the run noted last: 0 installed, 1602 cancelled by the
// user, 1603 failed (also every road that noted nothing: a refused start, a
// corrupt archive, a fatal error), 3010 installed with a restart needed.
#pragma once

enum InstallationOutcome {
    kInstallationFailed,
    kInstallationCancelled,
    kInstallationInstalled,
    kInstallationRestartNeeded,
};
void NoteInstallationOutcome(InstallationOutcome outcome);

[[noreturn]] void ExitInstaller(int code);
