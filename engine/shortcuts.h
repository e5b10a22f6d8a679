// Shortcuts of an installation: the link files (".LNK") on the desktop or in
// the product's desktop folder, in the Start-menu group, in the Startup
// folder, in a folder the script names, the uninstaller's and the log's
// shortcuts and the root shortcut of an installation onto a USB drive; and
// the read-me and licence texts the script saves into the installation
// folder. Every link made is logged (detailed log) and recorded for the
// uninstaller unless its entry is permanent; a link that can't be made is
// a paragraph of the failure text, and the run goes on.
//
// The rules (which entries, their names, arguments, working folders and
// icons, where each link goes, the documents) are portable; the links, the
// shell folders, "Desktop.ini" and the drive query are in
// shortcuts_win32.cpp.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"
#include "engine/file_rules.h"
#include "engine/run_state.h"

class UninstallRecord;

// --- Entry points of the run sequence ---
// Progress 95: every shortcut of the run, in collection order, then the
// uninstaller's own shortcuts and the root shortcut.
void InstallShortcuts(InstallScript& script, RunState& state, const InstalledFileLists& lists);
// Progress 97: the read-me texts (ProductFlags bit 46) and the licence texts
// (bit 47) saved into the installation folder and recorded; failures are
// silent.
void SaveInstallFolderDocuments(const InstallScript& script, const RunState& state);

// --- Making one link (shortcuts_win32.cpp) ---
// Creates the link file through the shell's link object: the target, its
// icon (the target's own when `icon` is empty, index 0), the arguments, the
// show command (flags kLinkMinimized, kLinkMaximized) and the working
// folder (see LinkWorkingFolder). ".LNK" is appended unless the path holds
// it already; the link's folder is made with its parents. True when the file
// was saved; `savedPath` receives the link file's path either way. On
// failure the system's last error tells why.
bool CreateShortcut(const String& linkPath, const String& target, const String& arguments,
                    const String& workingFolder, const String& icon, uint32_t flags,
                    String& savedPath);

// --- Naming rules ---
// The link file of a link path: ".LNK" appended unless the path already
// contains ".LNK" (letter case ignored).
String LinkFilePath(const String& linkPath);
// A working folder as the link stores it: trimmed, without a trailing
// backslash, but a bare drive ("C:") keeps its root backslash.
String LinkWorkingFolder(const String& folder);
// True when the caption names a subfolder (holds a backslash).
bool CaptionNamesFolder(const String& caption);
// "/u:\"<key name>\"", the uninstaller's command-line arguments.
String UninstallerArguments(const String& keyName);

// --- Preparing an entry ---
// What the preparation needs from the run.
struct ShortcutFacts {
    String installFolder;
    String uninstallFolder;
    bool allUsers = false;          // shortcut mode 1
    String captionFormat;           // language text 38, "%s" the target's name
    // Replaces path variables in place; null: ExpandPathVariables.
    bool (*expand)(String& text) = nullptr;
    // Tells whether a folder exists; null: DirectoryExists.
    bool (*folderExists)(const String& path) = nullptr;
};

// "~\"program\" rest": the quoted program becomes the target (trimmed, without
// its quotes) and the arguments keep the rest, trimmed on the left. False
// (nothing changed) when the arguments do not start with a tilde and a
// double quote.
bool TakeTildeTarget(String& target, String& arguments);

// Readies an entry before any link of it is made: path variables in the
// arguments and the working folder (and the target when the entry asks for
// it), the working folder unquoted and replaced by the installation folder
// when empty or missing, the tilde rule, a target without a colon resolved
// against the installation folder, an empty caption from the caption
// format, the icon resolved against the uninstall data folder. Returns the
// link flags (all users, minimized, maximized).
uint32_t PrepareShortcut(ShortcutEntry& entry, const ShortcutFacts& facts);

// --- Collecting the entries ---
// Every shortcut wish of the run, in order: the script's list, the file
// entries' wishes, the uninstaller's desktop shortcut (ProductFlags bits 2
// and 33) and the log's Start-menu shortcut (bit 59).
Vector<ShortcutEntry> CollectShortcuts(const InstallScript& script,
                                       const Vector<ShortcutEntry>& fileEntries,
                                       const String& uninstallerPath, const String& logPath);

// --- Where links go ---
// Windows 95 and 98 (platform 1, version 4.0 or 4.10) keep a second copy of
// an all-users Start-menu link in the user's own Programs folder.
bool TakesSecondStartMenuCopy(uint32_t platform, uint32_t major, uint32_t minor, bool allUsers);
// The Start-menu link paths of a path relative to the Programs folder: the
// shortcut mode's, and, with a second copy, the user's when it differs
// (else empty).
void StartMenuLinkPaths(const String& programs, const String& userPrograms, const String& relative,
                        bool secondCopy, String& first, String& second);

// The root shortcut goes onto a removable drive on the USB bus; when the
// bus can't be queried (kBusTypeUnknown), onto any removable drive but A:
// and B:.
bool RootShortcutDriveQualifies(char letter, bool removable, int busType);
// The root shortcut's name: "<product>", "<description>" and "<os>"
// replaced (letter case ignored), then its path variables.
String RootShortcutName(const InstallScript& script, bool (*expand)(String& text) = nullptr);
// "X:\<name>.lnk".
String RootLinkPath(char letter, const String& name);

// --- Documents in the installation folder ---
// "<base>.txt" for the plain name, else "<base><number>.txt".
String DocumentFileName(const char* base, int number, bool plain);
// Saves every non-empty text as it is, numbered from 1 over the non-empty
// ones; text number 1 takes the plain name when it is also the last of the
// list. Each saved file is recorded (File); failures are silent.
void SaveDocumentTexts(const Vector<String>& texts, const char* base, const String& folder,
                       UninstallRecord& record);
