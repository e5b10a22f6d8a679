// The deletion list of an installation: before any file is written, the
// files named by the script's deletion entries (file specifications with
// wildcards and " /s", relative to the installation folder) are deleted
// when they meet the entry's date or size condition; a file that can't be
// deleted may be scheduled for deletion at the next restart. Every outcome
// is logged; an unreadable date value is a damaged script (integrity stop
// 65).
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_datetime.h"
#include "core/nr_filestamp.h"
#include "core/nr_stream.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// Condition kinds of a deletion entry.
enum DeletionConditionKind {
    kDeleteAlways = 0,
    kDeleteDateEqual = 1,
    kDeleteDateFrom = 2,      // last-write date on or after the value
    kDeleteDateUntil = 3,     // on or before
    kDeleteSizeEqual = 4,
    kDeleteSizeAtLeast = 5,
    kDeleteSizeAtMost = 6
};

// An entry's condition, read once from its value.
struct DeletionCondition {
    int kind = kDeleteAlways;  // unknown kinds read as kDeleteAlways
    DateTime date;
    bool compareTimes = false;  // the value has a time of day
    int64_t size = 0;
};

// Reads the condition; false when a date kind's value is not a date.
bool ReadDeletionCondition(const DeletionEntry& entry, DeletionCondition& condition);

// Whether a file with this last-write time (local) and size meets it.
bool DeletionConditionHolds(const DeletionCondition& condition, const FileStamp& lastWrite,
                            int64_t size);

// Works through the entries in order (see the header comment); failures to
// schedule a deletion go to `failureText`.
void RunDeletionList(const Vector<DeletionEntry>& entries, const String& installFolder,
                     OutputStream& log, String& failureText);
