// Removal of the uninstaller itself after a successful run: a "delunins"
// batch in the temporary folder waits until the uninstaller's file can be
// deleted, pauses, removes the then empty uninstall folders and installation
// folder, and deletes itself. The text is built here; writing and starting
// it is in self_delete_win32.cpp.
#pragma once

#include "core/nr_string.h"

// At most this many "rd" lines for the uninstall folder and its parents.
const int kSelfDeleteMaxFolderLines = 50;

// The batch text for the program file, the installation folder, its
// uninstall sub-folder path and the batch's own path. A "%" in a path is
// doubled so that the interpreter keeps it instead of expanding a variable.
String BuildSelfDeleteBatch(const String& programPath, const String& installFolder,
                            const String& uninstallSubdir, const String& batchPath);

// The batch's path in the temporary folder for the uninstaller process.
// Each process has a batch of its own: two uninstalls ending together would
// otherwise write one file, and the interpreter running the first reads on
// in the second's text, leaving its uninstaller and folders behind.
String SelfDeleteBatchPath(const String& tempFolder, uint32_t processId);

// Writes the batch for the finished run and starts it hidden, without
// waiting.
void ScheduleSelfDelete();
