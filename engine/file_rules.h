// The file rules of an installation: for every file entry of the payload,
// where it goes, whether it is written over what is there, how it is
// written (three attempts, attribute clearing, verification, replacement at
// the next restart for a file in use), what is logged and recorded for the
// uninstaller, and the lists handed to the later steps (shared files,
// components, type libraries, drivers, shortcut entries, written paths).
// Also granting rights on a folder. The deletion list is deletion_list.h;
// the overwrite decision itself is overwrite_decision.h.
//
// The run sequence builds one FileRules over its run state and calls, in
// order: RunDeletionList, InstallPayloadFiles (or InstallFile per record),
// then hands Lists() to the component registration, the pending-operations
// cleanup and the shortcuts.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "archive/script_fields.h"
#include "core/nr_filestamp.h"
#include "core/nr_hashtable.h"
#include "core/nr_stream.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"
#include "engine/overwrite_decision.h"

class SetupArchive;
class UninstallRecord;

// What the file rules leave for the later steps, in script order.
struct InstalledFileLists {
    // Destinations of kinds 1, 6, 7 and 8, each with its mark (" " counted
    // only, "^" self-registering, 0xA9 type library, or none).
    Vector<String> sharedFiles;
    Vector<String> selfRegistration;   // kind 7
    Vector<String> typeLibraries;      // kind 8
    Vector<String> drivers;            // kind 10, written
    Vector<ShortcutEntry> shortcuts;
    // Lower-cased paths written in place (not scheduled for replacement at
    // the next restart); older pending operations on them are dropped.
    HashTable<bool, String> writtenPaths;
    // Set by any font entry that was written.
    bool fontsChanged = false;
};

// The run's side of the file rules: the progress page's file line and the
// registrations that follow a successful write. Every call has a default
// that does nothing, so a run (or a test) overrides only what it has.
class FileRulesHost {
public:
    virtual ~FileRulesHost() {}
    // The progress page's file line: the destination, or language text 54.
    virtual void ShowFileProgress(const String& text) {}
    // Kind 4: the font's name and the written file.
    virtual void RegisterFont(const String& fontName, const String& path, bool permanent) {}
    // Kind 11: the package and its interface level.
    virtual void InstallPackage(const String& path, uint32_t interfaceLevel) {}
    // Kind 12: the control-panel value name and the applet file.
    virtual void RegisterApplet(const String& valueName, const String& path) {}
    // ProductFlags bit 58: a written executable.
    virtual void BindExecutable(const String& path) {}
};

// The folders an installation writes into, settled by the run sequence.
struct FileRulesFolders {
    String installFolder;
    String sharedFolder;
    String uninstallFolder;  // the uninstall data folder (option bit 6)
    String systemFolder;     // empty: the system's
    String fontsFolder;      // empty: the system's
};

class FileRules {
public:
    FileRules(InstallScript& script, const FileRulesFolders& folders, OutputStream& log,
              String& failureText, UninstallRecord& record, FileRulesHost& host,
              InstalledFileLists& lists);

    // Works through the script's deletion list (see deletion_list.h).
    void RunDeletionList(const Vector<DeletionEntry>& entries);

    // Takes every file of the payload in order and installs it, then checks
    // that nothing is left; a damaged payload stops the program.
    void InstallPayloadFiles(SetupArchive& archive);

    // Decides and writes one file with its contents.
    void InstallFile(const FileRecord& record, const uint8_t* data, int32_t size);

    // The destination of an entry (integrity stop 110 for a kind without a
    // folder when the destination comes from the kind). `fromInstallFolder`
    // tells whether the folder was derived from the installation folder or
    // an override (so it is created and recorded).
    String Destination(const FileRecord& record, bool& fromInstallFolder) const;

    // Writes the bytes to `path` (up to three attempts); true when the file
    // holds them now. A file in use that existed before (or any file, with
    // ProductFlags bit 11) is scheduled for replacement at the next restart
    // instead: `scheduled` is then set and the result is false. `date` is
    // the entry's stamp, given to the written file when it has a date and a
    // time.
    bool WriteFileData(const String& path, const uint8_t* bytes, int32_t size,
                       const FileStamp& date, bool existed, bool& scheduled);

    InstalledFileLists& Lists() { return lists_; }

private:
    ExistingFile ProbeExisting(const String& path, uint32_t needed) const;
    void NoteSharedFile(const FileRecord& record, const String& destination);
    void AddShortcutEntry(const FileRecord& record, const String& destination);
    bool PrepareFolder(const FileRecord& record, const String& destination, bool fromInstallFolder);
    void AfterWrite(const FileRecord& record, const String& destination, const String& detailLine);
    bool WriteAttempt(const String& path, const uint8_t* bytes, int32_t size, const FileStamp& date,
                      bool knownToExist, uint32_t& error);
    void ReportWriteFailure(const String& path, const uint8_t* bytes, int32_t size, bool existed,
                            uint32_t error, bool& scheduled);
    String Text(int id) const;

    InstallScript& script_;
    FileRulesFolders folders_;
    OutputStream& log_;
    String& failureText_;
    UninstallRecord& record_;
    FileRulesHost& host_;
    InstalledFileLists& lists_;
    String readyFolder_;  // the folder made or found for the last file
};

// With ProductFlags bit 50: makes the process's user the folder's owner and
// lets the local users change what is in it (read, write, run, delete,
// inherited by subfolders and files). Logs the action line and outcome;
// the outcome is "OK" only when the folder's list, read back, holds the
// grant (code 50, not supported, when the system did not keep it).
void GrantFolderRights(const InstallScript& script, const String& folder, OutputStream& log);

// --- Platform layer (file_rules_win32.cpp / file_rules_posix.cpp) ---
// The "FileVersion" text of a file's version resource; "" when none.
String FileVersionText(const String& path);
// The folder rights step itself: 0 on success, else the system error code.
uint32_t GrantFolderRightsCode(const String& folder);
