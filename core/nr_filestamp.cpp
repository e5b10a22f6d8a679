// FileStamp arithmetic (see nr_filestamp.h): a proleptic Gregorian calendar
// over 100 ns units since 1 January 1601, plus the time-zone step through
// the host system.
#include "core/nr_filestamp.h"

#include "core/nr_file_sys.h"

namespace {

// Turns 64-bit tick counts into calendar fields and back by splitting a count into whole days and
// seconds of the day. Day numbers are shifted to an origin of 1 March, which puts the leap day at
// the end of a counted year. The functions with a utc flag wrap this arithmetic in the host's zone
// conversion, applied to ticks and not to fields: before the split when reading, after the join
// when writing. Nothing is kept between calls.
const uint64_t kTicksPerSecond = 10000000ull;
const int64_t kSecondsPerDay = 86400;
// Days from 0000-03-01 (the civil-date origin below) to 1601-01-01.
const int64_t kDaysTo1601 = 584694;

// Days since 0000-03-01 of a civil date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February belong to the previous counted year, as its months 10 and 11.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Days before a month counted from March: April (1) gives 155 / 5 = 31, May (2) gives 308 / 5
    // = 61.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing. On an era's last day, 146096, this is (146096 - 100
    // + 4 - 1) / 365 = 399; without the last term it would reach 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int32_t(doy - (153 * mp + 2) / 5 + 1);
    m = int32_t(mp < 10 ? mp + 3 : mp - 9);
    y = int32_t(yoe + era * 400 + (m <= 2));
}

// The month indexes the table, so callers must have checked that it is 1 to 12.
int DaysInMonth(int32_t year, int32_t month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

int CompareFileStamps(const FileStamp& a, const FileStamp& b) {
    const int32_t left[6] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int32_t right[6] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; ++i) {
        if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

bool FileStampFromFileTime(uint64_t fileTime, FileStamp& stamp) {
    uint64_t seconds = fileTime / kTicksPerSecond;
    int64_t days = int64_t(seconds / kSecondsPerDay);
    int64_t rest = int64_t(seconds % kSecondsPerDay);
    CivilFromDays(days + kDaysTo1601, stamp.year, stamp.month, stamp.day);
    stamp.hour = int32_t(rest / 3600);
    stamp.minute = int32_t(rest / 60 % 60);
    stamp.second = int32_t(rest % 60);
    // The stamp is filled in even when the result is false.
    return stamp.year <= 30827;
}

bool FileTimeFromFileStamp(const FileStamp& stamp, uint64_t& fileTime) {
    // The month must pass before DaysInMonth is called, and the lower year limit keeps the day
    // count from going negative before its unsigned cast.
    if (stamp.month < 1 || stamp.month > 12 || stamp.year < 1601 || stamp.year > 30827) return false;
    if (stamp.day < 1 || stamp.day > DaysInMonth(stamp.year, stamp.month)) return false;
    // A negative hour also discards the minute and second, whatever they hold.
    int32_t hour = stamp.hour < 0 ? 0 : stamp.hour;
    int32_t minute = stamp.hour < 0 ? 0 : stamp.minute;
    int32_t second = stamp.hour < 0 ? 0 : stamp.second;
    if (hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    int64_t days = DaysFromCivil(stamp.year, stamp.month, stamp.day) - kDaysTo1601;
    uint64_t seconds = uint64_t(days) * kSecondsPerDay + uint64_t(hour) * 3600 +
                       uint64_t(minute) * 60 + uint64_t(second);
    fileTime = seconds * kTicksPerSecond;
    return true;
}

bool FileStampFromUtc(uint64_t utcFileTime, bool utc, FileStamp& stamp) {
    uint64_t t = utcFileTime;
    if (!utc && !SysUtcToLocal(utcFileTime, &t)) return false;
    return FileStampFromFileTime(t, stamp);
}

bool UtcFromFileStamp(const FileStamp& stamp, bool utc, uint64_t& utcFileTime) {
    uint64_t t;
    if (!FileTimeFromFileStamp(stamp, t)) return false;
    if (utc) {
        utcFileTime = t;
        return true;
    }
    return SysLocalToUtc(t, &utcFileTime);
}

bool GetFileWriteStamp(const String& name, FileStamp& stamp, bool utc) {
    if (name.IsBlank()) {
        SysSetLastError(kErrInvalidParameter);
        return false;
    }
    SysFindData data;
    SysFindHandle find = SysFindFirst(name.Text(), &data);
    if (!find) return false;
    // The entry data is already in `data`, so the handle is closed before the conversion, which
    // can fail.
    SysFindClose(find);
    return FileStampFromUtc(data.lastWriteTime, utc, stamp);
}
