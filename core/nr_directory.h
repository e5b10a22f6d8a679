// Folders: creation with every missing parent, removal of an empty folder,
// removal of a whole tree (refusing drive roots and the Windows folder), the
// current folder and the command interpreter's name.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Creates the folder and its missing parents; true when the folder exists
// at the end. A blank path fails with ERROR_DIRECTORY; otherwise the last
// error is the one the folder creation left.
bool MakeDirectory(const String& path);
// Creates the folder part of a file name.
bool MakeDirectoryForFile(const String& fileName);
// Removes an empty folder; paths of three characters or fewer (drive roots)
// are never removed. A trailing backslash is dropped first.
bool RemoveEmptyDirectory(const String& path);
// Deletes every file (with the DeleteDiskFile options) and every subfolder,
// then the folder. Refuses drive roots and the Windows folder, also when
// spelled with "." or ".." parts (ERROR_ACCESS_DENIED). False when anything stayed, with the last error of
// the last failure. Linked folders (junctions) are removed as links; what
// they point to is left alone.
bool RemoveDirectoryTree(const String& path, uint32_t deleteOptions = 0);

// The current folder ("" on failure).
String CurrentDirectory();
// The value of %comspec%, or "cmd.exe" when that is unset or empty.
String CommandInterpreter();
