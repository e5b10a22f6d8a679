// Fixed texts of the uninstall run: the start-check messages, the failure
// lines, the product key's value names, the language-text ids the run shows,
// the ProductFlags bits it reads, and the names of the files and keys it
// touches.
#pragma once

// --- Start checks (shown in the error box) ---
const char kUninstallTextAccessDenied[] =
    "Permission denied.  Please login with an administrator account before uninstalling.";
const char kUninstallTextNotInstalled[] = "No product named '%s' is installed.";
const char kUninstallTextNoAccess[] =
    "Unable to access the uninstall information for:\r\n%s\r\n\r\nThe uninstallation cannot be "
    "performed.";
const char kUninstallTextCorrupt[] =
    "The uninstall information for %s is corrupt.\r\n\r\nThe uninstallation cannot be performed.";
const char kUninstallTextNotLoaded[] =
    "The uninstall information for %s could not be loaded.\r\n\r\nFilepath: %s\r\nCode %d: %s";

// --- Failure text lines ---
const char kUninstallTextSharedRegistryError[] =
    "REGISTRY ERROR:  Unable to adjust shared file reference counts.\r\n\r\n";
const char kUninstallTextFailedFileLine[] = "%s %s\r\n";
// After a failure the whole-folder deletion keeps the installation folder,
// which holds the rewritten "Uninstall.DAT" for the next run.
const char kUninstallTextFolderKept[] = "\r\nThe folder \"%s\" was kept for the next uninstallation.\r\n";

// --- Keys ---
const char kUninstallListKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kFontListKeyNt[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char kFontListKey9x[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
const char kBootDirKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Setup";
const char kBootDirValue[] = "BootDir";
const char kProductRegistryBase[] = "Software\\";
const char kDefaultIconKey[] = "DefaultIcon";
const char kShellKey[] = "shell";
const char kCommandKey[] = "command";

// --- Values of the product key ---
const char kValueDisplayName[] = "DisplayName";
const char kValueInstallLocation[] = "InstallLocation";
const char kValueUninstallString[] = "UninstallString";
const char kValueProductFlags[] = "ProductFlags";
const char kValueDisplayTitle[] = "DisplayTitle";
const char kValueTitleSize[] = "TitleSize";
const char kValueTitleColor[] = "TitleColor";
const char kValueTitleShadow[] = "TitleShadow";
const char kValueTopColor[] = "TopColor";
const char kValueBottomColor[] = "BottomColor";
const char kValueMonoColor[] = "MonoColor";
const char kValueTitlePosition[] = "TitlePosition";
const char kValueTitleFont[] = "TitleFont";
const char kValueTaskbarText[] = "TaskbarText";
const char kValueDisplayVersion[] = "DisplayVersion";
const char kValueUninstallSubdir[] = "UninstallSubdir";
const char kValueProductFonts[] = "ProductFonts";
const char kValueShortcutMode[] = "ShortcutMode";
const char kValueNotifyUrl[] = "NotifyURL";
const char kValueBitmapTpi[] = "BitmapTPI";
const char kValueStretchMode[] = "StretchMode";
const char kValueBitmapSize[] = "BitmapSize";
const char kValueSharedPath[] = "SharedPath";
const char kValueUninstallBatch1[] = "UninstallBatch1";
const char kValueUninstallBatch2[] = "UninstallBatch2";
const char kValueSharedFiles[] = "SharedFiles";
const char kValueProductStartMenu[] = "ProductStartMenu";
const char kValueProductRegistry[] = "ProductRegistry";

// --- Files ---
const char kInstallLogName[] = "Install.LOG";
const char kThumbsName[] = "thumbs.db";
const char kBackgroundPictureName[] = "Installer Background.BMP";
// "delunins" and the uninstaller's process id: one batch per uninstaller.
const char kSelfDeleteBatchFormat[] = "delunins-%u.bat";
const char kBackupValueSuffix[] = " Backup";

// --- Driver removal ---
const char kSetupApiLibrary[] = "Setupapi.dll";
const char kSetupUninstallOemInf[] = "SetupUninstallOEMInfA";
const char kDllUnregisterServer[] = "DllUnregisterServer";

// --- Language texts ---
const int kLangUninstallFailureSummary = 10;
const int kLangUninstallDoneCaption = 15;
const int kLangUninstallFailureCaption = 20;
const int kLangUninstallDone = 34;
const int kLangSharedFileCaption = 35;
const int kLangUninstallConfirm = 53;
const int kLangUninstallTitle = 55;
const int kLangFontQuestion = 56;
const int kLangFontCaption = 57;
const int kLangFailedDeletion = 58;
const int kLangSharedFileQuestion = 59;
const int kLangStatusFonts = 67;
const int kLangStatusFiles = 68;
const int kLangStatusRegistry = 69;
const int kLangStatusStart = 70;
const int kLangProgressHeading = 71;
const int kLangRestartQuestion = 74;

// --- ProductFlags bits read by the run ---
const int kUninstallFlagAskFonts = 4;
const int kUninstallFlagSilent = 9;
const int kUninstallFlagDeleteFolder = 10;
const int kUninstallFlagPathLine = 12;
const int kUninstallFlagPicture = 15;
const int kUninstallFlagAskShared = 17;
const int kUninstallFlagNoBackground = 29;
const int kUninstallFlagFullScreen = 40;
const int kUninstallFlagRestart = 45;
const int kUninstallFlagNoRedirection = 48;
const int kUninstallFlagProgressPage = 51;
const int kUninstallFlagKeepLog = 54;

// The banner page style of every page of the run.
const int kUninstallPageStyle = 2;
