// The uninstall run: reads the product's uninstall key and "Uninstall.DAT",
// closes running copies of the product, takes back associations, fonts,
// shared files, files, folders, Start-menu folders, registry entries,
// firewall exceptions and drivers, runs the uninstall batches, removes the
// product's key and reports. Start-up calls `Uninstall` for /u:"name" and,
// after a successful run, `ScheduleSelfDelete` (uninstall/self_delete.h).
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// True when the run completed without any failure; false when it refused to
// start, when "Uninstall.DAT" could not be loaded, or when a failure was
// recorded. A No to the confirmation question or a cancel ends the process
// (ExitInstaller with code 1).
bool Uninstall(const String& productName);

// What the last run read from the product key, for the removal notice and
// the self-deletion: "NotifyURL", "DisplayVersion", "InstallLocation",
// "UninstallSubdir" and "UninstallString" (all empty before a run).
const String& UninstallNotifyAddress();
const String& UninstallDisplayVersion();
const String& UninstallInstallFolder();
const String& UninstallSubfolder();
const String& UninstallCommand();

// The restart after a successful run goes through this call: the system's
// ShutdownSystem (core/nr_sysinfo.h) unless a test put its own in. Null puts
// the system's back; the one used before is returned.
typedef bool (*UninstallRestartCall)(int kind, uint32_t options, uint32_t reason);
UninstallRestartCall SetUninstallRestartCall(UninstallRestartCall call);
