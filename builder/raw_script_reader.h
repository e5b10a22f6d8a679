// raw_script_reader.h - the install script's fields exactly as stored: the
// shared field walk (script_fields.h) over a decoded block without the
// installer's defaults and side effects, so inspect shows what the project
// wrote.  The installer's own reader (ReadInstallScript) does the checks.
#pragma once

#include "archive/install_script.h"
#include "core/nr_string.h"

// False when the block ends before its last field or breaks a count limit.
bool ReadStoredScript(const String& block, InstallScript& script);
