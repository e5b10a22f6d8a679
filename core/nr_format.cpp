// Byte-count, duration and real-number texts.
#include "core/nr_format.h"

// The texts of this module.
static const char kBytesText[] = "%lld bytes";
static const char kKilobytesText[] = "%.2f KB";
static const char kMegabytesText[] = "%.2f MB";
static const char kGigabytesText[] = "%.2f GB";
static const char kTerabytesText[] = "%.2f TB";
static const char kSecondsText[] = "%lld seconds";
static const char kSecondsFractionText[] = "%.1f seconds";
// Each "%s" takes the PluralSuffix of the count just before it. The arguments are variadic, so
// their order and the long long casts must match these texts.
static const char kMillisecondsText[] = "%lld millisecond%s";
static const char kMinutesText[] = "%lld minute%s, %lld seconds";
static const char kHoursText[] = "%lld hour%s, %lld minutes";
static const char kDaysText[] = "%lld day%s, %lld hours";
static const char kPluralS[] = "s";
static const char kSingular[] = "";

// The 64-bit type carries through the products below; a terabyte, 2 to the 40th, would not fit in
// 32 bits.
static const int64_t kKilobyte = 1024;
static const int64_t kMegabyte = kKilobyte * 1024;
static const int64_t kGigabyte = kMegabyte * 1024;
static const int64_t kTerabyte = kGigabyte * 1024;

// Zero and negative counts take the plural, as in "0 milliseconds".
static const char* PluralSuffix(int64_t count)
{
    return count == 1 ? kSingular : kPluralS;
}

String FormatByteCount(int64_t bytes)
{
    String text;
    // The unit is chosen from the exact count, before rounding: 1048575 bytes is still below a
    // megabyte and reads "1024.00 KB".
    if (bytes < kKilobyte)
        text.Format(kBytesText, static_cast<long long>(bytes));
    else if (bytes < kMegabyte)
        text.Format(kKilobytesText, static_cast<double>(bytes) / kKilobyte);
    else if (bytes < kGigabyte)
        text.Format(kMegabytesText, static_cast<double>(bytes) / kMegabyte);
    else if (bytes < kTerabyte)
        text.Format(kGigabytesText, static_cast<double>(bytes) / kGigabyte);
    else
        text.Format(kTerabytesText, static_cast<double>(bytes) / kTerabyte);
    return text;
}

String FormatRealNumber(double value)
{
    return String::FromDouble(value, -1);
}

// Minutes-and-seconds form, for 100 to 3599 seconds.
static String MinutesForm(int64_t seconds)
{
    String text;
    int64_t minutes = seconds / 60;
    text.Format(kMinutesText, static_cast<long long>(minutes), PluralSuffix(minutes),
                static_cast<long long>(seconds % 60));
    return text;
}

// Takes minutes, not seconds, and drops those beyond the last full hour: 1559 minutes are 25
// hours, so "1 day, 1 hours". Only the leading count gets a matching suffix; the second unit's
// word is fixed in the text.
static String DaysForm(int64_t minutes)
{
    String text;
    int64_t hours = minutes / 60;
    int64_t days = hours / 24;
    text.Format(kDaysText, static_cast<long long>(days), PluralSuffix(days),
                static_cast<long long>(hours % 24));
    return text;
}

// Has no upper limit of its own: 1440 minutes give "24 hours, 0 minutes". The callers decide where
// days begin.
static String HoursForm(int64_t minutes)
{
    String text;
    int64_t hours = minutes / 60;
    text.Format(kHoursText, static_cast<long long>(hours), PluralSuffix(hours),
                static_cast<long long>(minutes % 60));
    return text;
}

String FormatDurationSeconds(int64_t seconds)
{
    // Negative durations also end here and are printed as plain seconds.
    if (seconds < 100) {
        String text;
        text.Format(kSecondsText, static_cast<long long>(seconds));
        return text;
    }
    if (seconds < 3600)
        return MinutesForm(seconds);
    int64_t minutes = seconds / 60;
    // The test sees whole minutes only, so 86459 seconds still count as 1440 and stay in hours;
    // 86460 make 1441 and switch to days.
    return minutes > 1440 ? DaysForm(minutes) : HoursForm(minutes);
}

String FormatDurationMilliseconds(int64_t milliseconds)
{
    String text;
    if (milliseconds < 1000) {
        text.Format(kMillisecondsText, static_cast<long long>(milliseconds),
                    PluralSuffix(milliseconds));
        return text;
    }
    // Rounding to one decimal comes after the choice of form: 99999 reads "100.0 seconds", while
    // 100000 becomes "1 minute, 40 seconds".
    if (milliseconds < 100000) {
        text.Format(kSecondsFractionText, static_cast<double>(milliseconds) / 1000);
        return text;
    }
    // At least 100 here, as MinutesForm expects; the remaining milliseconds are cut off, not
    // rounded.
    int64_t seconds = milliseconds / 1000;
    if (seconds < 3600)
        return MinutesForm(seconds);
    // Unlike the seconds rendering, a whole day of minutes already counts
    // as a day here.
    int64_t minutes = seconds / 60;
    return minutes >= 1440 ? DaysForm(minutes) : HoursForm(minutes);
}

namespace {

bool IsConversionLetter(char c) {
    return c == 's' || c == 'd' || c == 'i' || c == 'u' || c == 'c' || c == 'x' || c == 'X' || c == 'f' ||
           c == 'g';
}

// Length of the conversion at p (after its "%"), 0 when there is none.
int32_t ConversionLength(const char* p, int32_t left) {
    // Walks over flags, then width and precision, then size prefixes, and accepts only if a known
    // letter follows. "-5d" gives 3, "I64d" gives 4, and "5" at the end of the text gives 0.
    int32_t i = 0;
    while (i < left && (p[i] == '-' || p[i] == '+' || p[i] == ' ' || p[i] == '#' || p[i] == '0')) ++i;
    while (i < left && ((p[i] >= '0' && p[i] <= '9') || p[i] == '.')) ++i;
    // Needs three characters inside the text, so the look-ahead never reads past `left`.
    if (i + 2 < left && p[i] == 'I' && p[i + 1] == '6' && p[i + 2] == '4') i += 3;
    while (i < left && (p[i] == 'l' || p[i] == 'h')) ++i;
    return i < left && IsConversionLetter(p[i]) ? i + 1 : 0;
}

}  // namespace

// Copies the pattern in one pass and inserts arguments as they are. Inserted text is not scanned
// again, so a "%" inside an argument stays literal.
String FillTextPattern(const String& pattern, const String* args, int count) {
    String out;
    const char* p = pattern.Data();
    int32_t n = pattern.Length();
    int next = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A "%" as the very last character has nothing to introduce and is copied like ordinary
        // text.
        if (p[i] != '%' || i + 1 >= n) {
            out.AppendChar(p[i]);
            continue;
        }
        if (p[i + 1] == '%') {
            out.AppendChar('%');
            ++i;
            continue;
        }
        int32_t length = ConversionLength(p + i + 1, n - i - 1);
        // Only the "%" is written here; the characters after it are then copied by the following
        // rounds. In "50% off" the space passes as a flag, but "o" is no conversion letter, so the
        // text stays whole.
        if (length == 0 || next >= count) {
            out.AppendChar(p[i]);
            continue;
        }
        out.Append(args[next++]);
        // Moves to the conversion's last character, and the loop's own step goes past it: for
        // "%5d" the length is 2, from "%" to "d".
        i += length;
    }
    return out;
}
