// A throwaway folder under the temporary folder for file-system tests,
// removed with everything in it when the fixture ends.
#pragma once

#include "core/nr_string.h"

class FileScratchFolder {
public:
    FileScratchFolder();
    ~FileScratchFolder();
    FileScratchFolder(const FileScratchFolder&) = delete;
    FileScratchFolder& operator=(const FileScratchFolder&) = delete;

    const String& Path() const { return path_; }
    // The folder joined with a relative name.
    String operator/(const char* name) const;
    // Writes a file below the folder (text without terminator).
    String Write(const char* name, const char* text) const;

private:
    String path_;
};
