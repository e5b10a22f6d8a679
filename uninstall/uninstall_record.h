// The uninstall record: what an installation did that the uninstaller must
// take back (files, folders and class keys, associations, firewall
// exceptions, driver INF files, registry values), the close-window rules kept
// for the uninstaller and the banner title. The installation fills it as it
// goes and writes it once as "Uninstall.DAT" (uninstall/uninstall_data.h);
// the uninstaller loads it, and writes back what it could not remove.
// Offers `UninstallRecord`, the process-wide `TheUninstallRecord()`,
// `AddUninstallPath`, `ClearUninstallFileList` and `UninstallFolder`.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_hashtable.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// Kind of a file-list entry. Any value other than File and Folder is taken
// as a class key.
enum PathKind {
    kPathKindFile = 0,
    kPathKindFolder = 1,
    kPathKindClassKey = 2
};

// One association to take back: extension, class name and verb.
struct FileAssociation {
    String extension;
    String className;
    String verb;
};

class UninstallRecord {
public:
    // Appends one file-list entry; see AddUninstallPath.
    bool AddPath(const String& path, int kind);
    // Empties the file list and the recorded-path set only.
    void ClearFileList();
    // Empties every field, the folder included.
    void Reset();

    // "%s~!~%s~!~%s\r\n" with extension, class name and verb.
    void AddAssociation(const String& extension, const String& className, const String& verb);
    // A firewall line of the script, given with or without its line end;
    // one is supplied when missing so that the next line stays apart.
    void AddFirewallLine(const String& line);
    // The stored path of an installed driver's INF file.
    void AddInfLine(const String& path);
    // A registry value to delete: the key's path text ("\HKLM\..."), a
    // backslash and the value name.
    void AddRegistryValue(const String& keyPathText, const String& valueName);

    // Takes the script's banner title and those close-window rules whose
    // phases hold value 2 (the ones meant for the uninstaller).
    void TakeScriptSettings(const InstallScript& script);

    // The folder that holds "Uninstall.DAT" (see UninstallFolder).
    void SetFolder(const String& folder) { folder_ = folder; }
    const String& Folder() const { return folder_; }

    // The record's fields; the lines of each text end in CR LF.
    String fileList;
    HashTable<bool, String> recordedPaths;
    String associationLines;
    String firewallLines;
    String infLines;
    String registryValueLines;
    Vector<AutoCloseRule> autoCloseRules;
    String bannerTitle;

private:
    String folder_;
};

// The process-wide record, empty at start.
UninstallRecord& TheUninstallRecord();

// Appends one entry to the process-wide record's file list. Refuses (false,
// nothing added) a path of 3 characters or fewer, so that a drive root is
// never recorded. A folder or class key is recorded once, whatever its
// letter case (false on a repeat); a file each time it is added.
bool AddUninstallPath(const String& path, int kind);
// Empties the process-wide record's file list and recorded-path set.
void ClearUninstallFileList();

// The folder of "Uninstall.DAT", "Install.LOG" and the background picture:
// the installation folder joined with the uninstall sub-folder (either part
// alone when the other is empty).
String UninstallFolder(const String& installFolder, const String& uninstallSubdir);
