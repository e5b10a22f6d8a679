// File specifications: a text of one or more lines, each a ";"-separated
// list of paths and wildcard patterns (relative ones resolved against the
// line's folder or a default folder, " /s" for recursion), expanded into a
// list of full paths with fixed English messages for what can't be found.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"
#include "core/nr_vector.h"

// Options of ExpandFileSpecification. 0x1, 0x2, 0x4 and 0x4000 are handed
// to the listing (folders too, recursive, names only, no message pumping).
const uint32_t kSpecFolders = 0x1;
const uint32_t kSpecRecursive = 0x2;
const uint32_t kSpecNamesOnly = 0x4;
const uint32_t kSpecNoLineNumbers = 0x100;
const uint32_t kSpecAllowDuplicates = 0x200;
const uint32_t kSpecRequireFiles = 0x400;       // a blank text is reported
const uint32_t kSpecClearMessages = 0x800;
const uint32_t kSpecClearList = 0x1000;
const uint32_t kSpecNoMessagePump = 0x4000;
const uint32_t kSpecNoMissingMessages = 0x8000;
const uint32_t kSpecSkipComments = 0x40000;     // lines beginning with ";"

// Expands the lines of `text` into `files` and appends a message line for
// every problem to `messages`. Adds the listed files' sizes to *totalBytes
// when given. True when this call added no message.
bool ExpandFileSpecification(const String& text, Vector<String>& files,
                             const String& defaultFolder, uint32_t options, String& messages,
                             int64_t* totalBytes = nullptr);
