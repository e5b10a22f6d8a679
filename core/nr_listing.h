// Directory listings: the entries matching a wildcard pattern, optionally
// recursive, as FileInfo records with sizes, short names and the three file
// times; an entry callback may skip entries or cancel the listing; a
// wrapper sorts the result by time or name and trims the names.
#pragma once

#include <stdint.h>

#include "core/nr_filestamp.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// One directory entry.
struct FileInfo {
    uint32_t attributes;
    int64_t size;
    String name;        // the full path unless names only were asked for
    String shortName;   // the 8.3 alternate name ("" when the name is short)
    FileStamp lastAccess;
    FileStamp lastWrite;
    FileStamp creation;
};

// Listing options.
const uint32_t kListFolders = 0x1;          // folders as well as files
const uint32_t kListRecursive = 0x2;        // also from a trailing " /s"
const uint32_t kListNamesOnly = 0x4;        // no folder in front of names
const uint32_t kListKeepContents = 0x10;    // don't clear the list first
const uint32_t kListNoMessages = 0x4000;    // leave pending window messages alone
const uint32_t kListFoldersOnly = 0x10000;
const uint32_t kListUtcTimes = 0x20000;

// Result of ListDirectory when the callback cancelled.
const int64_t kListCancelled = -2;

// What an entry callback decides.
enum ListingDecision {
    kListAccept,
    kListSkip,
    kListCancel,  // ends the listing (ERROR_REQUEST_ABORTED)
};
typedef ListingDecision (*ListingCallback)(void* context, const FileInfo& entry);

// Lists the matches of `pattern` into `list`; returns the total size of the
// listed files, or kListCancelled. Names that are blank, hold one of the
// characters /"<>|*?:; or are "." or ".." are never listed.
int64_t ListDirectory(const String& pattern, Vector<FileInfo>& list, uint32_t options = 0,
                      ListingCallback callback = nullptr, void* context = nullptr);

// Sort options of ListDirectorySorted.
const uint32_t kSortCutFolder = 0x4;
const uint32_t kSortCutExtension = 0x8;
const uint32_t kSortReverse = 0x20;
const uint32_t kSortByTime = 0x40;
const uint32_t kSortByName = 0x80;

// ListDirectory, then sorts by last-write time or by name (kSortReverse
// turns the order round) and cuts folder or extension from every name.
int64_t ListDirectorySorted(const String& pattern, Vector<FileInfo>& list, uint32_t options,
                            uint32_t sortOptions, ListingCallback callback = nullptr,
                            void* context = nullptr);
