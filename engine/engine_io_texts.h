// Fixed texts and numbers of the installation log, the batch files and the
// reboot-time file operations: file names, log lines, box texts, the SET
// line names of the batch file and the script bits these modules read.
#pragma once

#include "archive/product_flags.h"

// --- Installation log ---
const char kInstallLogFileName[] = "Install.LOG";
const char kLogOk[] = "OK\r\n";
const char kLogFailedCode[] = "FAILED code %d: %s\r\n\r\n";
const char kLogCrashed[] = "CRASHED!\r\n";
const char kLogActionFormat[] = "%s \"%s\"...";

const char kLogSeparator[] = "\r\n\r\n**********************************************\r\n";
const char kLogProductLine[] = "Installation log for: %s\r\n";
const char kLogDateLine[] = "Install date: %s\r\n";
const char kLogDatePattern[] = "d-M-yy h:ii:ssap";
const char kLogTypeLine[] = "Install type: %s\r\n";
const char kLogTypeReinstall[] = "Reinstall";
const char kLogTypeNew[] = "New";
const char kLogLocationLine[] = "Install location: %s\r\n";
const char kLogInstallerVersionLine[] = "Installer version: 25.1\r\n";
const char kLogProductVersionLine[] = "Product version: %s\r\n";
const char kLogOverwritingLine[] = "Overwriting version: %s\r\n";
const char kLogSystemLine[] = "Operating system: %s\r\n\r\n";
const char kLogFailureSummary[] = "*** FAILURE SUMMARY ***\r\n";
const char kLogNotepadCommand[] = "notepad.exe \"%s\"";

// Language texts of the end of the run.
const int kLangOpenLogQuestion = 40;   // "%s": the log path
const int kLangOpenLogCaption = 41;
const int kLangCompletedMessage = 42;
const int kLangCompletedCaption = 43;  // also the last line of a block without failures

// --- Batch files ---
const char kBatchFileName[] = "SETUPBAT.BAT";
const char kBatchCaptureName[] = "cs_batch.log";
const char kBatchHeader[] = "@echo off\r\n";
const char kBatchSetLine[] = "SET %s=%s\r\n";
const char kBatchInstallDirName[] = "InstallDir";
const char kBatchInstallDriveName[] = "InstallDrive";
const char kBatchPause[] = "pause";
const char kBatchCommandLine[] = "\"%s\" /e:%d /c %s";
const int kBatchEnvironmentSize = 10000;
const char kBatchRedirect[] = " > ";
const char kBatchLogHead[] = "\r\nRunning ";
const char kBatchLogHeadEnd[] = "...\r\n";
const char kBatchCreateFailed[] = "Unable to create batch file \"%s\".\r\n\r\n%s";
const char kBatchLaunchFailed[] = "Unable to launch batch file \"%s\".\r\n\r\n%s";
const char kBatchErrorCaption[] = "Error";

// Names of the SET lines after the folder's two, in the order written. Each
// but "Bits" and "InstallerDrive" is also the path variable of that name.
const char* const kBatchSetNames[] = {
    "Bits",           "UninstallDir",     "SharedDir",      "InstallerFilepath",
    "InstallerDir",   "InstallerFilename", "InstallerDrive", "SystemDir",
    "DeviceDir",      "MediaDir",         "FavoritesDir",   "FavoritesAllDir",
    "FontDir",        "DesktopDir",       "DesktopAllDir",  "DocumentDir",
    "DocumentAllDir", "ProductName",      "ProgramsDir",    "StartMenuDir",
    "StartMenuAllDir", "SMProgramsDir",   "SMProgramsAllDir", "StartupDir",
    "StartupAllDir",  "BootDrive",        "CommonDir",      "Inetpub",
    "AppDataDir",     "AppDataAllDir",    "Version",
};
const int kBatchSetCount = int(sizeof(kBatchSetNames) / sizeof(kBatchSetNames[0]));

const char kBatchLogPreInstallation[] = "Pre-Installation Batch";
const char kBatchLogUpgrade[] = "Upgrade Batch";
const char kBatchLogReinstall[] = "Reinstall Batch";
const char kBatchLogPostInstallation[] = "Post-Installation Batch";

// --- Reboot-time operations ---
const char kRestartMarkerName[] = "reboot.dat";
const char kSessionManagerKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const char kPendingOperationsValue[] = "PendingFileRenameOperations";
const char kPendingPrefixChars[] = "\\?!";
const char kLogDroppedMove[] = "File \"%s\" was removed from the list of pending moves.\r\n";
const char kLogDroppedDeletion[] = "File \"%s\" was removed from the list of pending deletions.\r\n";

// The ProductFlags bits read here are named in archive/product_flags.h.
