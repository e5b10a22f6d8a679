// The overwrite decision as a table: entry (kind, mode, permanent, date,
// version) and existing file (present, last-write time, version) against
// write or skip, the log line, the removal record of a kept file, and
// which facts are gathered at all.
#include <gtest/gtest.h>

#include "engine/file_rules_texts.h"
#include "engine/overwrite_decision.h"

namespace {

const FileStamp kOld = {2019, 5, 1, 8, 0, 0};
const FileStamp kNew = {2022, 5, 1, 8, 0, 0};
// One second after kNew, so a comparison that stops at minutes would call the two equal and fail
// the mode 4 row.
const FileStamp kNewPlusSecond = {2022, 5, 1, 8, 0, 1};
// Hour -1 marks a stamp that has a date but no time of day.
const FileStamp kNewDateOnly = {2022, 5, 1, -1, 0, 0};
// Neither date nor time, for entries that carry no stamp at all.
const FileStamp kNone = {0, 0, 0, -1, 0, 0};

// Each expected log line is this path followed by the row's text.
const char kDest[] = "C:\\App\\a.dll";

// States of the file on disk. The unreadable one exists but its last-write time could not be
// obtained, which differs from a missing file.
enum Existing { kMissing, kPresentOld, kPresentNew, kPresentNewPlus, kPresentUnreadable };

// One row: the entry, the file it meets and the four results expected from DecideOverwrite.
struct DecisionCase {
    const char* what;
    uint32_t kind;
    int mode;
    bool permanent;
    FileStamp entryTime;
    const char* entryVersion;
    Existing existing;
    const char* existingVersion;
    bool write;
    const char* log;        // text after the destination, null: no line
    // Expected true where a kept file still goes into the removal record. The permanent option
    // turns this off, as the paired rows for kinds 0 and 9 show.
    bool recordExisting;
    // What the decision reports, not what is on disk. In the "always" row a file is present, yet
    // this is false because mode 1 does not look.
    bool existed;
};

// Turns a row's state into the facts the decision receives. An unreadable file gets exists without
// hasWriteStamp, and a missing one keeps the default version whatever the row says.
ExistingFile MakeExisting(Existing e, const char* version) {
    ExistingFile f;
    f.exists = e != kMissing;
    f.hasWriteStamp = e == kPresentOld || e == kPresentNew || e == kPresentNewPlus;
    if (e == kPresentOld) f.writeStamp = kOld;
    if (e == kPresentNew) f.writeStamp = kNew;
    if (e == kPresentNewPlus) f.writeStamp = kNewPlusSecond;
    if (f.exists) f.version = version;
    return f;
}

TEST(OverwriteDecision, Table) {
    // For kinds 6 to 9 both tests must favour the entry. In "system, newer version, older date"
    // 6.0 beats 5.1.2600.2180, but the entry is from 2019 and the file from 2022, so it is skipped
    // with the date text. When either version is empty the date decides alone, which is why an
    // existing 9.9 does not stop an entry without a version.
    const DecisionCase cases[] = {
        // Mode 1 writes whatever is there, silently, and probes nothing.
        {"always", 6, 1, false, kOld, "1.0", kPresentNew, "9.0", true, nullptr, false, false},
        // Mode 2: a missing file is skipped without a word.
        {"only existing, missing", 0, 2, false, kNew, "", kMissing, "", false, nullptr, false, false},
        {"only existing, present", 0, 2, false, kNew, "", kPresentOld, "", true, nullptr, false, false},
        {"only existing, kind 6 present", 6, 2, false, kNew, "", kPresentOld, "", true, kLogOutOfDate, false, true},
        // Mode 3: an existing file is kept and still recorded (kinds 0, 5, 9-12).
        {"only missing, kind 0", 0, 3, false, kNew, "", kPresentOld, "", false, kLogAlreadyExists, true, false},
        {"only missing, kind 12", 12, 3, false, kNew, "", kPresentOld, "", false, kLogAlreadyExists, true, false},
        {"only missing, permanent", 0, 3, true, kNew, "", kPresentOld, "", false, kLogAlreadyExists, false, false},
        {"only missing, kind 6", 6, 3, false, kNew, "", kPresentOld, "", false, kLogAlreadyExists, false, true},
        {"only missing, absent", 0, 3, false, kNew, "", kMissing, "", true, nullptr, false, false},
        // Mode 4: only a later existing file (to the second) keeps it.
        {"unless newer, newer", 0, 4, false, kNew, "", kPresentNewPlus, "", false, kLogExistingNewer, false, false},
        {"unless newer, same", 0, 4, false, kNew, "", kPresentNew, "", true, nullptr, false, false},
        {"unless newer, entry lacks time", 0, 4, false, kNewDateOnly, "", kPresentNewPlus, "", true, nullptr, false, false},
        {"unless newer, then kind test", 1, 4, false, kNew, "", kPresentNew, "", false, kLogUpToDate, false, true},
        // Kinds 1 and 4: as new or newer is up to date.
        {"shared, missing", 1, 0, false, kNew, "", kMissing, "", true, nullptr, false, false},
        {"shared, same date", 1, 0, false, kNew, "", kPresentNew, "", false, kLogUpToDate, false, true},
        {"font, older", 4, 0, false, kNew, "", kPresentOld, "", true, kLogOutOfDate, false, true},
        {"font, entry lacks time", 4, 0, false, kNewDateOnly, "", kPresentNew, "", true, kLogOutOfDate, false, true},
        {"shared, date unreadable", 1, 0, false, kNew, "", kPresentUnreadable, "", true, kLogOutOfDate, false, true},
        // Kinds 6 to 9: version first, then date.
        {"system, missing", 6, 0, false, kNew, "2.0", kMissing, "", true, nullptr, false, false},
        {"system, same version", 6, 0, false, kNew, "2.0", kPresentOld, "2.0", false, kLogVersionNotNewer, false, true},
        {"system, 1.2 vs 1.2.0", 6, 0, false, kNew, "1.2", kPresentOld, "1.2.0", false, kLogVersionNotNewer, false, true},
        {"system, newer version, older date", 6, 0, false, kOld, "6.0", kPresentNew, "5.1.2600.2180", false, kLogDateNotNewer, false, true},
        {"system, newer version and date", 7, 0, false, kNew, "6.0", kPresentOld, "5.1", true, kLogOutOfDate, false, true},
        {"system, no existing version", 8, 0, false, kNew, "6.0", kPresentOld, "", true, kLogOutOfDate, false, true},
        {"system, no entry version, newer date", 6, 0, false, kNew, "", kPresentOld, "9.9", true, kLogOutOfDate, false, true},
        {"system, date-only entry, same day", 6, 0, false, kNewDateOnly, "", kPresentNew, "", false, kLogDateNotNewer, false, true},
        {"system, entry without date", 6, 0, false, kNone, "", kPresentNew, "", true, kLogOutOfDate, false, true},
        // Kind 9 keeps the product's claim on a file it did not replace.
        {"versioned, older version", 9, 0, false, kNew, "1.0", kPresentOld, "2.0", false, kLogVersionNotNewer, true, true},
        {"versioned, older date", 9, 0, false, kOld, "3.0", kPresentNew, "2.0", false, kLogDateNotNewer, true, true},
        {"versioned, permanent", 9, 0, true, kNew, "1.0", kPresentOld, "2.0", false, kLogVersionNotNewer, false, true},
        // Modes 5 to 7 act as 0; kinds without tests always write.
        {"mode 7 as default", 6, 7, false, kNew, "1.0", kPresentOld, "2.0", false, kLogVersionNotNewer, false, true},
        {"kind 0 default", 0, 0, false, kOld, "", kPresentNew, "", true, nullptr, false, false},
        {"kind 11 default", 11, 0, false, kOld, "", kPresentNew, "", true, nullptr, false, false},
    };
    for (const DecisionCase& c : cases) {
        FileRecord record;
        record.name = "a.dll";
        record.kind = c.kind;
        // Mode and the permanent option share one options word, so the mode is shifted into its
        // place before the option bit is added.
        record.options = (uint32_t(c.mode) << kEntryModeShift) | (c.permanent ? kEntryPermanent : 0);
        record.time = c.entryTime;
        record.version = c.entryVersion;
        // The facts are handed over complete, even where the mode would not ask for them, so the
        // row also checks that the decision ignores what it has no use for.
        OverwriteDecision d = DecideOverwrite(record, kDest, MakeExisting(c.existing, c.existingVersion));
        EXPECT_EQ(d.write, c.write) << c.what;
        // A null log text stands for an empty line. The temporary String lives until the end of
        // the comparison, so its text pointer stays valid that long.
        EXPECT_STREQ(d.logLine.Text(), c.log ? (String(kDest) + c.log).Text() : "") << c.what;
        EXPECT_EQ(d.recordExisting, c.recordExisting) << c.what;
        EXPECT_EQ(d.existed, c.existed) << c.what;
    }
}

// Each fact costs a look at the disk. The mask is compared for equality, so asking for too much
// fails just like asking for too little.
TEST(OverwriteDecision, FactsGatheredOnlyWhenAsked) {
    struct NeedCase {
        uint32_t kind;
        int mode;
        const char* version;
        uint32_t needed;
    } cases[] = {
        {0, 0, "", 0},  // the common case costs no probe
        {5, 1, "", 0},
        {6, 1, "2.0", 0},
        {0, 2, "", kNeedExistence},
        {0, 3, "", kNeedExistence},
        {0, 4, "", kNeedWriteStamp},
        {1, 0, "", kNeedExistence | kNeedWriteStamp},
        {6, 0, "", kNeedExistence | kNeedWriteStamp},
        {9, 5, "1.0", kNeedExistence | kNeedWriteStamp | kNeedVersion},
    };
    // Name and time stay unset, so kind, mode and entry version alone must settle the answer. Kind
    // 6 with an empty version asks for existence and stamp but not the file's version, as there is
    // nothing to compare it with. Kind 9 in mode 5 has a version and asks for all three, since
    // mode 5 acts as the default.
    for (const NeedCase& c : cases) {
        FileRecord record;
        record.kind = c.kind;
        record.options = uint32_t(c.mode) << kEntryModeShift;
        record.version = c.version;
        EXPECT_EQ(ExistingFactsNeeded(record), c.needed) << "kind " << c.kind << " mode " << c.mode;
    }
}

TEST(OverwriteDecision, ExistingVersionTextIsNormalised) {
    // Commas become dots and the outer blanks and line end go, while the blanks inside the text
    // stay.
    EXPECT_STREQ(NormalizeVersionText(" 5, 1, 2600, 0 \r\n").Text(), "5. 1. 2600. 0");
    // Read as a three-bit field starting at bit 2, 0x1C is 7 and acts as the default, while 0x30
    // gives 4 once the bit above the field is dropped.
    EXPECT_EQ(OverwriteModeOf(0x1C), kModeDefault);
    EXPECT_EQ(OverwriteModeOf(0x10 | 0x20), kModeUnlessNewer);
}

}  // namespace
