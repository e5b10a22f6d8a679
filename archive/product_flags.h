// Bit numbers of the install script's `ProductFlags` word and `InstallOptions`
// word (bit 0 is the lowest bit). Writer, reader, builder and engine all name
// the bits through these constants. A few bits that the archive reader itself
// tests live in setup_format.h.
#pragma once

#include "archive/setup_format.h"

const int kFlagMustUninstallOlder = 0;
const int kFlagUninstallerStartMenuShortcut = 1;
const int kFlagGreetingWhenAutomatic = 3;
const int kFlagAskBeforeRemovingFonts = 4;
const int kFlagAlwaysWriteLog = 6;
const int kFlagInstallFolderPage = 7;
const int kFlagSingleInstance = 8;
const int kFlagSilentUninstall = 9;
const int kFlagUninstallDeletesFolder = 10;
const int kFlagReplaceNewFilesAtRestart = 11;
const int kFlagPathInAutoexec = 12;
const int kFlagRestartNeeded = 14;
const int kFlagKeepBackgroundPicture = 15;
const int kFlagAskBeforeRemovingShared = 17;
const int kFlagVerifyWrittenFiles = 18;
const int kFlagClearAttributesOnFailure = 19;
const int kFlagDetailedLog = 20;
const int kFlagProgressCancelDisabled = 21;
const int kFlagNoCompletionReport = 22;
const int kFlagHidePreInstallationBatch = 23;
const int kFlagHidePostInstallationBatch = 24;
const int kFlagHideInstallationExitBatch = 25;
const int kFlagHideUninstallBatch1 = 26;
const int kFlagHideUninstallBatch2 = 27;
const int kFlagNoReinstallQuestion = 28;
const int kFlagConfirmInstallFolder = 31;
const int kFlagUninstallerDesktopShortcut = 33;
const int kFlagStartMenuFolderPage = 34;
const int kFlagErrorsWhenAutomatic = 35;
const int kFlagCompareVersionsOnReinstall = 36;
const int kFlagRefuseNetworkFolders = 37;
const int kFlagUninstallerShortcutInDataFolder = 38;
const int kFlagAskBeforeRestartWhenAutomatic = 41;
const int kFlagKeepTitleOnLanguageChange = 42;
const int kFlagNoGreeting = 43;
const int kFlagAskBeforeUpgradingOld = 44;
const int kFlagRestartAfterUninstall = 45;
const int kFlagSaveReadmeFiles = 46;
const int kFlagSaveLicenceFiles = 47;
const int kFlagFixedProgressText = 49;
const int kFlagGrantInstallFolderRights = 50;
const int kFlagProgressPage = 51;
const int kFlagSmallIcon = 52;
const int kFlagLeaveRebootMarker = 53;
const int kFlagUninstallKeepsLog = 54;
const int kFlagRefuseRemovableFolders = 55;
const int kFlagRemovableNotRegistered = 56;
const int kFlagSummaryOffersLog = 57;
const int kFlagBindPrograms = 58;
const int kFlagStartMenuLogShortcut = 59;
const int kFlagHideUpgradeBatch = 60;
const int kFlagHideReinstallBatch = 61;
const int kFlagGrantSharedFolderRights = 62;

const int kOptionReinstallBatchSameVersionOnly = 0;
const int kOptionRestorePoint = 1;
const int kOptionFirstDocumentChecked = 2;
const int kOptionBuildUninstallerImage = 3;
// The installation ends with a code that tells its outcome (0, 1602, 1603,
// 3010) instead of 1. Stubs that predate the bit ignore it and end with 1.
const int kOptionDistinctExitCodes = 4;
