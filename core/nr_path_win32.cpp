// Win32 part of the path operations: the short (8.3) form.
#include "core/nr_path.h"

#include <windows.h>

String ShortPath(const String& path) {
    if (path.IsBlank()) return path;
    char buffer[MAX_PATH + 1];
    DWORD n = GetShortPathNameA(path.Text(), buffer, sizeof(buffer));
    if (n == 0 || n >= sizeof(buffer)) return path;
    return String(buffer, int32_t(n));
}
