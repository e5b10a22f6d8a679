// project_crash_report.h - the crash reporting settings of an installer.
//
// Offers ApplyCrashReportSettings: the [crash_report] settings of the
// project (the support form's endpoint, the support mailbox and the
// organisation named in the crash dialog's apology) written into the
// stub's resources as the CRASHSETTINGS block (crash/crash_settings.h),
// where the installer's crash handler reads them.  The uninstaller is made
// from the same executable and carries them too.  Without settings the
// stub stays as it is and its installers send no reports.  Portable.
#pragma once

#include <string>

#include "builder/project.h"

// False with a reason when the stub's resources can't take the block.
bool ApplyCrashReportSettings(const Project& project, std::string& stub, std::string& error);
