// The installer's crash handling, installed by start-up before any other
// work: the crash callback writes the report into "Install.LOG" (after
// "INSTALLER CRASHED!" in the failure summary), shows it in the crash
// dialog and, when the user chooses Inform Us, posts it with the user's
// e-mail address and comments to the support form named by the build's
// settings. After a submission the process ends quietly; after Exit, the
// close command or a dialog that can't be shown, the system's own crash
// handling follows. Win32 only.
#pragma once

#include "crash/crash_record.h"
#include "crash/crash_settings.h"
#include "crash/crash_submission.h"

// Installs the crash filter with the installer's callback. The crash
// dialog and the build's crash settings are taken from the resources of
// `resourceModule` (the installer's own module; a test passes another).
void InstallInstallerCrashHandler(void* resourceModule);

// The callback itself: kCrashExecuteHandler after a submission,
// kCrashContinueSearch otherwise.
int InstallerCrashCallback(const CrashRecord& record);

// The build's crash settings from a module's resources; empty settings and
// false when the module carries none.
bool LoadCrashReportSettings(void* module, CrashReportSettings& settings);

// Posts the submission as a multipart form to the endpoint, ignoring the
// answer and any failure; the wait cursor shows meanwhile.
void PostCrashSubmission(const String& endpoint, const String& mailbox, const CrashSubmission& submission);
