// POSIX part of the path operations: there are no short names, so the short
// form of a path is the path itself.
#include "core/nr_path.h"

String ShortPath(const String& path) { return path; }
