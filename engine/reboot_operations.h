// Reboot-time file operations of the installation: scheduling a deletion
// or a move for the next start (through the file layer: MoveFileExA's
// pending-operations list on the NT family, wininit.ini's "[rename]" on the
// older one), replacing a file that is in use, the run's restart-required
// state, the restart marker "reboot.dat", and DropPendingOperations, which
// takes paths that were written again out of the pending-operations list.
#pragma once

#include "core/nr_hashtable.h"
#include "core/nr_stream.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// Schedules the deletion of the file at the next start; true when
// scheduled. A failure leaves the last error of the failing call.
bool ScheduleDeletionAtRestart(const String& path);
// Schedules the move of source onto destination (full paths) at the next
// start; success leaves ERROR_BUSY (170) as the last error.
bool ScheduleMoveAtRestart(const String& source, const String& destination);

// The restart-required state (ProductFlags bit 14): set by every successful
// scheduling of a replacement, never cleared during the run.
void SetRestartRequired();
bool RestartRequired();

// Replacing a file that is in use, in two steps around the caller's write:
// a new empty temporary file in the destination's folder (empty when none
// could be made), then the move of its short path onto the destination at
// the next start. On success the restart-required state is set; on failure
// the temporary file is deleted and the last error is the scheduling's.
String MakeReplacementFile(const String& destination);
bool ScheduleReplacement(const String& replacement, const String& destination);
// Both steps with the new contents in memory.
bool ReplaceFileAtRestart(const String& destination, const String& contents);

// With ProductFlags bit 53: an empty "reboot.dat" in the installation
// folder, its deletion scheduled for the next start. Failures are silent.
void WriteRestartMarker(const String& installFolder);

// The path of a pending-operations entry: every leading "\", "?" and "!"
// removed.
String PendingEntryPath(const String& entry);

// The pending-operations list edit on its own: removes every pair (source,
// destination) whose destination (for a move) or source (for a deletion,
// also an empty one) is in `paths` (lower-cased, stripped); a list of odd
// length first gets an empty last string. Each removal is logged when a log
// is given; the sources of removed moves are added to `sourcesToDelete`.
// Returns the number of pairs removed.
int32_t DropFromPendingList(Vector<String>& list, const HashTable<bool, String>& paths,
                            OutputStream* log, Vector<String>* sourcesToDelete);

// Removes from the system's "PendingFileRenameOperations" every operation
// concerning a path of the set (lower-cased), deletes the sources of the
// removed moves, and logs each removal when a log is given (CR LF first).
// "wininit.ini" is not edited.
void DropPendingOperations(const HashTable<bool, String>& paths, OutputStream* log);
