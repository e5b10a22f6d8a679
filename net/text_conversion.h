// The conversion of a UTF-8 response text to the system's ANSI code page:
// UTF-8 is decoded portably (a malformed sequence becomes U+FFFD), the
// UTF-16 result is narrowed by the platform, "?" standing for every
// character the code page lacks.
#pragma once

#include "core/nr_string.h"

// UTF-8 bytes to UTF-16 content (String holding UTF-16 units).
String DecodeUtf8(const String& utf8);

// UTF-16 content to the ANSI code page (on platforms without one: code
// points below 256 as themselves, others "?").
String WideToAnsi(const String& wide);

inline String Utf8ToAnsi(const String& utf8) { return WideToAnsi(DecodeUtf8(utf8)); }
