// The clock on Windows: GetLocalTime, GetSystemTime, GetTimeZoneInformation.
#include "core/nr_clock.h"

#include <windows.h>

static void FromSystemTime(const SYSTEMTIME& st, ClockTime& out)
{
    out.year = st.wYear;
    out.month = st.wMonth;
    out.day = st.wDay;
    out.hour = st.wHour;
    out.minute = st.wMinute;
    out.second = st.wSecond;
    out.millisecond = st.wMilliseconds;
}

void ClockLocalTime(ClockTime& out)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    FromSystemTime(st, out);
}

void ClockUtcTime(ClockTime& out)
{
    SYSTEMTIME st;
    GetSystemTime(&st);
    FromSystemTime(st, out);
}

int32_t ClockUtcOffsetMinutes()
{
    // The bias is what must be added to local time to get UTC, so the
    // offset is its negation; the daylight bias counts only while daylight
    // time is in effect, otherwise the standard bias does.
    TIME_ZONE_INFORMATION tz;
    DWORD which = GetTimeZoneInformation(&tz);
    if (which == TIME_ZONE_ID_INVALID)
        return 0;
    LONG bias = tz.Bias;
    if (which == TIME_ZONE_ID_DAYLIGHT)
        bias += tz.DaylightBias;
    else
        bias += tz.StandardBias;
    return -bias;
}
