// Path arithmetic on backslash-separated Windows paths: joining, folder and
// name parts, extensions, the absolute test, resolving relative paths against
// a base, the validity test with its forbidden-character sets, the drive
// letter, and the short (8.3) form. Everything but ShortPath is pure text
// work and behaves the same in every build.
#pragma once

#include "core/nr_string.h"

// Validity modes of IsValidPath (bit 4 may be added to any of them).
const int kPathValidStrict = 0;        // neither "*" nor "?" allowed
const int kPathValidAllowStar = 1;     // "*" allowed
const int kPathValidWildcards = 2;     // "*" and "?" allowed
const int kPathValidTrim = 4;          // trim white space first

// True when the text is absent, empty or white space only.
bool IsBlankName(const char* name);
inline bool IsBlankName(const String& name) { return name.IsBlank(); }

// folder + "\" + name; the backslash is left out when the name begins with
// one or the folder ends with a backslash or a colon. A blank part yields
// the other one alone.
String JoinPath(const String& folder, const String& name);
// JoinPath(a, JoinPath(b, c)).
String JoinPath(const String& a, const String& b, const String& c);

// Everything before the last backslash (looked for only in front of the
// first ";"), a backslash right after a drive colon kept: "C:\x" gives
// "C:\", "C:\dir\x" gives "C:\dir", "C:x" and "C:" give "C:". Empty when
// there is neither a backslash nor a drive colon.
String PathFolderPart(const String& path);
// Everything after the last backslash, or after the drive colon.
String PathNamePart(const String& path);

// The text after the last dot of the name part, without the dot; empty when
// there is none.
String PathExtension(const String& path);
// Adds the extension (a missing leading dot supplied) when there is none.
String AddPathExtension(const String& path, const String& extension);
// Replaces the extension (or adds it when there is none); an empty extension
// removes it.
String ReplacePathExtension(const String& path, const String& extension);
// The path without its extension and dot.
String RemovePathExtension(const String& path);
// Splits into the path without extension and the extension (without dot).
void SplitPathExtension(const String& path, String& withoutExtension, String& extension);
// Case-insensitive test of the extension; a leading dot of `extension` is
// ignored.
bool HasPathExtension(const String& path, const char* extension);

// True for "\\..." (UNC) and for a letter, a colon and a backslash.
bool IsAbsolutePath(const String& path);

// Turns a relative path into an absolute one against `base`; true when the
// path was changed. Leading "..\" parts climb out of the base's folders; a
// path starting with a backslash takes the base's drive; "D:name" takes the
// base's folders after its colon; any other path is joined to the base.
bool ResolvePath(String& path, const String& base);

// The validity test: no forbidden characters, a letter before a drive
// colon, and a double backslash only at the very start.
bool IsValidPath(const String& path, int mode = kPathValidStrict);

// The first character when the path begins with a letter and a colon, else
// `fallback`.
char PathDriveLetter(const String& path, char fallback = 0);

// The short (8.3) form of an existing path; the path itself when the system
// can't give one.
String ShortPath(const String& path);
