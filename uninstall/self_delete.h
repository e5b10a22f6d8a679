// Removal of the uninstaller itself after a successful run: a "delunins"
// batch in the temporary folder waits until the uninstaller's file can be
// deleted, pauses, removes the then empty uninstall folders and installation
// folder, and deletes itself. The text is built here; writing and starting
// it is in self_delete_win32.cpp.
#pragma once

#include "core/nr_string.h"
#include "core/nr_vector.h"

// At most this many "rd" lines for the uninstall folder and its parents.
const int kSelfDeleteMaxFolderLines = 50;

// The batch text for the program file (none when empty), the installation
// folder, its uninstall sub-folder path and the batch's own path. A "%" in a path is
// doubled so that the interpreter keeps it instead of expanding a variable.
String BuildSelfDeleteBatch(const String& programPath, const String& installFolder,
                            const String& uninstallSubdir, const String& batchPath);
// The same, followed (after the installation folder) by one "rd" line for
// each listed parent of the installation folder that the installation
// created, deepest first: they go once they are empty.
String BuildSelfDeleteBatch(const String& programPath, const String& installFolder,
                            const String& uninstallSubdir, const String& batchPath,
                            const Vector<String>& createdParents);

// The folders of the uninstall record's folder list that lie above the
// installation folder (the parents the installation created), deepest
// first, at most kSelfDeleteMaxFolderLines of them.
Vector<String> ParentsOfInstallFolder(const Vector<String>& listedFolders, const String& installFolder);
// The uninstall run hands them over here once its folder step is done; the
// batch removes them after the installation folder.
void SetSelfDeleteParents(const Vector<String>& parents);

// The uninstaller file the batch removes: the program that the registered
// uninstall command starts (its quoted path, else the text up to the first
// space), when that lies in the uninstall folder. Empty otherwise, and the
// batch then removes no program file: an installer started with the
// uninstall option is the user's file, not the registered copy.
String SelfDeleteTarget(const String& uninstallCommand, const String& uninstallFolder);

// The batch's path in the temporary folder for the uninstaller process.
// Each process has a batch of its own: two uninstalls ending together would
// otherwise write one file, and the interpreter running the first reads on
// in the second's text, leaving its uninstaller and folders behind.
String SelfDeleteBatchPath(const String& tempFolder, uint32_t processId);

// Writes the batch for the finished run and starts it hidden, without
// waiting.
void ScheduleSelfDelete();
