// The date pattern language: Date::FormatDate and DateTime::Format.
#include "core/nr_clock.h"
#include "core/nr_datetime.h"

#include <string.h>

// The texts of this module.
static const char kNumber[] = "%d";
static const char kTwoDigits[] = "%02d";
static const char kFourDigits[] = "%04d";
static const char kQuarter[] = "Q%d";
static const char kBeforeNoonShort[] = "a";
static const char kAfterNoonShort[] = "p";
static const char kBeforeNoonLong[] = "a.m.";
static const char kAfterNoonLong[] = "p.m.";
static const char kUtcOffset[] = "%c%02d%02d";

// Three-letter abbreviation of a name (the whole name when shorter).
static void AppendAbbreviation(String& out, const char* name)
{
    // A month or weekday outside its range has an empty name, so the length check keeps the append
    // from reading past the terminator; nothing is written then.
    size_t length = strlen(name);
    out.Append(name, static_cast<int32_t>(length < 3 ? length : 3));
}

static void AppendNumber(String& out, bool twoDigits, int32_t value)
{
    // Two digits is a minimum width, not a cut: 5 becomes "05", 12 stays "12".
    out.AppendFormat(twoDigits ? kTwoDigits : kNumber, value);
}

static void AppendUtcOffset(String& out)
{
    // This is the system's offset at the moment of formatting; it does not depend on the date and
    // time being formatted.
    int32_t offset = ClockUtcOffsetMinutes();
    // The sign is split off first so that the quotient and the remainder below are both
    // non-negative: -210 minutes gives '-', 3 and 30, written "-0330".
    char sign = offset < 0 ? '-' : '+';
    int32_t magnitude = offset < 0 ? -offset : offset;
    out.AppendFormat(kUtcOffset, sign, magnitude / 60, magnitude % 60);
}

// Appends the date item that starts at pattern[0]; returns the number of
// pattern characters it took, 0 when it is not a date item. Items in words
// (DD, Y, YY) are written as digits.
static int AppendDateItem(String& out, const Date& date, const char* pattern, bool withQuarter)
{
    char c = pattern[0];
    // Reading pattern[1] stays within the text because both callers stop at the terminator; on the
    // last character it is the terminator and the item counts as single. A run of three, "ddd", is
    // read as "dd" and then "d".
    bool doubled = pattern[1] == c;
    int taken = doubled ? 2 : 1;
    switch (c) {
    case 'd':
        AppendNumber(out, doubled, date.day);
        return taken;
    case 'm':
        AppendNumber(out, doubled, date.month);
        return taken;
    case 'y':
        if (doubled)
            out.AppendFormat(kFourDigits, date.year);
        else
            out.AppendFormat(kTwoDigits, date.year % 100);
        return taken;
    case 'w':
        AppendNumber(out, doubled, date.weekday);
        return taken;
    case 'D':
        out.Append(String::FromOrdinal(date.day));
        return taken;
    case 'M':
        if (doubled)
            out.Append(MonthName(date.month));
        else
            AppendAbbreviation(out, MonthName(date.month));
        return taken;
    case 'W':
        if (doubled)
            out.Append(WeekdayName(date.weekday));
        else
            AppendAbbreviation(out, WeekdayName(date.weekday));
        return taken;
    case 'Y':
        if (doubled)
            out.AppendFormat(kFourDigits, date.year);
        else
            out.AppendFormat(kTwoDigits, date.year % 100);
        return taken;
    case 'Q':
        // Refusing the item makes the caller copy the letter, so a "Q" in a date-and-time pattern
        // stays a plain "Q".
        if (!withQuarter)
            return 0;
        // Integer division groups the months by three: month 3 gives 2 / 3 + 1 = 1, month 4 gives
        // 3 / 3 + 1 = 2, month 12 gives 11 / 3 + 1 = 4.
        out.AppendFormat(kQuarter, (date.month - 1) / 3 + 1);
        return 1;
    default:
        return 0;
    }
}

// Appends the time item that starts at pattern[0]; returns the number of
// pattern characters it took, 0 when it is not a time item.
static int AppendTimeItem(String& out, const DateTime& value, const char* pattern)
{
    char c = pattern[0];
    bool doubled = pattern[1] == c;
    int taken = doubled ? 2 : 1;
    switch (c) {
    case 'H':
        AppendNumber(out, doubled, value.hour);
        return taken;
    case 'h': {
        // Hours 0 and 12 both leave 0 and are shown as 12; hour 15 leaves 3.
        int32_t hour12 = value.hour % 12;
        AppendNumber(out, doubled, hour12 == 0 ? 12 : hour12);
        return taken;
    }
    case 'i':
        AppendNumber(out, doubled, value.minute);
        return taken;
    case 's':
        AppendNumber(out, doubled, value.second);
        return taken;
    case 'a':
        // An "a" without the "p" is no item and is copied as it stands; "A" needs a capital "P" in
        // the same way.
        if (pattern[1] != 'p')
            return 0;
        // Noon itself belongs to the second half: hour 12 gives "p", hour 0 gives "a".
        out.Append(value.hour >= 12 ? kAfterNoonShort : kBeforeNoonShort);
        return 2;
    case 'A':
        if (pattern[1] != 'P')
            return 0;
        out.Append(value.hour >= 12 ? kAfterNoonLong : kBeforeNoonLong);
        return 2;
    case 'b':
        AppendUtcOffset(out);
        return 1;
    default:
        return 0;
    }
}

String Date::FormatDate(const char* pattern) const
{
    if (pattern == nullptr || pattern[0] == '\0')
        pattern = kDefaultDatePattern;
    String out;
    for (const char* p = pattern; *p != '\0';) {
        // The item writes its own text and reports its width. A width of 0 means nothing was
        // written, so the character is copied and counted as one; the loop therefore moves on in
        // every round.
        int taken = AppendDateItem(out, *this, p, true);
        if (taken == 0) {
            out.AppendChar(*p);
            taken = 1;
        }
        p += taken;
    }
    return out;
}

String DateTime::Format(const char* pattern) const
{
    if (pattern == nullptr || pattern[0] == '\0') {
        // The empty date is tested first, so a value with neither date nor time also takes the
        // time pattern. These choices apply only without a caller's pattern; a given pattern is
        // used whatever parts are present.
        if (IsEmptyDate())
            pattern = kDefaultTimePattern;
        else if (HasNoTime())
            return FormatDate(kDefaultDatePattern);
        else
            pattern = kDefaultDateTimePattern;
    }
    String out;
    for (const char* p = pattern; *p != '\0';) {
        // Date and time items share no letter, so trying the date first hides no time item. That
        // is why minutes are "i": "m" is the month even right after an hour.
        int taken = AppendDateItem(out, *this, p, false);
        if (taken == 0)
            taken = AppendTimeItem(out, *this, p);
        if (taken == 0) {
            out.AppendChar(*p);
            taken = 1;
        }
        p += taken;
    }
    return out;
}

String DateTime::FormatNow(const char* pattern)
{
    // The clock is read once, so all date and time items describe the same moment.
    return Now().Format(pattern);
}
