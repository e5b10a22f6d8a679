// Calendar arithmetic, formatting and parsing of Date and DateTime.
#include "core/nr_clock.h"
#include "core/nr_datetime.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <string>

namespace {

// Checks the calendar, comparison, formatting and parsing rules mostly through tables whose rows
// run through one shared loop, with the input streamed into many checks so that a failure names
// its row. Values are mostly built by this helper, which drops the result of Set on purpose:
// several tests need an invalid date such as month 13 and look at how later calls treat it. A time
// part of -1 means that no time is given, which differs from midnight in formatting but not in
// comparison. Expectations that depend on the machine are computed at run time from the clock and
// the UTC offset.
DateTime Make(int32_t month, int32_t day, int32_t year, int32_t hour = -1, int32_t minute = -1,
              int32_t second = -1)
{
    DateTime value;
    value.Set(month, day, year, hour, minute, second);
    return value;
}

// One date with the day number it must map to and from. Years are signed and there is no year 0:
// 12/31/-1 is 1721422 and 1/1/1 is 1721423. The weekdays agree with (dayNumber + 2) % 7 + 1, so
// 2451544 leaves 4 after division by 7 and gives 7, a Saturday.
struct CalendarCase {
    int32_t month, day, year;
    int32_t dayNumber;
    int32_t weekday;  // 1 Sunday ... 7 Saturday
};

TEST(DateTimeCalendar, DayNumbersAndWeekdays)
{
    const CalendarCase cases[] = {
        {1, 1, 2000, 2451544, 7},
        {2, 29, 2000, 2451603, 3},
        {3, 5, 2014, 2456721, 4},
        {1, 1, 1970, 2440587, 5},
        {12, 18, 2026, 2461392, 6},
        // The last Julian and the first Gregorian day follow each other.
        {10, 4, 1582, 2299159, 5},
        {10, 15, 1582, 2299160, 6},
        {1, 1, 1, 1721423, 7},
        {12, 31, -1, 1721422, 6},
    };
    for (const CalendarCase& c : cases) {
        DateTime value;
        // SetDateExact takes the year literally. Set would treat the year 1 in this table as a
        // two-digit year and move it to a nearby century.
        EXPECT_TRUE(value.SetDateExact(c.month, c.day, c.year)) << c.year << "-" << c.month;
        EXPECT_EQ(value.dayNumber, c.dayNumber) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(value.weekday, c.weekday) << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(DayNumberOf(c.month, c.day, c.year), c.dayNumber);

        // The reverse direction starts from an empty Date, so all four fields must come from the
        // day number alone.
        Date back;
        back.SetDayNumber(c.dayNumber);
        EXPECT_EQ(back.month, c.month) << c.dayNumber;
        EXPECT_EQ(back.day, c.day) << c.dayNumber;
        EXPECT_EQ(back.year, c.year) << c.dayNumber;
        EXPECT_EQ(back.weekday, c.weekday) << c.dayNumber;
    }
}

// Every day from 4800 BC to 4000 AD maps back to its own day number, is
// valid, and follows the day before it in the calendar.
TEST(DateTimeCalendar, DayNumbersRoundTripDayByDay)
{
    // The range takes in the missing year 0, the 1582 calendar switch and both leap year rules,
    // about 3.2 million days in all.
    const int32_t first = DayNumberOf(1, 1, -4800);
    const int32_t last = DayNumberOf(1, 1, 4000);
    Date previous;
    // Starting one day early gives the first pass a real predecessor to compare with.
    previous.SetDayNumber(first - 1);
    int failures = 0;
    // Stopping after five failures keeps a systematic error from printing millions of messages.
    for (int32_t n = first; n <= last && failures < 5; ++n) {
        Date date;
        date.SetDayNumber(n);
        // Weekdays run from 1 to 7, so the successor is (w % 7) + 1: 7 wraps to 1, and 3 becomes
        // 4.
        bool sound = date.IsValidDate() && DayNumberOf(date.month, date.day, date.year) == n &&
                     date.weekday == (previous.weekday % 7) + 1;
        // A day follows its predecessor in one of three ways: the next day of the same month, day
        // 1 after the last day of the previous month, or the jump from 4 to 15 October 1582. At a
        // year's end the year grows by one, except that -1 is followed by 1.
        bool follows =
            (date.year == previous.year && date.month == previous.month &&
             date.day == previous.day + 1) ||
            (date.day == 1 && previous.day == DaysInMonth(previous.month, previous.year) &&
             (date.month == previous.month + 1 ||
              (date.month == 1 && previous.month == 12 &&
               date.year == (previous.year == -1 ? 1 : previous.year + 1)))) ||
            (date.year == 1582 && date.month == 10 && date.day == 15 && previous.day == 4);
        if (!sound || !follows) {
            ++failures;
            ADD_FAILURE() << "day number " << n << " gives " << date.year << "-" << date.month
                          << "-" << date.day;
        }
        previous = date;
    }
}

TEST(DateTimeCalendar, ExtremeDayNumbersStayValid)
{
    // The smallest int32_t is written as -2147483647 - 1 because 2147483648 does not fit in an
    // int. Conversion must survive both ends of the range without overflow in its intermediate
    // steps.
    const int32_t numbers[] = {-2147483647 - 1, -1000000000, -1, 0, 2147483647};
    for (int32_t n : numbers) {
        Date date;
        date.SetDayNumber(n);
        EXPECT_TRUE(date.IsValidDate()) << n;
        EXPECT_EQ(date.dayNumber, n);
        EXPECT_EQ(DayNumberOf(date.month, date.day, date.year), n) << n;
    }
}

TEST(DateTimeCalendar, LeapYearsAndValidity)
{
    struct Case {
        int32_t month, day, year;
        bool valid;
    };
    // Up to the 1582 switch every fourth year is a leap year, so 1500 has a 29 February.
    // Afterwards centuries need to be divisible by 400, so 1600 has one and 1700 does not.
    // Negative years are judged by their own number: -4 is a leap year, -1 is not. The last row
    // has a year far beyond what a 32-bit day number can reach, so it must be rejected.
    const Case cases[] = {
        {2, 29, 2000, true},   {2, 29, 1500, true},  {2, 29, 1900, false},
        {2, 29, 2014, false},  {2, 29, 1600, true},  {2, 29, 1700, false},
        {2, 29, 1580, true},   {2, 29, 1582, false}, {2, 29, 2024, true},
        {2, 29, -4, true},     {2, 29, -1, false},   {2, 28, 2014, true},
        {4, 31, 2014, false},  {4, 30, 2014, true},  {12, 31, 2014, true},
        {1, 0, 2014, false},   {13, 1, 2014, false}, {0, 1, 2014, false},
        {1, 1, -2147483647 - 1, false},
    };
    for (const Case& c : cases) {
        Date date;
        EXPECT_EQ(date.SetDateExact(c.month, c.day, c.year), c.valid)
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(date.IsValidDate(), c.valid);
    }
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_TRUE(IsLeapYear(1100));
    EXPECT_EQ(DaysInMonth(2, 2016), 29);
    // A month outside 1 to 12 has no days, so a day check against this result rejects it too.
    EXPECT_EQ(DaysInMonth(13, 2016), 0);
    Date empty;
    EXPECT_TRUE(empty.IsEmptyDate());
    EXPECT_FALSE(empty.IsValidDate());
}

TEST(DateTimeCalendar, TwoDigitYearsMoveToTheNearestCentury)
{
    struct Case {
        int32_t year, current, expected;
    };
    // The result lies between 49 years before and 50 years after the current year. In 2014, 64
    // gives 2064, exactly 50 ahead, while 65 would be 51 ahead and becomes 1965. A year of 100
    // counts like 0, and 101, negative and full years pass through unchanged.
    const Case cases[] = {
        {64, 2014, 2064}, {65, 2014, 1965}, {14, 2026, 2014}, {0, 2026, 2000},
        {99, 2026, 1999}, {76, 2026, 2076}, {77, 2026, 1977}, {50, 2000, 2050},
        {49, 1999, 2049}, {100, 2014, 2000}, {101, 2014, 101}, {-5, 2014, -5},
        {2014, 2026, 2014},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandTwoDigitYear(c.year, c.current), c.expected) << c.year << " in " << c.current;

    ClockTime now;
    ClockLocalTime(now);
    DateTime value;
    EXPECT_TRUE(value.Set(3, 5, 14));
    // Set takes the current year from the clock, so the expected year is computed the same way and
    // not written as 2014.
    EXPECT_EQ(value.year, ExpandTwoDigitYear(14, now.year));
    EXPECT_EQ(value.dayNumber, DayNumberOf(3, 5, value.year));
}

TEST(DateTimeCompare, DatesTimesAndMissingParts)
{
    DateTime invalid = Make(13, 1, 2014);
    DateTime otherInvalid = Make(2, 30, 2014);
    DateTime day = Make(3, 5, 2014);
    DateTime midnight = Make(3, 5, 2014, 0, 0, 0);
    DateTime second = Make(3, 5, 2014, 0, 0, 1);
    DateTime evening = Make(3, 5, 2014, 23, 59, 59);
    DateTime nextDay = Make(3, 6, 2014, 0, 0, 0);

    // An invalid date sorts before a valid one, and two invalid dates are equal whatever their
    // fields hold.
    EXPECT_LT(invalid.Compare(day), 0);
    EXPECT_GT(day.Compare(invalid), 0);
    EXPECT_EQ(invalid.Compare(otherInvalid), 0);
    // A missing time compares as 0:00:00, so a bare date equals its midnight and is less than one
    // second past it.
    EXPECT_EQ(day.Compare(midnight), 0);
    EXPECT_LT(day.Compare(second), 0);
    EXPECT_LT(midnight.Compare(second), 0);
    EXPECT_LT(evening.Compare(nextDay), 0);
    EXPECT_GT(nextDay.Compare(evening), 0);
    // Passing false leaves the time out: 23:59:59 then equals the bare date, but the next day
    // still sorts later.
    EXPECT_EQ(evening.Compare(day, false), 0);
    EXPECT_LT(evening.Compare(nextDay, false), 0);
    EXPECT_LT(day.CompareDate(nextDay), 0);
    EXPECT_TRUE(day == midnight);
    EXPECT_TRUE(second < evening);
}

TEST(DateTimeDifference, SecondsAndMinutes)
{
    struct Case {
        DateTime later, earlier;
        int64_t seconds, minutes;
    };
    // Minutes are cut towards zero: 119 seconds give 1 and -119 give -1, where rounding down would
    // give -2. The February rows differ by a day because 2016 is a leap year and 2015 is not.
    const Case cases[] = {
        {Make(3, 5, 2014, 0, 0, 0), Make(3, 4, 2014, 23, 59, 0), 60, 1},
        {Make(3, 1, 2016, 0, 0, 0), Make(2, 28, 2016, 0, 0, 0), 2 * 86400, 2880},
        {Make(3, 1, 2015, 0, 0, 0), Make(2, 28, 2015, 0, 0, 0), 86400, 1440},
        {Make(1, 1, 2015, 0, 1, 59), Make(1, 1, 2015, 0, 0, 0), 119, 1},
        {Make(1, 1, 2015, 0, 0, 0), Make(1, 1, 2015, 0, 1, 59), -119, -1},
        // A date without a time counts from midnight.
        {Make(1, 2, 2015), Make(1, 1, 2015, 12, 0, 0), 43200, 720},
        {Make(10, 15, 1582), Make(10, 4, 1582), 86400, 1440},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.later.SecondsSince(c.earlier), c.seconds);
        EXPECT_EQ(c.later.MinutesSince(c.earlier), c.minutes);
    }
    // The LL suffix is needed because 2451544 * 86400 is 211813401600, which overflows 32 bits.
    EXPECT_EQ(Make(1, 1, 2000, 0, 0, 1).SecondsSinceDayZero(), 2451544LL * 86400 + 1);
    // An invalid date adds nothing, an invalid time neither.
    EXPECT_EQ(Make(2, 30, 2014, 1, 0, 0).SecondsSinceDayZero(), 3600);
    // Hour 24 makes the whole time invalid, so just the date's seconds remain.
    EXPECT_EQ(Make(1, 1, 2000, 24, 0, 0).SecondsSinceDayZero(), 2451544LL * 86400);

    DateTime now = DateTime::Now();
    EXPECT_TRUE(now.IsValidDate());
    EXPECT_TRUE(now.IsValidTime());
    // The clock moves on between the two readings, so the check allows a range; ten minutes leaves
    // room for a slow or paused run.
    int64_t elapsed = now.SecondsUntilNow();
    EXPECT_GE(elapsed, 0);
    EXPECT_LT(elapsed, 600);
}

// The system's UTC offset as the "b" item writes it.
std::string OffsetText(int32_t minutes)
{
    char text[16];
    // The sign is split off first, since / and % on a negative number would put a minus into both
    // parts. For -210 this gives 210, then 3 and 30, and the text "-0330".
    int32_t magnitude = minutes < 0 ? -minutes : minutes;
    snprintf(text, sizeof text, "%c%02d%02d", minutes < 0 ? '-' : '+', magnitude / 60,
             magnitude % 60);
    return text;
}

TEST(DateTimeFormat, PatternItems)
{
    const DateTime value = Make(3, 5, 2014, 15, 7, 9);
    struct Case {
        const char* pattern;
        const char* text;
    };
    // Items are matched two letters at a time where possible: y is the two-digit year and yy the
    // full one, so "yyyy" is yy twice and prints 20142014. An empty pattern selects the default
    // date and time layout.
    const Case cases[] = {
        {"d-M-yy h:ii:ssap", "5-Mar-2014 3:07:09p"},
        {"MM D, yy", "March 5th, 2014"},
        {"m/d/y h:ii:ssap", "3/5/14 3:07:09p"},
        {"yyyy", "20142014"},
        {"dd.mm.yy HH:ii:ss", "05.03.2014 15:07:09"},
        {"W, WW w ww", "Wed, Wednesday 4 04"},
        {"hh AP", "03 p.m."},
        {"H i s", "15 7 9"},
        {"DD Y YY", "5th 14 2014"},
        // Q is a date item only; lone a / A and unknown letters are copied.
        {"Q", "Q"},
        {"a A aP Ap x", "a A aP Ap x"},
        {"", "3/5/14 3:07:09p"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(value.Format(c.pattern).Text(), c.text) << c.pattern;

    // On the 12-hour clock both hour 0 and hour 12 print as 12, and the a or p item tells them
    // apart.
    EXPECT_STREQ(Make(1, 1, 2014, 0, 30, 0).Format("hh:ii ap").Text(), "12:30 a");
    EXPECT_STREQ(Make(1, 1, 2014, 12, 0, 0).Format("h ap AP").Text(), "12 p p.m.");
    EXPECT_STREQ(Make(1, 1, 2014, 11, 59, 59).Format("h ap AP").Text(), "11 a a.m.");
    EXPECT_STREQ(Make(1, 1, 2005, 23, 0, 0).Format("y h D").Text(), "05 11 1st");
    EXPECT_STREQ(Make(12, 22, 2014, 1, 0, 0).Format("D").Text(), "22nd");
    // The default layout drops the part that is missing: no time here, and no date in the
    // time-only value below.
    EXPECT_STREQ(Make(3, 5, 2014).Format(nullptr).Text(), "3/5/14");
    DateTime timeOnly;
    timeOnly.hour = 9;
    timeOnly.minute = 5;
    timeOnly.second = 0;
    EXPECT_STREQ(timeOnly.Format("").Text(), "9:05:00a");

    // The b item writes the system's offset as ClockUtcOffsetMinutes reports it, so the expected
    // text has to be built at run time.
    std::string offset = OffsetText(ClockUtcOffsetMinutes());
    EXPECT_EQ(std::string(value.Format("[b]").Text()), "[" + offset + "]");
}

TEST(DateTimeFormat, DatePatternsKnowOnlyDateItems)
{
    const DateTime value = Make(11, 5, 2014, 15, 7, 9);
    // Time and offset letters are copied as plain text here, although the value does have a time.
    EXPECT_STREQ(value.FormatDate("d-M-yy h:ii ap b").Text(), "5-Nov-2014 h:ii ap b");
    EXPECT_STREQ(value.FormatDate("Q yy").Text(), "Q4 2014");
    EXPECT_STREQ(Make(1, 31, 2014).FormatDate("Q").Text(), "Q1");
    EXPECT_STREQ(value.FormatDate("").Text(), "11/5/14");
    // Names outside the tables come out empty rather than out of bounds.
    DateTime broken = Make(13, 1, 2014);
    // The weekday is set by hand so that both name lookups, month 13 and weekday 9, are out of
    // range.
    broken.weekday = 9;
    EXPECT_STREQ(broken.FormatDate("[M][MM][W][WW]").Text(), "[][][][]");

    EXPECT_EQ(DateTime::FormatNow("yy").Length(), 4);
}

// One input with the fields expected after Parse, including after a failure. Month 0 stands for no
// date and hour -1 for no time.
struct ParseCase {
    const char* text;
    uint32_t options;
    bool ok;
    int32_t month, day, year, hour, minute, second;
};

TEST(DateTimeParse, DatesAndTimes)
{
    // A failed parse keeps what was read: "31/12/2014" without the day-first option leaves month
    // 31 and day 12, and a bad time leaves the date in place with its time parts at -1. A month
    // with a year but no day means the 1st, missing seconds become 0, and a lone "2014" is not a
    // date. With am and pm, 12:30 am is hour 0 and 12:30 pm stays 12.
    const ParseCase cases[] = {
        {"Mar 5th, 2014 3:07 pm", 0, true, 3, 5, 2014, 15, 7, 0},
        {"2014-03-05", 0, true, 3, 5, 2014, -1, -1, -1},
        {"3/5/14", 0, true, 3, 5, 2014, -1, -1, -1},
        {"31/12/2014", 0, false, 31, 12, 2014, -1, -1, -1},
        {"31/12/2014", kParseDayFirst, true, 12, 31, 2014, -1, -1, -1},
        {"5-Mar-2014", 0, true, 3, 5, 2014, -1, -1, -1},
        {"  5 March 2014 ", 0, true, 3, 5, 2014, -1, -1, -1},
        {"Wednesday, 5 March 2014", 0, true, 3, 5, 2014, -1, -1, -1},
        {"wed 5.3.2014", kParseDayFirst, true, 3, 5, 2014, -1, -1, -1},
        {"MARCH 5, 2014", 0, true, 3, 5, 2014, -1, -1, -1},
        {"Mar 5,2014", 0, true, 3, 5, 2014, -1, -1, -1},
        {"March 2014", 0, true, 3, 1, 2014, -1, -1, -1},
        {"Mar 2014 10:30", 0, true, 3, 1, 2014, 10, 30, 0},
        {"3/2014", 0, true, 3, 1, 2014, -1, -1, -1},
        {"2014-03-05 15:07:09", 0, true, 3, 5, 2014, 15, 7, 9},
        {"2014-03-05, 3:07:09 a.m.", 0, true, 3, 5, 2014, 3, 7, 9},
        {"3/5/2014:12:00:01 AM", 0, true, 3, 5, 2014, 0, 0, 1},
        {"12:30 am", 0, true, 0, 0, 0, 0, 30, 0},
        {"12:30 pm", 0, true, 0, 0, 0, 12, 30, 0},
        {"11:15:02P", 0, true, 0, 0, 0, 23, 15, 2},
        {"2014-03-05 25:00", 0, false, 3, 5, 2014, -1, -1, -1},
        {"2014-03-05 10:60", 0, false, 3, 5, 2014, -1, -1, -1},
        {"2014-03-05 junk", 0, false, 3, 5, 2014, -1, -1, -1},
        {"hello", 0, false, 0, 0, 0, -1, -1, -1},
        {"Smarch 5 2014", 0, false, 0, 0, 0, -1, -1, -1},
        {"", 0, false, 0, 0, 0, -1, -1, -1},
        {"2014", 0, false, 0, 0, 0, -1, -1, -1},
    };
    for (const ParseCase& c : cases) {
        // The value starts with a full date and time, so any field that Parse forgets to reset
        // shows up as a leftover from 1999.
        DateTime value = Make(1, 1, 1999, 1, 2, 3);
        EXPECT_EQ(value.Parse(c.text, c.options), c.ok) << c.text;
        EXPECT_EQ(value.month, c.month) << c.text;
        EXPECT_EQ(value.day, c.day) << c.text;
        EXPECT_EQ(value.year, c.year) << c.text;
        EXPECT_EQ(value.hour, c.hour) << c.text;
        EXPECT_EQ(value.minute, c.minute) << c.text;
        EXPECT_EQ(value.second, c.second) << c.text;
        if (c.month == 0)
            EXPECT_TRUE(value.IsEmptyDate()) << c.text;
        else
            EXPECT_EQ(value.dayNumber, DayNumberOf(c.month, c.day, c.year)) << c.text;
    }
}

TEST(DateTimeParse, DateAloneReportsWhereItEnds)
{
    Date date;
    const char* text = "Mar 2014 10:30";
    const char* end = nullptr;
    EXPECT_TRUE(date.ParseDate(text, 0, &end));
    // After a month and year the end lies past the space, while after a full date, as below, the
    // space is still part of the rest.
    EXPECT_STREQ(end, "10:30");
    EXPECT_EQ(date.day, 1);

    text = "5-Mar-2014 rest";
    EXPECT_TRUE(date.ParseDate(text, 0, &end));
    EXPECT_STREQ(end, " rest");

    EXPECT_FALSE(date.ParseDate("nothing", 0, &end));
    // The failed call must also clear the date that the previous call stored.
    EXPECT_TRUE(date.IsEmptyDate());
    EXPECT_FALSE(date.ParseDate(nullptr));
}

// Writes a UTC offset so that parsing moves the time by `shift` minutes
// from wherever this system is.
std::string OffsetForShift(int32_t shift)
{
    // Local time is the written time minus the written offset plus the system's, so subtracting
    // the shift here adds it to the result. On a system at +0100 a shift of 90 gives 60 - 90 =
    // -30, written "-0030"; 10:00 is then 10:30 UTC and 11:30 local.
    return OffsetText(ClockUtcOffsetMinutes() - shift);
}

TEST(DateTimeParse, UtcOffsetsMoveToLocalTime)
{
    struct Case {
        const char* time;
        int32_t shift;  // minutes
        int32_t month, day, year, hour, minute;
    };
    // The shifts carry the time over a day, leap day, year and calendar boundary. For example,
    // 22:30 on 2/28/2016 plus 120 minutes is 0:30 on 2/29, and 1:00 on 10/15/1582 minus 120
    // minutes is 23:00 on 10/4.
    const Case cases[] = {
        {"3/5/2014 10:00:00", 0, 3, 5, 2014, 10, 0},
        {"3/5/2014 10:00:00", 90, 3, 5, 2014, 11, 30},
        {"3/5/2014 10:00", -11 * 60, 3, 4, 2014, 23, 0},
        {"2/28/2016 22:30", 120, 2, 29, 2016, 0, 30},
        {"12/31/2014 23:59", 1, 1, 1, 2015, 0, 0},
        {"10/15/1582 01:00", -120, 10, 4, 1582, 23, 0},
    };
    for (const Case& c : cases) {
        std::string text = std::string(c.time) + " " + OffsetForShift(c.shift);
        DateTime value;
        EXPECT_TRUE(value.Parse(text.c_str())) << text;
        EXPECT_EQ(value.month, c.month) << text;
        EXPECT_EQ(value.day, c.day) << text;
        EXPECT_EQ(value.year, c.year) << text;
        EXPECT_EQ(value.hour, c.hour) << text;
        EXPECT_EQ(value.minute, c.minute) << text;
    }

    // A time alone wraps around midnight without inventing a date.
    std::string text = "23:30 " + OffsetForShift(60);
    DateTime value;
    EXPECT_TRUE(value.Parse(text.c_str())) << text;
    // 23:30 plus 60 minutes is 0:30, and the day carried over is dropped because there is no date
    // to move.
    EXPECT_TRUE(value.IsEmptyDate());
    EXPECT_EQ(value.hour, 0);
    EXPECT_EQ(value.minute, 30);
}

}  // namespace
