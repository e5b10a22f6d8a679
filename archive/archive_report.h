// archive_report.h - how integrity failures of the payload stop the program.
//
// Offers ReportCorruptArchive (the "installation program is corrupt" box
// with its error code), the texts of the two other archive stops (version
// mismatch, unreadable archive data) and FormatScriptText, the safe
// printf-like filling of a script-supplied text pattern.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Stops the program with `LanguageText` 13 (or the built-in text when the
// script's texts are not loaded) filled with the code.  Never returns.
[[noreturn]] void ReportCorruptArchive(int code);

// The corruption text for `code` as ReportCorruptArchive shows it.
String CorruptArchiveText(int code);

// Stops with "The installer version (%.1f) does not match ..." for a payload
// of a newer format.  Never returns.
[[noreturn]] void ReportArchiveVersionMismatch(double storedVersion);
String ArchiveVersionMismatchText(double storedVersion);

// Stops with "Error code 2: failed to read archive data..." for a failed
// read of the file-data area from the executable.  Never returns.
[[noreturn]] void ReportArchiveDataReadFailure(int32_t size, int64_t position);

// Fills a text that comes from the install script: "%d", "%i", "%u" and
// "%c" take the next of `args` in turn, "%%" gives "%"; anything else,
// including conversions without an argument left, stays as it is.  A
// script text is never handed to printf itself, so a stray "%s" in it can't
// read beyond the arguments.
String FormatScriptText(const String& pattern, const int32_t* args, int count);
