// The working state of one uninstall run, shared by its steps: what was read
// from the product key and "Uninstall.DAT", the lists built while removing,
// and the failure text. The steps themselves live in the remove_*,
// shared_files and uninstall_run files by topic.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_hashtable.h"
#include "core/nr_registry.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"
#include "uninstall/uninstall_data.h"

class UninstallRun {
public:
    bool Flag(int bit) const { return TheInstallScript().ProductFlag(bit); }

    String productName;
    String displayName;
    String installFolder;
    String uninstallSubdir;
    String uninstallFolder;
    String displayVersion;
    String notifyUrl;
    String productFonts;
    String sharedPath;
    int32_t shortcutMode = 0;
    bool silent = false;

    RegistryKey productKey;       // open for reading and writing
    UninstallData data;           // the lists of "Uninstall.DAT"
    Vector<String> folders;       // the "~" lines of the file list
    HashTable<bool, String> deletedFiles;  // lower-cased paths
    String failureText;
};

// --- Steps, in the order the run calls them ---
void RestoreAssociations(UninstallRun& run);          // remove_registry_win32.cpp
void RemoveFonts(UninstallRun& run);                  // remove_system_win32.cpp
void RemoveListedFiles(UninstallRun& run);            // remove_files_win32.cpp
void RemoveListedFolders(UninstallRun& run);          // remove_files_win32.cpp
void RemoveStartMenuFolders(UninstallRun& run);       // remove_files_win32.cpp
void RemoveRegistryValues(UninstallRun& run);         // remove_registry_win32.cpp
void RemoveProductRegistry(UninstallRun& run);        // remove_registry_win32.cpp
void RemoveFirewallExceptions(UninstallRun& run);     // remove_system_win32.cpp
void RemoveDrivers(UninstallRun& run);                // remove_system_win32.cpp
void DeleteWholeInstallFolder(UninstallRun& run);     // remove_files_win32.cpp
// The shell's thumbnail cache in a folder, which would keep it from being
// empty.
bool DeleteThumbsIn(const String& folder);            // remove_files_win32.cpp
// Empty on success, else the message for the user.
String RemoveAutoexecPathLine(const String& installFolder);  // remove_system_win32.cpp
