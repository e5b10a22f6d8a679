#include "engine/overwrite_decision.h"

#include "engine/file_rules_texts.h"
#include "engine/version_compare.h"

int OverwriteModeOf(uint32_t options) {
    int mode = int((options & kEntryModeMask) >> kEntryModeShift);
    return mode > kModeUnlessNewer ? kModeDefault : mode;
}

bool IsValidFileKind(uint32_t kind) {
    return kind == kKindInstallFolder || kind == kKindShared ||
           (kind >= kKindFont && kind <= kKindApplet);
}

bool IsInstallFolderKind(uint32_t kind) {
    return kind == kKindInstallFolder || kind == kKindShortcut ||
           (kind >= kKindVersioned && kind <= kKindApplet);
}

bool IsDateTestedKind(uint32_t kind) { return kind == kKindShared || kind == kKindFont; }

bool IsVersionTestedKind(uint32_t kind) { return kind >= kKindSystem && kind <= kKindVersioned; }

bool HasDateAndTime(const FileStamp& stamp) { return stamp.month != 0 && stamp.hour >= 0; }

String NormalizeVersionText(const String& text) {
    String version(text);
    version.ReplaceChar(',', '.');
    version.Trim();
    return version;
}

uint32_t ExistingFactsNeeded(const FileRecord& record) {
    int mode = OverwriteModeOf(record.options);
    if (mode == kModeAlways) return 0;
    uint32_t needed = 0;
    if (mode == kModeOnlyExisting || mode == kModeOnlyMissing) needed |= kNeedExistence;
    if (mode == kModeUnlessNewer) needed |= kNeedWriteStamp;
    if (IsTestedKind(record.kind)) needed |= kNeedExistence | kNeedWriteStamp;
    if (IsVersionTestedKind(record.kind) && !record.version.IsEmpty()) needed |= kNeedVersion;
    return needed;
}

namespace {

OverwriteDecision Skip(const String& destination, const char* reason, bool recordExisting,
                       bool existed) {
    OverwriteDecision d;
    d.recordExisting = recordExisting;
    d.existed = existed;
    if (reason) d.logLine = destination + reason;
    return d;
}

OverwriteDecision Write(const String& destination, const char* reason, bool existed) {
    OverwriteDecision d;
    d.write = true;
    d.existed = existed;
    if (reason) d.logLine = destination + reason;
    return d;
}

}  // namespace

OverwriteDecision DecideOverwrite(const FileRecord& record, const String& destination,
                                  const ExistingFile& existing) {
    int mode = OverwriteModeOf(record.options);
    bool permanent = (record.options & kEntryPermanent) != 0;
    uint32_t kind = record.kind;

    if (mode == kModeAlways) return Write(destination, nullptr, false);
    // Only the kinds' own tests tell writing that a file was there before.
    bool existed = IsTestedKind(kind) && existing.exists;
    if (mode == kModeOnlyExisting && !existing.exists) return Skip(destination, nullptr, false, false);
    if (mode == kModeOnlyMissing && existing.exists) {
        return Skip(destination, kLogAlreadyExists, !permanent && IsInstallFolderKind(kind), existed);
    }
    if (mode == kModeUnlessNewer && existing.hasWriteStamp && HasDateAndTime(existing.writeStamp) &&
        HasDateAndTime(record.time) && CompareFileStamps(existing.writeStamp, record.time) > 0) {
        return Skip(destination, kLogExistingNewer, false, existed);
    }

    if (IsDateTestedKind(kind)) {
        if (!existing.exists) return Write(destination, nullptr, false);
        if (HasDateAndTime(record.time) && existing.hasWriteStamp &&
            CompareFileStamps(existing.writeStamp, record.time) >= 0) {
            return Skip(destination, kLogUpToDate, false, true);
        }
        return Write(destination, kLogOutOfDate, true);
    }

    if (IsVersionTestedKind(kind)) {
        if (!existing.exists) return Write(destination, nullptr, false);
        // A kind 9 file that is kept still belongs to the product.
        bool recordKept = kind == kKindVersioned && !permanent;
        String version = NormalizeVersionText(record.version);
        if (!version.IsEmpty() && !existing.version.IsEmpty() &&
            CompareVersions(version, existing.version) <= 0) {
            return Skip(destination, kLogVersionNotNewer, recordKept, true);
        }
        // An entry without a date has nothing to compare the existing file
        // with, so the date test is left out.
        if (record.time.month != 0 && existing.hasWriteStamp &&
            CompareFileStamps(existing.writeStamp, record.time) >= 0) {
            return Skip(destination, kLogDateNotNewer, recordKept, true);
        }
        return Write(destination, kLogOutOfDate, true);
    }

    return Write(destination, nullptr, false);
}
