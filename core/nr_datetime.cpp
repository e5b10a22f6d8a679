// Calendar arithmetic of Date and DateTime: day numbers, weekdays, validity,
// two-digit years, comparison and differences, and the reading of "now".
#include "core/nr_datetime.h"

#include "core/nr_clock.h"

// The names of this module (also read by formatting and parsing).
static const char* const kMonthNames[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December",
};
static const char* const kWeekdayNames[7] = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};
static const char kNoName[] = "";

static const int32_t kInvalidYear = -2147483647 - 1;
static const int64_t kSecondsPerDay = 86400;
// (year * 100 + month) * 100 + day of 15 October 1582.
static const int64_t kGregorianStartKey = 15821015;
// Offset of the day-number formula.
static const int64_t kDayNumberBase = 1720994;

const char* MonthName(int32_t month)
{
    return month >= 1 && month <= 12 ? kMonthNames[month - 1] : kNoName;
}

const char* WeekdayName(int32_t weekday)
{
    return weekday >= 1 && weekday <= 7 ? kWeekdayNames[weekday - 1] : kNoName;
}

bool IsLeapYear(int32_t year)
{
    if (year < 1582)
        return year % 4 == 0;
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int32_t DaysInMonth(int32_t month, int32_t year)
{
    static const int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && IsLeapYear(year))
        return 29;
    return kLengths[month - 1];
}

// Floor division and the matching non-negative remainder.
static int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

static int64_t FloorMod(int64_t a, int64_t b)
{
    return a - FloorDiv(a, b) * b;
}

int32_t ExpandTwoDigitYear(int32_t year, int32_t currentYear)
{
    if (year < 0 || year > 100)
        return year;
    int64_t century = FloorDiv(currentYear, 100) * 100;
    int64_t best = 0;
    int64_t bestDistance = -1;
    // Candidates in ascending order; "<=" lets the later one win a tie.
    for (int64_t base = century - 100; base <= century + 100; base += 100) {
        int64_t candidate = base + year;
        int64_t distance = candidate > currentYear ? candidate - currentYear : currentYear - candidate;
        if (bestDistance < 0 || distance <= bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return static_cast<int32_t>(best);
}

// The day-number formula in 64-bit arithmetic, so that any month, day and
// year (valid or not) give a defined result.
static int64_t RawDayNumber(int64_t month, int64_t day, int64_t year)
{
    int64_t y = year < 0 ? year + 1 : year;  // there is no year 0
    int64_t m = month;
    int64_t key = (year * 100 + month) * 100 + day;
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    int64_t b = 0;
    if (key >= kGregorianStartKey) {
        int64_t a = y / 100;
        b = 2 - a + a / 4;
    }
    // The products are truncated toward zero, for negative years too; that
    // makes every fourth year before Christ (4 BC, 8 BC, ...) a leap year,
    // as IsLeapYear says.
    int64_t yearDays = static_cast<int64_t>(365.25 * static_cast<double>(y));
    int64_t monthDays = static_cast<int64_t>(30.6001 * static_cast<double>(m + 1));
    return yearDays + monthDays + day + b + kDayNumberBase;
}

// Day numbers are signed 32-bit; far-out dates wrap rather than overflow.
static int32_t ToDayNumber(int64_t raw)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(raw)));
}

int32_t DayNumberOf(int32_t month, int32_t day, int32_t year)
{
    return ToDayNumber(RawDayNumber(month, day, year));
}

static int32_t WeekdayOf(int64_t dayNumber)
{
    // Floor remainder: every day, before day zero too, gets 1 to 7.
    return static_cast<int32_t>(FloorMod(dayNumber + 2, 7) + 1);
}

static int64_t NextYear(int64_t year)
{
    return year == -1 ? 1 : year + 1;
}

static int64_t PreviousYear(int64_t year)
{
    return year == 1 ? -1 : year - 1;
}

void Date::SetDayNumber(int32_t number)
{
    // Start from an estimate of the year and correct it against the
    // forward formula, so that this is its exact inverse.
    const int64_t n = number;
    const int64_t sinceYearOne = n - RawDayNumber(1, 1, 1);
    int64_t y = n < kGregorianStartDayNumber ? FloorDiv(sinceYearOne * 4, 1461) + 1
                                             : FloorDiv(sinceYearOne * 400, 146097) + 1;
    if (y <= 0)
        y -= 1;
    while (RawDayNumber(1, 1, y) > n)
        y = PreviousYear(y);
    while (RawDayNumber(1, 1, NextYear(y)) <= n)
        y = NextYear(y);
    int64_t m = 12;
    while (m > 1 && RawDayNumber(m, 1, y) > n)
        --m;
    int64_t d = n - RawDayNumber(m, 1, y) + 1;
    // October 1582 skips from the 4th (Julian) to the 15th (Gregorian).
    if (y == 1582 && m == 10 && d > 4)
        d += 10;
    dayNumber = number;
    month = static_cast<int32_t>(m);
    day = static_cast<int32_t>(d);
    year = static_cast<int32_t>(y);
    weekday = WeekdayOf(n);
}

bool Date::SetDateExact(int32_t newMonth, int32_t newDay, int32_t newYear)
{
    month = newMonth;
    day = newDay;
    year = newYear;
    int64_t raw = RawDayNumber(newMonth, newDay, newYear);
    dayNumber = ToDayNumber(raw);
    weekday = WeekdayOf(raw);
    return IsValidDate();
}

static int32_t CurrentYear()
{
    ClockTime now;
    ClockLocalTime(now);
    return now.year;
}

bool Date::SetDate(int32_t newMonth, int32_t newDay, int32_t newYear)
{
    if (newYear >= 0 && newYear <= 100)
        newYear = ExpandTwoDigitYear(newYear, CurrentYear());
    return SetDateExact(newMonth, newDay, newYear);
}

void Date::ClearDate()
{
    dayNumber = month = day = year = weekday = 0;
}

bool Date::IsValidDate() const
{
    if (month < 1 || month > 12 || weekday < 1 || weekday > 7 || year == kInvalidYear)
        return false;
    return day >= 1 && day <= DaysInMonth(month, year);
}

int Date::CompareDate(const Date& other) const
{
    bool valid = IsValidDate();
    bool otherValid = other.IsValidDate();
    if (!valid || !otherValid)
        return static_cast<int>(valid) - static_cast<int>(otherValid);
    if (dayNumber != other.dayNumber)
        return dayNumber < other.dayNumber ? -1 : 1;
    return 0;
}

DateTime DateTime::Now()
{
    ClockTime now;
    ClockLocalTime(now);
    DateTime result;
    result.SetDateExact(now.month, now.day, now.year);
    result.hour = now.hour;
    result.minute = now.minute;
    result.second = now.second;
    return result;
}

bool DateTime::Set(int32_t newMonth, int32_t newDay, int32_t newYear, int32_t newHour,
                   int32_t newMinute, int32_t newSecond)
{
    bool dateValid = SetDate(newMonth, newDay, newYear);
    hour = newHour;
    minute = newMinute;
    second = newSecond;
    return dateValid && (HasNoTime() || IsValidTime());
}

bool DateTime::IsValidTime() const
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// Seconds into the day; a missing or invalid time counts as midnight.
static int64_t SecondsOfDay(const DateTime& value)
{
    if (!value.IsValidTime())
        return 0;
    return value.hour * 3600 + value.minute * 60 + value.second;
}

int64_t DateTime::SecondsSinceDayZero() const
{
    int64_t days = IsValidDate() ? static_cast<int64_t>(dayNumber) * kSecondsPerDay : 0;
    return days + SecondsOfDay(*this);
}

int64_t DateTime::SecondsSince(const DateTime& earlier) const
{
    return SecondsSinceDayZero() - earlier.SecondsSinceDayZero();
}

int64_t DateTime::MinutesSince(const DateTime& earlier) const
{
    return SecondsSince(earlier) / 60;
}

int64_t DateTime::SecondsUntilNow() const
{
    return Now().SecondsSince(*this);
}

int DateTime::Compare(const DateTime& other, bool withTime) const
{
    int result = CompareDate(other);
    if (result != 0 || !withTime)
        return result;
    int64_t own = SecondsOfDay(*this);
    int64_t theirs = SecondsOfDay(other);
    return own < theirs ? -1 : (own > theirs ? 1 : 0);
}
