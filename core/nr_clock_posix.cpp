// The clock natively: clock_gettime with localtime_r / gmtime_r.
#include "core/nr_clock.h"

#include <time.h>

static void ReadClock(ClockTime& out, bool local)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    time_t seconds = now.tv_sec;
    struct tm parts;
    bool ok = local ? localtime_r(&seconds, &parts) != nullptr
                    : gmtime_r(&seconds, &parts) != nullptr;
    if (!ok) {
        out = ClockTime{1970, 1, 1, 0, 0, 0, 0};
        return;
    }
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    // A leap second reads as the last ordinary second of its minute.
    out.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;
    out.millisecond = static_cast<int32_t>(now.tv_nsec / 1000000);
}

void ClockLocalTime(ClockTime& out)
{
    ReadClock(out, true);
}

void ClockUtcTime(ClockTime& out)
{
    ReadClock(out, false);
}

int32_t ClockUtcOffsetMinutes()
{
    time_t seconds = time(nullptr);
    struct tm parts;
    if (localtime_r(&seconds, &parts) == nullptr)
        return 0;
    return static_cast<int32_t>(parts.tm_gmtoff / 60);
}
