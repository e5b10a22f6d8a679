/*
 * Deletes the files named by a script's deletion entries when they meet the entry's date or size
 * condition. RunDeletionList expands an entry into paths, looks up the directory entry of a path,
 * tests its stamp and size with DeletionConditionHolds and hands a match to DeleteOne. DeleteOne
 * falls back to a deletion at the next restart if the entry allows it. The condition is parsed
 * once per entry, and its kind decides which of its other fields count.
 */
#include "engine/deletion_list.h"

#include "archive/archive_report.h"
#include "archive/setup_format.h"
#include "core/nr_file.h"
#include "core/nr_filespec.h"
#include "core/nr_listing.h"
#include "core/nr_sysinfo.h"
#include "engine/file_rules_texts.h"
#include "engine/path_variables.h"
#include "engine/reboot_operations.h"

bool ReadDeletionCondition(const DeletionEntry& entry, DeletionCondition& condition) {
    condition = DeletionCondition();
    int kind = entry.conditionKind;
    // A kind above the last known one, such as 9, becomes kDeleteAlways, so the entry then deletes
    // whatever its specification matches.
    condition.kind = kind > kDeleteSizeAtMost ? kDeleteAlways : kind;
    switch (condition.kind) {
        case kDeleteDateEqual:
        case kDeleteDateFrom:
        case kDeleteDateUntil:
            if (!condition.date.Parse(entry.conditionValue.Text()) ||
                !condition.date.IsValidDate()) {
                return false;
            }
            // Without a time in the value whole days are compared: a file written at 14:30 on the
            // given day counts as equal to it.
            condition.compareTimes = !condition.date.HasNoTime();
            return true;
        case kDeleteSizeEqual:
        case kDeleteSizeAtLeast:
        case kDeleteSizeAtMost:
            condition.size = entry.conditionValue.ToInt64();
            return true;
        default:
            return true;
    }
}

bool DeletionConditionHolds(const DeletionCondition& condition, const FileStamp& lastWrite,
                            int64_t size) {
    // Relies on the three date kinds being consecutive, 1 to 3.
    if (condition.kind >= kDeleteDateEqual && condition.kind <= kDeleteDateUntil) {
        DateTime written;
        // A stamp that gives no valid date never meets a date condition, so the file is kept.
        if (!written.SetDateExact(lastWrite.month, lastWrite.day, lastWrite.year)) return false;
        if (condition.compareTimes) {
            written.hour = lastWrite.hour;
            written.minute = lastWrite.minute;
            written.second = lastWrite.second;
        }
        int order = written.Compare(condition.date, condition.compareTimes);
        if (condition.kind == kDeleteDateEqual) return order == 0;
        if (condition.kind == kDeleteDateFrom) return order >= 0;
        return order <= 0;
    }
    switch (condition.kind) {
        case kDeleteSizeEqual:
            return size == condition.size;
        case kDeleteSizeAtLeast:
            return size >= condition.size;
        case kDeleteSizeAtMost:
            return size <= condition.size;
        default:
            return true;
    }
}

namespace {

// The directory entry of one path; false when it has none (or is a folder).
bool ReadEntry(const String& path, FileInfo& info) {
    Vector<FileInfo> found;
    ListDirectory(path, found, kListNoMessages);
    if (found.Count() == 0) return false;
    info = found[0];
    return true;
}

void DeleteOne(const String& path, const DeletionEntry& entry, OutputStream& log,
               String& failureText) {
    // Comes first because attributes such as read-only make the system refuse the deletion.
    ClearFileAttributes(path, kBlockingAttributes);
    if (DeleteDiskFile(path, 0)) {
        log.WriteFormat(kLogDeletedFile, path.Text());
        return;
    }
    // Taken before logging or scheduling, which could replace the last error.
    String reason = SystemErrorText(FileLastError());
    if (!(entry.options & kDeletionAtRestart)) {
        log.WriteFormat(kLogDeleteFailed, path.Text(), reason.Text());
        return;
    }
    log.WriteFormat(kLogDeleteAfterReboot, path.Text(), reason.Text());
    if (ScheduleDeletionAtRestart(path)) {
        // A restart is asked for only once the deletion is really scheduled.
        SetRestartRequired();
    } else {
        failureText.AppendFormat(kDeletionNotScheduled, path.Text(),
                                 SystemErrorText(FileLastError()).Text());
    }
}

}  // namespace

void RunDeletionList(const Vector<DeletionEntry>& entries, const String& installFolder,
                     OutputStream& log, String& failureText) {
    bool anyMatched = false;
    for (int32_t i = 0; i < entries.Count(); ++i) {
        const DeletionEntry& entry = entries[i];
        String spec(entry.fileSpec);
        // Variables are expanded in a copy, before the wildcards are resolved against the
        // installation folder.
        ExpandPathVariables(spec);
        Vector<String> paths;
        String messages;
        ExpandFileSpecification(spec, paths, installFolder,
                                kSpecNoMissingMessages | kSpecNoMessagePump, messages);
        DeletionCondition condition;
        bool conditionRead = false;
        for (int32_t j = 0; j < paths.Count(); ++j) {
            FileInfo info;
            if (!ReadEntry(paths[j], info)) continue;
            if (!conditionRead) {
                // Read at the first file found, so the date of an entry that matches no file is
                // never checked.
                if (!ReadDeletionCondition(entry, condition)) ReportCorruptArchive(kCorruptDeletionDate);
                conditionRead = true;
            }
            if (!DeletionConditionHolds(condition, info.lastWrite, info.size)) continue;
            // Set before the attempt, so the closing blank line follows failed deletions too.
            anyMatched = true;
            DeleteOne(paths[j], entry, log, failureText);
        }
    }
    if (anyMatched) log.WriteText("\r\n");
}
