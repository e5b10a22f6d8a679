// Fixed texts of the installation run sequence, and the numbers of the
// script's language texts it shows.
#pragma once

const char kTextNoInstallFolderFromRegistry[] = "Failed to obtain installation directory from \"%s\"";
const char kTextRegistryFolderMissing[] = "Installation directory \"%s\" obtained from \"%s\" does not exist.";
const char kTextUninstallFolderFailed[] = "Failed to create uninstall data folder \"";
const char kTextSharedFolderFailed[] = "Failed to create shared folder \"";
const char kTextFolderFailedSeparator[] = "\": ";
const char kTextCreatingRestorePoint[] = "Creating restore point...";
const char kTextRestorePointCommitFailed[] = "Failed to commit restore point.\r\n";
const char kTextLaunchOnExit[] = "Launch on exit: %s\r\n";
const char kTextLaunchFailed[] = "Failed to launch command: ";
const char kTextRebootMarker[] = "reboot.dat";
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kValueInstallLocation[] = "InstallLocation";
const char kValueDisplayVersion[] = "DisplayVersion";
const char kValueSharedFiles[] = "SharedFiles";
const char kValueProductStartMenu[] = "ProductStartMenu";
const char kValueUninstallString[] = "UninstallString";
const char kValueQuietUninstallString[] = "QuietUninstallString";
const char kMasterFolderMarker[] = "<master>";
const char kTextPathError[] = "%s\r\n\r\n%s";

// System restore.
const char kTextRestoreAdminSid[] = "Unable to create admin SID.";
const char kTextRestoreLocalServiceSid[] = "Unable to create local service SID.";
const char kTextRestoreNetworkServiceSid[] = "Unable to create network service SID.";
const char kTextRestoreSelfSid[] = "Unable to create self SID.";
const char kTextRestoreLocalSystemSid[] = "Unable to create local system SID.";
const char kTextRestoreAcl[] = "Unable to create ACL.";
const char kTextRestoreDescriptor[] = "Unable to create security descriptor.";
const char kTextRestoreOwner[] = "Unable to set owner.";
const char kTextRestoreGroup[] = "Unable to set group.";
const char kTextRestoreSetAcl[] = "Unable to set ACL.";
const char kTextRestoreComError[] = "Error 0x%08X: %s";
const char kTextRestoreComSecurity[] = "Failed to initialize COM security: ";
const char kTextRestoreNoLibrary[] = "System Restore is not present.";
const char kTextRestoreNoFunction[] = "SRSetRestorePointW is not present.";
const char kTextRestoreTurnedOff[] = "System Restore is turned off.";
const char kTextRestoreFailed[] = "Failed, code %u: %s";
const char kTextRestoreCrashed[] = "Crashed";

// Language texts of the run.
enum RunLanguageText {
    kLangBackgroundTitle = 0,
    kLangGreeting = 1,
    kLangReinstallCaption = 2,
    kLangReinstall = 3,
    kLangReinstallSameVersion = 4,
    kLangReinstallUpgrade = 5,
    kLangReinstallNewerInstalled = 6,
    kLangReinstallQuestion = 7,
    kLangStatusInstalling = 8,
    kLangNoUninstallCommand = 9,
    kLangMasterMissing = 12,
    kLangInvalidPath = 14,
    kLangUnknownDrive = 16,
    kLangPathTooShort = 17,
    kLangProgramFilesFolder = 18,
    kLangNotEnoughSpace = 19,
    kLangWarningCaption = 20,
    kLangFolderExists = 22,
    kLangFolderNew = 23,
    kLangConfirmFolderCaption = 24,
    kLangCreateFolderFailed = 25,
    kLangStatusShortcuts = 32,
    kLangStatusFinishing = 36,
    kLangRestartQuestion = 37,
    kLangExcludedSystem = 61,
    kLangLicence = 63,
    kLangReadme = 64,
    kLangSetupCaption = 65,
    kLangNetworkFolder = 66,
    kLangUpgradeOldVersion = 72,
    kLangFolderNotWritable = 73,
    kLangAdminRequired = 77,
    kLangAdminRecommended = 78,
    kLang64BitOnly = 81,
    kLangAlreadyRunning = 91,
    kLangRemovableDrive = 96,
    kLangStatusRestorePoint = 97,
};
