// script_reader.h - reading the decoded install script block.
//
// Offers ReadInstallScript: one pass over the decoded block, in the field
// order of script_fields.h, applying every count rule, the defaults of the
// folders and names, the background-window and redirection side effects
// (through ArchiveHost) and the script checksum test.
#pragma once

#include <stdint.h>

#include "archive/archive_host.h"
#include "archive/install_script.h"

// Reads `block` (already descrambled and decompressed) into `script`.
// `key` is the archive header's script key, which must equal the block's
// checksum.  Returns 0, or the corruption code of the first failed rule; on
// failure the script's text table is left empty, so that LanguageText gives
// nothing from a script that was not read completely.
int ReadInstallScript(const String& block, uint32_t key, InstallScript& script, ArchiveHost& host);
