// Reading dates and times from text: Date::ParseDate and DateTime::Parse.
#include "core/nr_clock.h"
#include "core/nr_datetime.h"

#include <string.h>

// The texts of this module.
static const char kDateSeparators[] = "/.-";
static const char* const kOrdinalSuffixes[4] = {"st", "nd", "rd", "th"};

// The digits of a UTC offset: hours and minutes, "hhmm".
static const int kOffsetDigits = 4;

static bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

static bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

static bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

static char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

static const char* SkipSpace(const char* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

static bool IsDateSeparator(char c)
{
    return c != '\0' && strchr(kDateSeparators, c) != nullptr;
}

// ASCII case-insensitive match of the first `length` bytes of word at p.
static bool MatchesNoCase(const char* p, const char* word, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (p[i] == '\0' || LowerAscii(p[i]) != LowerAscii(word[i]))
            return false;
    }
    return true;
}

// A name at p, full or its first three letters; returns its number (1 to
// count) and advances p, or 0.
static int32_t MatchName(const char*& p, const char* (*name)(int32_t), int32_t count)
{
    for (int32_t i = 1; i <= count; ++i) {
        size_t length = strlen(name(i));
        if (MatchesNoCase(p, name(i), length)) {
            p += length;
            return i;
        }
    }
    for (int32_t i = 1; i <= count; ++i) {
        if (MatchesNoCase(p, name(i), 3)) {
            p += 3;
            return i;
        }
    }
    return 0;
}

// Decimal digits at p (none give 0), in 32-bit wrap-around arithmetic. No
// sign and no thousands commas: "-" separates dates and "5,2014" is a day
// and a year.
static int32_t ReadNumber(const char*& p)
{
    uint32_t value = 0;
    while (IsDigit(*p))
        value = value * 10 + static_cast<uint32_t>(*p++ - '0');
    return static_cast<int32_t>(value);
}

static const char* SkipOrdinalSuffix(const char* p)
{
    for (const char* suffix : kOrdinalSuffixes) {
        if (MatchesNoCase(p, suffix, 2))
            return p + 2;
    }
    return p;
}

static const char* SkipSeparator(const char* p)
{
    return IsDateSeparator(*p) ? p + 1 : p;
}

// Month name first: "Mar 5th, 2014", "March 2014". Sets the parts and
// returns where the date text ends.
static const char* ReadMonthFirst(const char* p, int32_t& day, int32_t& year)
{
    p = SkipSpace(p);
    int32_t first = ReadNumber(p);
    p = SkipOrdinalSuffix(p);
    if (*p == ',')
        ++p;
    p = SkipSpace(p);
    const char* yearStart = p;
    if (IsDigit(*p)) {
        int32_t second = ReadNumber(p);
        if (*p != ':') {
            day = first;
            year = second;
            return p;
        }
    }
    // No year after the day, or the number after it is an hour: the one
    // number was the year, and what follows is left for the time.
    day = 1;
    year = first;
    return yearStart;
}

// Number first: "5-Mar-2014", "5 March 2014", "3/5/14", "2014-03-05",
// "3/2014". Returns where the date text ends, or null when it is no date.
static const char* ReadNumberFirst(const char* p, uint32_t options, int32_t& month,
                                   int32_t& day, int32_t& year)
{
    int32_t first = ReadNumber(p);
    p = SkipSpace(p);
    bool separated = IsDateSeparator(*p);
    if (separated)
        p = SkipSpace(p + 1);
    if (IsLetter(*p)) {
        int32_t named = MatchName(p, MonthName, 12);
        if (named == 0)
            return nullptr;
        month = named;
        day = first;
        p = SkipSpace(SkipSeparator(SkipSpace(p)));
        year = ReadNumber(p);
        return p;
    }
    if (!separated)
        return nullptr;
    int32_t second = ReadNumber(p);
    if (!IsDateSeparator(*p)) {
        month = first;
        day = 1;
        year = second;
        return p;
    }
    p = SkipSpace(p + 1);
    int32_t third = ReadNumber(p);
    if (first > 1000 && third < 32) {
        year = first;
        month = second;
        day = third;
    } else if (options & kParseDayFirst) {
        day = first;
        month = second;
        year = third;
    } else {
        month = first;
        day = second;
        year = third;
    }
    return p;
}

// The date at text; returns where it ends, or null when the text is no date.
static const char* ReadDate(const char* text, uint32_t options, int32_t& month, int32_t& day,
                            int32_t& year)
{
    const char* p = SkipSpace(text);
    const char* afterWeekday = p;
    if (MatchName(afterWeekday, WeekdayName, 7) != 0) {
        p = afterWeekday;
        if (*p == ',')
            ++p;
        p = SkipSpace(p);
    }
    if (IsLetter(*p)) {
        month = MatchName(p, MonthName, 12);
        if (month == 0)
            return nullptr;
        return ReadMonthFirst(p, day, year);
    }
    if (IsDigit(*p))
        return ReadNumberFirst(p, options, month, day, year);
    return nullptr;
}

bool Date::ParseDate(const char* text, uint32_t options, const char** end)
{
    int32_t newMonth = 0;
    int32_t newDay = 0;
    int32_t newYear = 0;
    const char* stop = text != nullptr ? ReadDate(text, options, newMonth, newDay, newYear) : nullptr;
    if (end != nullptr)
        *end = stop != nullptr ? stop : text;
    if (stop == nullptr) {
        ClearDate();
        return false;
    }
    return SetDate(newMonth, newDay, newYear);
}

// Optional "a" / "p" marker with an optional ".", "m" and "."; returns 'a',
// 'p' or 0 and advances p past it.
static char ReadNoonMarker(const char*& p)
{
    char marker = LowerAscii(*p);
    if (marker != 'a' && marker != 'p')
        return 0;
    ++p;
    if (*p == '.')
        ++p;
    if (LowerAscii(*p) == 'm') {
        ++p;
        if (*p == '.')
            ++p;
    }
    return marker;
}

// "15:07", "15:07:09", "3:07 pm", "3:07:09 p.m."; returns where it ends, or
// null when there is no time of day there.
static const char* ReadTime(const char* p, int32_t& hour, int32_t& minute, int32_t& second)
{
    p = SkipSpace(p);
    if (!IsDigit(*p))
        return nullptr;
    hour = ReadNumber(p);
    if (*p != ':')
        return nullptr;
    ++p;
    minute = ReadNumber(p);
    second = 0;
    p = SkipSpace(p);
    if (*p == ':') {
        ++p;
        second = ReadNumber(p);
        p = SkipSpace(p);
    }
    char marker = ReadNoonMarker(p);
    if (marker == 'a' && hour == 12)
        hour = 0;
    else if (marker == 'p' && hour < 12)
        hour += 12;
    return p;
}

// A UTC offset "+hhmm" / "-hhmm" at p, in minutes; false when none is there.
static bool ReadUtcOffset(const char* p, int32_t& minutes)
{
    p = SkipSpace(p);
    if ((*p != '+' && *p != '-') || !IsDigit(p[1]))
        return false;
    bool negative = *p == '-';
    ++p;
    int32_t value = 0;
    for (int i = 0; i < kOffsetDigits && IsDigit(*p); ++i)
        value = value * 10 + (*p++ - '0');
    minutes = (value / 100) * 60 + value % 100;
    if (negative)
        minutes = -minutes;
    return true;
}

// Moves a valid time by a number of minutes, carrying whole days into the
// date when there is one.
static void ShiftMinutes(DateTime& value, int32_t minutes)
{
    const int64_t minutesPerDay = 1440;
    int64_t total = static_cast<int64_t>(value.hour) * 60 + value.minute + minutes;
    int64_t days = total / minutesPerDay;
    total %= minutesPerDay;
    if (total < 0) {
        total += minutesPerDay;
        --days;
    }
    value.hour = static_cast<int32_t>(total / 60);
    value.minute = static_cast<int32_t>(total % 60);
    if (days != 0 && value.IsValidDate())
        value.SetDayNumber(static_cast<int32_t>(value.dayNumber + days));
}

bool DateTime::Parse(const char* text, uint32_t options)
{
    ClearTime();
    if (text == nullptr) {
        ClearDate();
        return false;
    }
    int32_t newMonth = 0;
    int32_t newDay = 0;
    int32_t newYear = 0;
    const char* p = ReadDate(text, options, newMonth, newDay, newYear);
    bool haveDate = p != nullptr;
    bool dateValid = false;
    if (!haveDate) {
        // Not a date: the whole text may be a time of day.
        ClearDate();
        p = text;
    } else {
        dateValid = SetDate(newMonth, newDay, newYear);
        if (*p == ',' || *p == ':')
            ++p;
        if (*SkipSpace(p) == '\0')
            return dateValid;
    }
    int32_t newHour = -1;
    int32_t newMinute = -1;
    int32_t newSecond = -1;
    const char* end = ReadTime(p, newHour, newMinute, newSecond);
    hour = newHour;
    minute = newMinute;
    second = newSecond;
    if (end == nullptr || !IsValidTime()) {
        ClearTime();
        return false;
    }
    int32_t given = 0;
    if (ReadUtcOffset(end, given))
        ShiftMinutes(*this, ClockUtcOffsetMinutes() - given);
    return !haveDate || dateValid;
}
