// Version comparison of dotted version texts ("1.2.0", "2.10b", ".5"): the
// numbers of a text are compared in turn, a longer list of numbers wins
// when one list ends first (1.2 is less than 1.2.0), and when both end
// together the last letter of each text decides by character code. Used by
// the overwrite decision of installed files and by the reinstall question.
#pragma once

#include "core/nr_string.h"

// Negative when a is older than b, zero when equal, positive when newer.
int CompareVersions(const char* a, const char* b);
inline int CompareVersions(const String& a, const String& b) { return CompareVersions(a.Text(), b.Text()); }
