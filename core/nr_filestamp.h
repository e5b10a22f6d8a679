// FileStamp: the date and time of a file to the second, and its conversion
// from and to the system's file times (100 ns units since 1601), in local
// time or UTC. Also the last-write time of a named file read from its
// directory entry.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Month 0 means "no date"; a negative hour means "no time".
struct FileStamp {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Compares year, month, day, hour, minute, second in this order: negative,
// zero or positive. Milliseconds are never part of a FileStamp.
int CompareFileStamps(const FileStamp& a, const FileStamp& b);
inline bool operator==(const FileStamp& a, const FileStamp& b) { return CompareFileStamps(a, b) == 0; }
inline bool operator!=(const FileStamp& a, const FileStamp& b) { return CompareFileStamps(a, b) != 0; }

// Calendar conversion of a file time (no time-zone change); false for
// values before 1601 or after 30827.
bool FileStampFromFileTime(uint64_t fileTime, FileStamp& stamp);
// The file time of a stamp; false when a field is out of range or there is
// no date. A stamp without time counts as midnight.
bool FileTimeFromFileStamp(const FileStamp& stamp, uint64_t& fileTime);

// A UTC file time as a local (utc false) or UTC (utc true) FileStamp.
bool FileStampFromUtc(uint64_t utcFileTime, bool utc, FileStamp& stamp);
// The UTC file time of a local (utc false) or UTC FileStamp.
bool UtcFromFileStamp(const FileStamp& stamp, bool utc, uint64_t& utcFileTime);

// The last-write time of a file from its directory entry; false when the
// file can't be found.
bool GetFileWriteStamp(const String& name, FileStamp& stamp, bool utc = false);
