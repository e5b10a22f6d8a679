// Dates and times. Date is a calendar date kept both as a day number (a
// running count of days with the Julian calendar up to 4 October 1582 and
// the Gregorian calendar from 15 October 1582 on) and as month, day, year
// and weekday; DateTime adds an optional time of day. Offered here: setting
// from parts (two-digit years move to the nearest century), validity,
// comparison with and without the time, seconds since day zero and
// differences, formatting through the pattern language and parsing of date
// and date-and-time texts.
//
// Pattern language (read left to right, no escape character; a doubled
// letter is one item, every other character is copied):
//   d dd   day                      m mm   month number
//   y yy   two / four-digit year    w ww   weekday number (1 = Sunday)
//   D      ordinal day ("5th")      M MM   month name, "Mar" / "March"
//   W WW   weekday name, "Wed" / "Wednesday"
//   Q      quarter, "Q1" (date patterns only)
//   DD Y YY  ordinal day, two-digit year, year (written as digits)
//   H HH   hour 0-23                h hh   hour 1-12
//   i ii   minute                   s ss   second
//   ap     "a" / "p"                AP     "a.m." / "p.m."
//   b      the system's current UTC offset, "+0100"
// Date patterns know only the date items and copy everything else.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Patterns used when the caller's pattern is null or empty.
const char kDefaultDatePattern[] = "m/d/y";
const char kDefaultDateTimePattern[] = "m/d/y h:ii:ssap";
const char kDefaultTimePattern[] = "h:ii:ssap";

// Parse option: in a date of three numbers the day comes before the month.
const uint32_t kParseDayFirst = 0x1;

// Day number of the first Gregorian day, 15 October 1582.
const int32_t kGregorianStartDayNumber = 2299160;

// The year nearest to currentYear with the same last two digits as a year
// of 0 to 100 (in the century before, of or after currentYear; a tie goes
// to the later one). Other years are returned unchanged.
int32_t ExpandTwoDigitYear(int32_t year, int32_t currentYear);

// Leap years: every fourth year before 1582; from 1582 on, the Gregorian
// rule.
bool IsLeapYear(int32_t year);

// Days in a month of a year (0 for a month outside 1 to 12).
int32_t DaysInMonth(int32_t month, int32_t year);

// English names: month 1 to 12, weekday 1 (Sunday) to 7; an empty text
// outside the range.
const char* MonthName(int32_t month);
const char* WeekdayName(int32_t weekday);

// A calendar date. A zeroed date (day number 0) is empty.
struct Date {
    int32_t dayNumber = 0;
    int32_t month = 0;    // 1 to 12
    int32_t day = 0;      // 1 to 31
    int32_t year = 0;     // negative before Christ; there is no year 0
    int32_t weekday = 0;  // 1 Sunday ... 7 Saturday

    // Sets month, day and year (a year of 0 to 100 moves into the century
    // nearest the current year) and derives day number and weekday. Returns
    // whether the date is valid.
    bool SetDate(int32_t month, int32_t day, int32_t year);
    // The same with the year taken as it is.
    bool SetDateExact(int32_t month, int32_t day, int32_t year);
    // Sets the date that has this day number.
    void SetDayNumber(int32_t number);
    // Empties the date.
    void ClearDate();

    bool IsEmptyDate() const { return dayNumber == 0; }
    // Month 1-12, weekday 1-7, day within the month, year not -2147483648.
    bool IsValidDate() const;

    // Negative, zero or positive; an invalid date orders before a valid one
    // and two invalid dates are equal.
    int CompareDate(const Date& other) const;

    // Formats with a date pattern (kDefaultDatePattern when empty).
    String FormatDate(const char* pattern) const;

    // Parses a date text ("Mar 5th, 2014", "5-Mar-2014", "3/5/14",
    // "2014-03-05", optionally after a weekday name). Returns whether a valid
    // date was read; when the text is not a date at all the date is left
    // empty. `end`, when given, receives where the date text stopped.
    bool ParseDate(const char* text, uint32_t options = 0, const char** end = nullptr);
};

// The day number of a month, day and year taken as they are (no two-digit
// year rule); 1 January 2000 is 2451544.
int32_t DayNumberOf(int32_t month, int32_t day, int32_t year);

// A date with an optional time of day; -1 in hour, minute and second means
// there is no time.
struct DateTime : Date {
    int32_t hour = -1;
    int32_t minute = -1;
    int32_t second = -1;

    // The local time now, from the system clock.
    static DateTime Now();

    // Sets the date as SetDate does and the time (all -1 for none). Returns
    // whether the date is valid and the time is valid or absent.
    bool Set(int32_t month, int32_t day, int32_t year, int32_t hour = -1, int32_t minute = -1,
             int32_t second = -1);
    void ClearTime() { hour = minute = second = -1; }
    void Clear() { ClearDate(); ClearTime(); }

    bool HasNoTime() const { return hour == -1 && minute == -1 && second == -1; }
    // Hour 0-23, minute 0-59, second 0-59.
    bool IsValidTime() const;

    // Day number x 86400 (0 for an invalid date) plus the time of day (0
    // for an invalid time).
    int64_t SecondsSinceDayZero() const;
    // this - earlier, in seconds and in whole minutes.
    int64_t SecondsSince(const DateTime& earlier) const;
    int64_t MinutesSince(const DateTime& earlier) const;
    // Now - this, in seconds.
    int64_t SecondsUntilNow() const;

    // Dates first; then, when withTime, the times, where a missing time
    // equals a missing time or 00:00:00 and orders before any other.
    int Compare(const DateTime& other, bool withTime = true) const;
    bool operator==(const DateTime& other) const { return Compare(other) == 0; }
    bool operator<(const DateTime& other) const { return Compare(other) < 0; }

    // Formats with a date-and-time pattern. An empty pattern takes
    // kDefaultDateTimePattern, kDefaultDatePattern when there is no time,
    // or kDefaultTimePattern when there is no date.
    String Format(const char* pattern) const;
    // Now, formatted.
    static String FormatNow(const char* pattern);

    // Parses a date, a date and a time ("Mar 5th, 2014 3:07 pm",
    // "2014-03-05 15:07:09 +0100") or a time alone. A time with a UTC offset
    // is moved to the system's current offset. Returns false when the text
    // holds no valid date or time, or a date followed by something that is
    // not a valid time.
    bool Parse(const char* text, uint32_t options = 0);
};
