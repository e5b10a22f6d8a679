// Fixed texts and numbers of the file rules and the deletion list: log
// lines, failure paragraphs, shared-file marks, entry options and the
// language-text ids these modules read. The ProductFlags bits come from
// archive/product_flags.h.
#pragma once

#include <stdint.h>

#include "archive/product_flags.h"

// --- Overwrite decision (each follows the destination path) ---
const char kLogAlreadyExists[] = " was not installed because it already exists.\r\n";
const char kLogExistingNewer[] = " was not installed because the existing file is newer.\r\n";
const char kLogUpToDate[] = " is up to date.\r\n";
const char kLogVersionNotNewer[] = " was not installed because its version is not newer.\r\n";
const char kLogDateNotNewer[] = " was not installed because its date is not newer.\r\n";
const char kLogOutOfDate[] = " is out of date and will be replaced.\r\n";

// --- Destination and writing ---
const char kDetailedLogArrow[] = " >>> ";
const char kFolderFailureParagraph[] = "%s %s\r\n%s\r\n\r\nNot installed: %s\r\n\r\n";
const char kFolderBlockedByFile[] = "Cannot create directory because there is a file with the same name.";
const char kFailureParagraph[] = "%s %s\r\n%s\r\n\r\n";
const char kDriveNotPresent[] = "Drive %c: is not present.\r\n";
const char kNoTemporaryFile[] =
    "Failed to register '%s' for replacement because no temporary file could be created.\r\n%s\r\n\r\n";
const char kReplacementRegistered[] =
    "\"%s\" was successfully registered for replacement.\r\nTemporary file is \"%s\"\r\n"
    "Reboot will be required.\r\n\r\n";
const char kReplacementFailed[] =
    "Failed to register '%s' for replacement with temporary file '%s'\r\n%s\r\n\r\n";
const char kExecutableExtension[] = "exe";

// --- Deletion list ---
const char kLogDeletedFile[] = "Deleted file: %s\r\n";
const char kLogDeleteAfterReboot[] = "File '%s' will be deleted after rebooting: %s\r\n\r\n";
const char kDeletionNotScheduled[] = "Failed to register '%s' for deletion: %s\r\n\r\n";
const char kLogDeleteFailed[] = "Failed to delete file '%s': %s\r\n\r\n";

// --- Granting rights ---
const char kLogGrantingRights[] = "Granting rights to directory";
const char kLogActionFormatRights[] = "%s \"%s\"...";
const char kLogRightsOk[] = "OK\r\n";
const char kLogRightsFailed[] = "FAILED code %d: %s\r\n\r\n";
const char kTakeOwnershipPrivilegeName[] = "SeTakeOwnershipPrivilege";
const char kRestorePrivilegeName[] = "SeRestorePrivilege";

// --- Shared-file marks ---
const char kMarkNone[] = "";
const char kMarkCounted[] = " ";
const char kMarkSelfRegistering[] = "^";
const char kMarkTypeLibrary[] = "\xA9";

// --- Language texts ---
const int kLangCannotCreateFolder = 25;
const int kLangCannotWriteFile = 31;
const int kLangExtractingFiles = 54;

// --- File entry options ---
const uint32_t kEntryDesktopShortcut = 0x1;
const uint32_t kEntryStartMenuShortcut = 0x2;
const uint32_t kEntryModeMask = 0x1C;
const int kEntryModeShift = 2;
const uint32_t kEntryPermanent = 0x20;
const uint32_t kEntryToUninstallFolder = 0x40;

// --- Deletion entry options ---
const uint32_t kDeletionAtRestart = 0x2;

// Attribute bits a file entry may set (read-only, hidden, system, archive,
// temporary, offline), and those that keep a file from being written.
const uint32_t kEntryAttributeMask = 0x1127;
const uint32_t kBlockingAttributes = 0x7;

// Writing: attempts and the pause between them.
const int kWriteAttempts = 3;
const int kWriteRetryPauseMs = 50;
