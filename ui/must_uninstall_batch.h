// The batch "utrri.bat" of the must-uninstall page: it runs the earlier
// product's uninstall command, then the installer's own command line again,
// then deletes itself. Each of the three lines ends in CR LF; "%" is
// doubled so that the interpreter keeps it literally, and line breaks inside
// a command become spaces so that each command stays one line. Portable:
// the page writes and starts the batch.
#pragma once

#include "core/nr_string.h"

// The batch's path in the temporary folder.
String MustUninstallBatchPath(const String& tempFolder);
String BuildMustUninstallBatch(const String& uninstallCommand, const String& ownCommandLine,
                               const String& batchPath);
