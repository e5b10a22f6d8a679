// Writing a file's data for the file rules: three attempts with the repairs
// that make a second attempt worth it, verification, the entry's times and
// attributes, and the failure paragraph with the replacement at the next
// restart for a file that is in use.
#include "archive/archive_report.h"
#include "archive/setup_format.h"
#include "core/nr_directory.h"
#include "core/nr_drive.h"
#include "core/nr_file.h"
#include "core/nr_file_sys.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"
#include "engine/file_rules.h"
#include "engine/file_rules_texts.h"
#include "engine/reboot_operations.h"

bool FileRules::WriteAttempt(const String& path, const uint8_t* bytes, int32_t size,
                             const FileStamp& date, bool knownToExist, uint32_t& error) {
    DiskFile file;
    // A file not known to be there is created, not truncated: emptying a
    // file on creation makes some file systems (ext4 under Wine) write it
    // out at once on close, which slows both the installation and a later
    // removal. One open per attempt: the attempts and their pauses are
    // counted here.
    bool created = false;
    if (!knownToExist) {
        created = file.Open(path, kOpenCreateNew | kOpenNoSharingRetry, kFileAttributeNormal) == kFileOk;
        uint32_t openError = FileLastError();
        // Only a file that has appeared since it was looked at is replaced
        // below; any other refusal is this attempt's failure.
        if (!created && openError != kErrFileExists && openError != kErrAlreadyExists) {
            error = openError;
            return false;
        }
    }
    if (!created &&
        file.Open(path, kOpenCreateAlways | kOpenNoSharingRetry, kFileAttributeNormal) != kFileOk) {
        error = FileLastError();
        return false;
    }
    if (size > 0 && !file.Write(bytes, size)) {
        error = FileLastError();
        file.Close();
        return false;
    }
    // The entry's times go on the handle that wrote the data: opening the
    // file a second time for them costs as much as the write of a small file.
    if (HasDateAndTime(date)) file.SetCreationAndWriteStamp(date);
    file.Close();
    return true;
}

bool FileRules::WriteFileData(const String& path, const uint8_t* bytes, int32_t size,
                              const FileStamp& date, bool existed, bool& scheduled) {
    scheduled = false;
    if (size < 0) ReportCorruptArchive(kCorruptNegativeWriteLength);
    bool verify = script_.ProductFlag(kFlagVerifyWrittenFiles);
    uint32_t error = 0;
    bool lastWasMismatch = false;
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        bool last = attempt + 1 == kWriteAttempts;
        if (WriteAttempt(path, bytes, size, date, existed, error)) {
            if (!verify || CompareFile(path, bytes, size)) return true;
            lastWasMismatch = true;
            continue;
        }
        lastWasMismatch = false;
        if (attempt == 0) {
            if (error == kErrPathNotFound) MakeDirectoryForFile(path);
            if (script_.ProductFlag(kFlagClearAttributesOnFailure)) {
                ClearFileAttributes(path, kBlockingAttributes);
            }
        }
        if (!last) SysSleep(kWriteRetryPauseMs);
    }
    if (lastWasMismatch) {
        failureText_.AppendFormat(kFailureParagraph, Text(kLangCannotWriteFile).Text(), path.Text(),
                                  "");
        return false;
    }
    ReportWriteFailure(path, bytes, size, existed, error, scheduled);
    return false;
}

void FileRules::ReportWriteFailure(const String& path, const uint8_t* bytes, int32_t size,
                                   bool existed, uint32_t error, bool& scheduled) {
    String paragraph("\r\n");
    paragraph.AppendTexts(Text(kLangCannotWriteFile).Text(), " ", path.Text(), "\r\n", nullptr);
    char letter = PathDriveLetter(path);
    // A path without a drive letter (a network share) has no drive to miss.
    bool drivePresent = letter == 0 || DrivePresent(letter);
    if (drivePresent) {
        String reason = SystemErrorText(error);
        if (!reason.IsEmpty()) paragraph.AppendTexts(reason.Text(), "\r\n\r\n", nullptr);
    } else {
        paragraph.AppendFormat(kDriveNotPresent, letter);
    }

    if (drivePresent && (existed || script_.ProductFlag(kFlagReplaceNewFilesAtRestart))) {
        String replacement = MakeReplacementFile(path);
        bool saved = !replacement.IsEmpty() && SaveFile(replacement, bytes, size) == kFileOk;
        if (!saved) {
            uint32_t saveError = FileLastError();
            if (!replacement.IsEmpty()) DeleteDiskFile(replacement);
            paragraph.AppendFormat(kNoTemporaryFile, path.Text(), SystemErrorText(saveError).Text());
        } else if (ScheduleReplacement(replacement, path)) {
            paragraph.AppendFormat(kReplacementRegistered, path.Text(), replacement.Text());
            log_.WriteString(paragraph);
            scheduled = true;
            return;
        } else {
            paragraph.AppendFormat(kReplacementFailed, path.Text(), replacement.Text(),
                                   SystemErrorText(FileLastError()).Text());
        }
    }
    failureText_.Append(paragraph);
}
