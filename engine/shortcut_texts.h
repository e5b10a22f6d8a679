// Fixed texts and numbers of the shortcuts step: the link extension, the
// detailed log lines, the failure paragraphs, the desktop folder's
// "Desktop.ini" settings, the names of the documents saved into the
// installation folder and the language-text ids the step reads.
#pragma once

#include <stdint.h>

// --- Link files ---
const char kLinkExtension[] = ".LNK";
const char kRootLinkFormat[] = "%c:\\%s.lnk";
const char kUninstallerArgumentsLead[] = "/u:\"";
const char kUninstallerArgumentsEnd[] = "\"";
const char kTildeArguments[] = "~\"";
const int kLinkPathCapacity = 260;

// Flags of a link (bit 0 is only read by the callers).
const uint32_t kLinkAllUsers = 0x1;
const uint32_t kLinkMinimized = 0x2;
const uint32_t kLinkMaximized = 0x4;

// Show commands of a shortcut entry.
const uint8_t kShortcutShowMinimized = 1;
const uint8_t kShortcutShowMaximized = 2;

// --- Detailed log lines (caption or name, link path) ---
const char kLogShortcutsLead[] = "\r\n";
const char kLogDesktopFolderShortcut[] = "Desktop Folder Shortcut(%s) >>> %s\r\n";
const char kLogDesktopShortcut[] = "Desktop Shortcut(%s) >>> %s\r\n";
const char kLogStartMenuShortcut[] = "Start Menu Shortcut(%s) >>> %s\r\n";
const char kLogStartupShortcut[] = "Startup Shortcut(%s) >>> %s\r\n";
const char kLogExtraFolderShortcut[] = "Shortcut(%s) >>> %s\r\n";
const char kLogUninstallerShortcut[] = "Uninstaller Shortcut >>> %s\r\n";
const char kLogRootShortcut[] = "Root Shortcut(%s) >>> %s\r\n";

// --- Failure texts ---
const char kShortcutFailureParagraph[] = "%s %s\r\n%s\r\n\r\n";
const char kDesktopFolderFailed[] = "Failed to create directory %s: %s\r\n\r\n";
const char kDesktopIconFailed[] = "Failed to create Desktop shortcut folder icon \"%s\"\r\n";
const char kRootShortcutCrashed[] = "Crash while installing root shortcut.\r\n";

// --- The desktop folder ---
const char kDesktopIniName[] = "Desktop.ini";
const char kDesktopIconName[] = "Desktop Icon.ico";
const char kDesktopIniSection[] = ".ShellClassInfo";
const char kDesktopIniIconFile[] = "IconFile";
const char kDesktopIniIconIndex[] = "IconIndex";
const char kDesktopIniIconIndexValue[] = "0";

// --- Documents saved into the installation folder ---
const char kReadmeDocumentBase[] = "readme";
const char kLicenceDocumentBase[] = "eula";
const char kDocumentExtension[] = ".txt";

// --- The root shortcut's drive ---
const int kBusTypeUsb = 7;
const int kBusTypeUnknown = -1;

// --- Language texts ---
const int kLangShortcutFailed = 31;
const int kLangUninstallShortcut = 33;
const int kLangShortcutCaption = 38;
const int kLangLogShortcut = 86;
