// The overwrite decision for one file entry: whether the file is written
// over what is already at its destination, by the entry's overwrite mode
// and its kind's tests (existence, last-write time, file version), which
// log line tells why, and whether an existing file that is left alone is
// still recorded for removal. The decision is a pure function of the entry
// and the facts about the existing file; the facts are gathered first, and
// only those the entry's mode and kind ask for.
#pragma once

#include <stdint.h>

#include "archive/script_fields.h"
#include "core/nr_filestamp.h"
#include "core/nr_string.h"

// File kinds of the entries.
enum FileKind {
    kKindInstallFolder = 0,
    kKindShared = 1,
    kKindFont = 4,
    kKindShortcut = 5,
    kKindSystem = 6,
    kKindSelfRegistering = 7,
    kKindTypeLibrary = 8,
    kKindVersioned = 9,
    kKindDriver = 10,
    kKindPackage = 11,
    kKindApplet = 12
};

// Overwrite modes (options bits 2 to 4; 5 to 7 act as the default).
enum OverwriteMode {
    kModeDefault = 0,
    kModeAlways = 1,
    kModeOnlyExisting = 2,
    kModeOnlyMissing = 3,
    kModeUnlessNewer = 4
};

// The mode of an options word, 5 to 7 folded into the default.
int OverwriteModeOf(uint32_t options);

// Kind groups.
bool IsValidFileKind(uint32_t kind);
// Kinds whose default folder is the installation folder and that are
// recorded for removal as files (0, 5, 9 to 12).
bool IsInstallFolderKind(uint32_t kind);
// Kinds with tests besides the mode: "as new or newer" (1, 4) and
// "version, then date" (6 to 9).
bool IsDateTestedKind(uint32_t kind);
bool IsVersionTestedKind(uint32_t kind);
inline bool IsTestedKind(uint32_t kind) { return IsDateTestedKind(kind) || IsVersionTestedKind(kind); }

// What is known about the file already at the destination.
struct ExistingFile {
    bool exists = false;
    bool hasWriteStamp = false;  // its last-write time (local) could be read
    FileStamp writeStamp = {0, 0, 0, -1, 0, 0};
    String version;              // "FileVersion", commas as dots, trimmed; "" when none
};

// Facts the decision for an entry reads.
const uint32_t kNeedExistence = 0x1;
const uint32_t kNeedWriteStamp = 0x2;
const uint32_t kNeedVersion = 0x4;
uint32_t ExistingFactsNeeded(const FileRecord& record);

struct OverwriteDecision {
    bool write = false;
    // The entry is skipped, but the existing file is still recorded for
    // removal at uninstall.
    bool recordExisting = false;
    // What writing is told: the existence probe of the kind's tests (false
    // for kinds without tests and for mode 1).
    bool existed = false;
    // The destination and the reason, or empty when nothing is logged.
    String logLine;
};

OverwriteDecision DecideOverwrite(const FileRecord& record, const String& destination,
                                  const ExistingFile& existing);

// A stamp with both a date and a time.
bool HasDateAndTime(const FileStamp& stamp);
// The version text as the decision compares it: commas read as dots,
// white space trimmed.
String NormalizeVersionText(const String& text);
