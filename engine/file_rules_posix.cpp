// The native side of the file rules: files carry no version resource and
// folders no access lists here.
#include "core/nr_file.h"
#include "core/nr_file_sys.h"
#include "engine/file_rules.h"

String FileVersionText(const String&) { return String(); }

uint32_t GrantFolderRightsCode(const String& folder) {
    return DirectoryExists(folder) ? kErrCallNotImplemented : kErrPathNotFound;
}
