// Human-readable renderings: byte counts ("1.50 MB"), durations ("2 hours,
// 5 minutes") from seconds or milliseconds, and real numbers in the
// library's default number format. All output is English and 8-bit.
// Dates and times are in core/nr_datetime.h.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// "%d bytes" below 1024 (negative counts included), then KB, MB, GB and TB
// with two decimals ("1.50 KB"), rounded as the C runtime's "%.2f" does.
String FormatByteCount(int64_t bytes);

// A real number without a stated precision: "%.6f" with trailing zeros and
// a bare decimal point removed (2.5 -> "2.5", 100.0 -> "100", -0.0 -> "0").
String FormatRealNumber(double value);

// A duration from whole seconds: "99 seconds", "1 minute, 40 seconds",
// "24 hours, 0 minutes", "1 day, 0 hours" (days from 1441 minutes on).
String FormatDurationSeconds(int64_t seconds);

// A duration from milliseconds: "999 milliseconds", "1.5 seconds" (below
// 100 seconds), then as from seconds, except that exactly 1440 minutes
// already reads "1 day, 0 hours".
String FormatDurationMilliseconds(int64_t milliseconds);

// Fills a text pattern that comes from data (an install script's language
// text) without handing it to printf: every conversion ("%s", "%d", "%u",
// "%c", "%I64d", "%lld", with any flags and width) takes the next of the
// `count` ready-made texts in `args`, "%%" gives "%", and a conversion with
// no argument left stays as written.
String FillTextPattern(const String& pattern, const String* args, int count);
