// The system clock seen by the core library: the current local and UTC time
// and the current offset of local time from UTC. The rest of the library
// reads "now" only through these three functions, so the platform part
// stays this small (Win32 in nr_clock_win32.cpp, libc in nr_clock_posix.cpp).
#pragma once

#include <stdint.h>

// One reading of the clock, broken down (month 1-12, day 1-31, hour 0-23).
struct ClockTime {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t millisecond;
};

// The current local time.
void ClockLocalTime(ClockTime& out);

// The current UTC time.
void ClockUtcTime(ClockTime& out);

// Minutes that local time is ahead of UTC right now (negative west of
// Greenwich), daylight saving included when it is in effect; 0 when the
// system cannot tell.
int32_t ClockUtcOffsetMinutes();
