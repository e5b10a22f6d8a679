// script_writer.h - serialising the install script and file records.
//
// Offers WriteInstallScript (every field, in the order of script_fields.h,
// as the reader expects it) and WriteFileRecordHead.  The writer stores the
// values exactly as they are set, without the reader's defaults or checks,
// so tests can also write scripts that break a rule.
#pragma once

#include "archive/install_script.h"
#include "archive/script_fields.h"

// Appends the serialised script (end marker included) to `out`.
void WriteInstallScript(const InstallScript& script, String& out);

// Appends the fields of a file record before its contents to `out`.
void WriteFileRecordHead(const FileRecord& record, String& out);
