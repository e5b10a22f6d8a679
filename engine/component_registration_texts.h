// Fixed texts and numbers of the component registration: registry
// locations, system library and function names, and the log and failure
// lines of every registration.
#pragma once

#include <stdint.h>

// --- Registry locations (below HKEY_LOCAL_MACHINE) ---
const char kFontsKeyNt[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const char kFontsKey9x[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
const char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
// Unlike the keys above, this path names its root itself.
const char kAppletKeyPathText[] = "\\HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls";

// --- System libraries and functions looked up at run time ---
const char kMsiLibrary[] = "MSI.DLL";
const char kMsiSetInternalUi[] = "MsiSetInternalUI";
// The A suffix picks the ANSI variant, which takes char strings; GetProcAddress matches export
// names exactly, so the suffix is part of the name.
const char kMsiInstallProduct[] = "MsiInstallProductA";
const char kImagehlpLibrary[] = "imagehlp.dll";
const char kBindImageEx[] = "BindImageEx";
// Exported by the component being registered, not by a system library.
const char kRegisterServerEntry[] = "DllRegisterServer";
const char kOleAutLibrary[] = "oleaut32.dll";
const char kLoadTypeLib[] = "LoadTypeLib";
const char kRegisterTypeLib[] = "RegisterTypeLib";
const char kSetupApiLibrary[] = "Setupapi.dll";
const char kSetupCopyOemInf[] = "SetupCopyOEMInfA";

// Result codes the registrations report for themselves.
const uint32_t kPackageNoInstaller = 120;   // ERROR_CALL_NOT_IMPLEMENTED
const uint32_t kPackageCrashed = 1064;      // ERROR_EXCEPTION_IN_SERVICE
// Size in WCHARs of the converted path including its terminator, so a path may have at most 259 of
// them; a longer one fails the conversion and is logged as an error.
const int32_t kTypeLibraryPathMax = 260;
// Size in chars, terminator included, of the buffer that receives the stored INF path.
const uint32_t kDriverNameMax = 260;

// --- Fonts and shared files ---
const char kFontEntryMiddle[] = "\" \"";
const char kFontEntryEnd[] = "\" ";
const char kSharedEntrySeparator[] = ";";
// Ends with an empty line because the failure text is a run of paragraphs appended one after
// another.
const char kSharedCountsUnavailable[] =
    "Registry error: unable to increment shared file reference counts.\r\n\r\n";
// Takes the path without its mark first, then the system's error text.
const char kLogSharedCountFailed[] =
    "Failed to increment reference count of shared file \"%s\" : %s\r\n";

// --- Action lines and outcomes ---
const char kComponentActionFormat[] = "%s \"%s\"...";
// Completes an action line, which is written without a line end: Registering COM File
// "C:\x.ocx"...OK.
const char kLogOkLine[] = "OK\r\n";
const char kLogFailedLine[] = "FAILED\r\n";
const char kLogFailedBang[] = "FAILED!\r\n";
const char kLogCrashedLine[] = "CRASHED!\r\n";
const char kLogErrorParagraph[] = "%s\r\n\r\n";
const char kLogErrorLine[] = "%s\r\n";

const char kLogInstallingPackage[] = "Installing MSI package";
const char kLogPackageFailed[] = "FAILED code %u: %s\r\n";

const char kLogRegisteringApplet[] = "Registering control panel applet";

const char kLogBindingFormat[] = "Binding %s : ";

const char kLogRegisteringCom[] = "Registering COM File \"%s\"...";
const char kLogLoadLibraryFailed[] = "LoadLibrary() Failed\r\n";
const char kLogNoRegisterServer[] = "GetProcAddress(\"DllRegisterServer\") Failed\r\n";
// Receives the name part of the path, not the full path, as it goes to the user's failure text.
const char kFailureComCrashed[] = "Crashed while registering COM file %s\r\n";

const char kLogRegisteringTypeLibrary[] = "Registering Type Library \"%s\"...";
const char kFailureTypeLibraryCrashed[] = "Crashed while registering TLB file %s\r\n";

const char kLogNoSetupApi[] = "Cannot install INF files...unable to open Setupapi.dll\r\n";
const char kLogNoCopyOemInf[] = "Cannot install INF files...unable to link to SetupCopyOEMInf()\r\n";
const char kLogDriversReady[] = "\r\n";
const char kLogInstallingDriver[] = "Installing driver";
const char kLogDriverFailed[] = "FAILED!  %s\r\n";
// Used when the copy succeeded but the stored name came back empty; no INF line is recorded then.
const char kLogDriverNameUnknown[] = "OK, but resulting filepath is unknown\r\n";
const char kLogDriverInstalled[] = "OK\r\nFinal driver location: %s\r\n";

const char kExecutableExtensionText[] = "exe";
