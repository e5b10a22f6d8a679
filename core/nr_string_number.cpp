// String: number conversions, printf-style formatting and the byte/UTF-16
// encodings.
#include <stdarg.h>
#include <string.h>

#include "core/nr_memory.h"
#include "core/nr_string.h"

// Fixed texts of this module.
static const char kFixedFormat[] = "%.*f";
static const int kDefaultFractionDigits = 6;
static const char kHexDigits[] = "0123456789ABCDEF";
static const char* const kFalseWords[] = {"n", "no", "f", "false"};
static const char kOrdinalTh[] = "th";
static const char kOrdinalSt[] = "st";
static const char kOrdinalNd[] = "nd";
static const char kOrdinalRd[] = "rd";

namespace {

// Written as a difference because 2147483648 does not fit an int. It also tells
// IncrementTrailingNumber to append nothing.
const int32_t kNoDigitsInt = -2147483647 - 1;
const double kNoDigitsDouble = -1.7e308;
const int kLocalFormatCapacity = 1024;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsWhiteSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Fills the buffer from its end backwards, so no reversal is needed. The do-while still writes one
// digit for 0, and 24 bytes hold the 20 digits of the largest 64-bit value plus a sign.
String DecimalText(uint64_t magnitude, bool negative) {
    char buffer[24];
    int i = sizeof buffer;
    do {
        buffer[--i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) buffer[--i] = '-';
    return String(buffer + i, static_cast<int32_t>(sizeof buffer) - i);
}

// Negates in unsigned arithmetic, so the lowest int64_t gives 9223372036854775808 instead of
// overflowing.
uint64_t Magnitude(int64_t value) {
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The integer part shared by the integer and floating-point parsers: sign
// and digits (commas between digits skipped with kParseSkipCommas),
// accumulated with wrap-around. `i` is left after the digits.
struct ParsedDigits {
    bool negative = false;
    // Tells a parsed "0" from no digits at all, since value is 0 in both cases.
    int digits = 0;
    uint64_t value = 0;
    double real = 0.0;
};

void ParseSignAndDigits(const char* data, int32_t length, int32_t& i, uint32_t options,
                        bool spacesAfterSign, ParsedDigits& out) {
    if (options & kParseSkipLeadingSpace) {
        while (i < length && IsWhiteSpace(data[i])) ++i;
    }
    if (!(options & kParseNoSign) && i < length && (data[i] == '+' || data[i] == '-')) {
        out.negative = data[i] == '-';
        ++i;
        // Only ParseDouble asks for this: it reads "- 5" as -5, while the integer parsers stop at
        // the space and find no digits.
        if (spacesAfterSign) {
            while (i < length && data[i] == ' ') ++i;
        }
    }
    while (i < length) {
        char c = data[i];
        if (IsDigit(c)) {
            // Integer and floating-point totals are built side by side and the caller picks one.
            // The integer wraps modulo 2^64; the double keeps the size of longer numbers but
            // rounds.
            out.value = out.value * 10 + static_cast<uint64_t>(c - '0');
            out.real = out.real * 10.0 + (c - '0');
            ++out.digits;
            ++i;
        } else if ((options & kParseSkipCommas) && c == ',' && out.digits > 0 && i + 1 < length &&
                   IsDigit(data[i + 1])) {
            // A comma is passed over only between two digits: "1,234" gives 1234, but "1,,2" stops
            // after the 1 and "5," leaves the comma for ParseTail.
            ++i;
        } else {
            break;
        }
    }
}

// Runs only after a number was found. With both options "12 , 7" leaves i at the 7; without
// kParseSkipTrailingSpace the space hides the comma, which then stays unread.
void ParseTail(const char* data, int32_t length, int32_t& i, uint32_t options) {
    if (options & kParseSkipTrailingSpace) {
        while (i < length && IsWhiteSpace(data[i])) ++i;
    }
    if ((options & kParseConsumeComma) && i < length && data[i] == ',') {
        ++i;
        if (options & kParseSkipTrailingSpace) {
            while (i < length && IsWhiteSpace(data[i])) ++i;
        }
    }
}

}  // namespace

// --- From numbers ---

String String::FromInt(int32_t value) { return DecimalText(Magnitude(value), value < 0); }
String String::FromInt64(int64_t value) { return DecimalText(Magnitude(value), value < 0); }
String String::FromUInt64(uint64_t value) { return DecimalText(value, false); }

// Writes all 16 nibbles, then skips leading zeros but keeps the last digit, so 0 gives "0". The
// width only pads: 0x1AB gives "0001AB" for width 6 and still "1AB" for width 2.
String String::FromHex(uint64_t value, int32_t width) {
    char digits[16];
    for (int i = 15; i >= 0; --i) {
        digits[i] = kHexDigits[value & 0xF];
        value >>= 4;
    }
    int first = 0;
    while (first < 15 && digits[first] == '0') ++first;
    String text(digits + first, 16 - first);
    if (width > text.Length()) text.InsertRepeated(0, width - text.Length(), '0');
    return text;
}

String String::FromDouble(double value, int32_t precision) {
    if (value == 0.0) value = 0.0;  // no "-0"
    String text;
    if (precision >= 0) {
        text.Format(kFixedFormat, static_cast<int>(precision), value);
        return text;
    }
    text.Format(kFixedFormat, kDefaultFractionDigits, value);
    // Zeros go before the point: "2.500000" becomes "2.5", and "3.000000" becomes "3." and then
    // "3". The point also stops the trimming from reaching the zeros of a whole number such as
    // 100; a text without one, such as an infinity, is left alone.
    if (text.FindChar('.') >= 0) {
        text.TrimRightChar('0');
        text.TrimRightChar('.');
    }
    return text;
}

String String::FromOrdinal(int32_t value) {
    String text = FromInt(value);
    // The suffix follows the magnitude, so -1 gives "-1st". 112 ends in 12 and keeps "th", while
    // 122 gets "nd".
    uint64_t magnitude = Magnitude(value);
    uint64_t lastTwo = magnitude % 100;
    const char* suffix = kOrdinalTh;
    // 11th, 12th and 13th in every hundred, as in 111th.
    if (lastTwo < 11 || lastTwo > 13) {
        switch (magnitude % 10) {
            case 1: suffix = kOrdinalSt; break;
            case 2: suffix = kOrdinalNd; break;
            case 3: suffix = kOrdinalRd; break;
            default: break;
        }
    }
    text.Append(suffix);
    return text;
}

// --- To numbers ---

int64_t String::ParseInt64(int32_t& position, uint32_t options) const {
    int32_t i = position < 0 ? 0 : position;
    ParsedDigits parsed;
    ParseSignAndDigits(data_, used_, i, options, false, parsed);
    // The position stays untouched here, even if spaces or a sign were passed, so a caller can
    // tell this result from a real -2147483648.
    if (parsed.digits == 0) return (options & kParseMarkNoDigits) ? kNoDigitsInt : 0;
    ParseTail(data_, used_, i, options);
    position = i;
    uint64_t v = parsed.negative ? 0 - parsed.value : parsed.value;
    return static_cast<int64_t>(v);
}

// The no-digits marker fits 32 bits and passes through unchanged; "4294967297" wraps to 1.
int32_t String::ParseInt32(int32_t& position, uint32_t options) const {
    // Arithmetic modulo 2^64 reduced to 32 bits equals 32-bit wrap-around.
    return static_cast<int32_t>(static_cast<uint32_t>(ParseInt64(position, options)));
}

double String::ParseDouble(int32_t& position, uint32_t options) const {
    int32_t i = position < 0 ? 0 : position;
    ParsedDigits parsed;
    ParseSignAndDigits(data_, used_, i, options, true, parsed);
    double value = parsed.real;
    int digits = parsed.digits;
    // The point counts only with a digit after it, so "5." ends before the point, while ".5" is
    // valid without an integer part. Exponents are not read: "1e5" gives 1.
    if (i + 1 < used_ && data_[i] == '.' && IsDigit(data_[i + 1])) {
        ++i;
        // Up to 18 fraction digits are gathered exactly and divided once,
        // which rounds better than adding digit / 10^k one by one.
        uint64_t fraction = 0;
        double scale = 1.0;
        int kept = 0;
        while (i < used_ && IsDigit(data_[i])) {
            // 18 digits always fit the 64-bit total. Later digits are passed over without changing
            // the value. For "3.25" fraction is 25 and scale 100.
            if (kept < 18) {
                fraction = fraction * 10 + static_cast<uint64_t>(data_[i] - '0');
                scale *= 10.0;
                ++kept;
            }
            ++digits;
            ++i;
        }
        value += static_cast<double>(fraction) / scale;
    }
    if (digits == 0) return (options & kParseMarkNoDigits) ? kNoDigitsDouble : 0.0;
    ParseTail(data_, used_, i, options);
    position = i;
    // The sign is applied last so that it also covers the fraction: "-0.5" has an integer part of
    // 0, which could not carry it.
    return parsed.negative ? -value : value;
}

int32_t String::ToInt32() const {
    // Parsing starts at the first candidate and no other is tried: "abc-12" gives -12, but "a-b5"
    // gives 0 because no digit follows the sign.
    int32_t i = FindNumber();
    return i < 0 ? 0 : ParseInt32(i, kParseSkipCommas);
}

int64_t String::ToInt64() const {
    int32_t i = FindNumber();
    return i < 0 ? 0 : ParseInt64(i, kParseSkipCommas);
}

double String::ToDouble() const {
    int32_t i = FindNumber();
    return i < 0 ? 0.0 : ParseDouble(i, kParseSkipCommas);
}

bool String::ToBool() const {
    int32_t from = 0, to = used_;
    while (from < to && IsWhiteSpace(data_[from])) ++from;
    while (to > from && IsWhiteSpace(data_[to - 1])) --to;
    if (from == to) return false;
    String word(data_ + from, to - from);
    if (word.Equals("0")) return false;
    for (const char* f : kFalseWords) {
        // CompareNoCase stops after the shorter text and its terminator, so a word with an
        // embedded zero byte could match "no"; the length check rules that out.
        if (word.CompareNoCase(f) == 0 && word.Length() == static_cast<int32_t>(strlen(f))) {
            return false;
        }
    }
    return true;
}

// Works in 32-bit wrap-around: "file009" plus 1 becomes "file010", and "a-3" plus 5 becomes "a2".
int32_t String::IncrementTrailingNumber(int32_t amount, int32_t appendWhenNone, bool noMinus) {
    if (used_ == 0 || !IsDigit(data_[used_ - 1])) {
        if (appendWhenNone != kNoDigitsInt) Append(FromInt(appendWhenNone));
        return appendWhenNone;
    }
    int32_t begin = used_;
    while (begin > 0 && IsDigit(data_[begin - 1])) --begin;
    int32_t digitCount = used_ - begin;
    bool negative = !noMinus && begin > 0 && data_[begin - 1] == '-';
    uint32_t magnitude = 0;
    for (int32_t i = begin; i < used_; ++i) magnitude = magnitude * 10 + static_cast<uint32_t>(data_[i] - '0');
    uint32_t number = negative ? 0 - magnitude : magnitude;
    int32_t result = static_cast<int32_t>(number + static_cast<uint32_t>(amount));
    String digits = DecimalText(Magnitude(result), false);
    // Zeros are added before the sign, so the minus does not count towards the width: "05" minus 7
    // becomes "-02".
    if (digits.Length() < digitCount) digits.InsertRepeated(0, digitCount - digits.Length(), '0');
    if (result < 0) digits.InsertChar(0, '-');
    // The old minus is part of the replaced range, since digits already carries the new sign if
    // there is one.
    int32_t from = negative ? begin - 1 : begin;
    ReplaceRange(from, used_ - from, digits.Data(), digits.Length());
    return result;
}

// --- Formatting ---

// The piece is formatted aside first (arguments may point into this
// String); pieces longer than the local buffer get a heap buffer.
static int32_t FormatPiece(String& target, bool append, const char* fmt, va_list args) {
    char local[kLocalFormatCapacity];
    va_list again;
    // The first formatting pass uses up args, so a second pass needs its own copy.
    va_copy(again, args);
    int n = FormatText(local, kLocalFormatCapacity, fmt, args);
    if (n < 0) {
        va_end(again);
        return -1;
    }
    // The terminator needs a byte too: 1023 characters still fit the local buffer, while 1024 go
    // to a heap block of 1025.
    if (n < kLocalFormatCapacity) {
        if (append) target.Append(local, n); else target.Assign(local, n);
    } else {
        char* heap = static_cast<char*>(MemAlloc(static_cast<size_t>(n) + 1));
        FormatText(heap, n + 1, fmt, again);
        if (append) target.Append(heap, n); else target.Assign(heap, n);
        MemFree(heap);
    }
    va_end(again);
    return n;
}

int32_t String::FormatV(const char* fmt, va_list args) {
    return FormatPiece(*this, false, fmt != nullptr ? fmt : "", args);
}

int32_t String::AppendFormatV(const char* fmt, va_list args) {
    return FormatPiece(*this, true, fmt != nullptr ? fmt : "", args);
}

int32_t String::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int32_t n = FormatV(fmt, args);
    va_end(args);
    return n;
}

int32_t String::AppendFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int32_t n = AppendFormatV(fmt, args);
    va_end(args);
    return n;
}

// --- Encodings ---

void String::Widen() {
    if (used_ == 0) return;
    // Keeps the doubled length plus the two terminating bytes within int32_t. The endless loop
    // means execution never reaches the copy below with a length that overflowed.
    if (used_ > (kToEnd - 2) / 2) {
        for (;;) HandleOutOfMemory(static_cast<size_t>(used_) * 2);
    }
    String wide;
    char* out = wide.SetLength(used_ * 2);
    for (int32_t i = 0; i < used_; ++i) {
        out[2 * i] = data_[i];
        out[2 * i + 1] = 0;
    }
    TakeOver(wide);
}

void String::Narrow() {
    int32_t n = used_ / 2;
    // Packing in place works in ascending order because the read index 2 * i is never behind the
    // write index i. The length is cut only afterwards, when the kept bytes are already in front.
    for (int32_t i = 0; i < n; ++i) data_[i] = data_[2 * i];
    SetLength(n);
}

int String::DetectByteOrder() const {
    if (used_ < 2) return kByteOrder8Bit;
    // Plain char may be signed, and then 0xFF would compare as -1 and never match.
    unsigned char a = static_cast<unsigned char>(data_[0]);
    unsigned char b = static_cast<unsigned char>(data_[1]);
    if (a == 0xFF && b == 0xFE) return kByteOrderUtf16LE;
    if (a == 0xFE && b == 0xFF) return kByteOrderUtf16BE;
    return kByteOrder8Bit;
}
