// The native side of the file rules: files carry no version resource and
// folders no access lists here, and only the last-write time can be set.
#include "core/nr_file.h"
#include "core/nr_file_sys.h"
#include "engine/file_rules.h"

String FileVersionText(const String&) { return String(); }

bool SetFileCreationAndWriteStamp(const String& path, const FileStamp& stamp) {
    DiskFile file;
    if (file.Open(path, kOpenExisting | kOpenShareRead | kOpenShareWrite) != kFileOk) return false;
    return file.SetWriteStamp(stamp, false);
}

uint32_t GrantFolderRightsCode(const String& folder) {
    return DirectoryExists(folder) ? kErrCallNotImplemented : kErrPathNotFound;
}
