// The installer's crash callback.
#include "crash/installer_crash.h"

#include <windows.h>

#include "core/nr_stream.h"
#include "crash/crash_dialog.h"
#include "crash/crash_filter.h"
#include "crash/crash_guard.h"
#include "crash/crash_system.h"
#include "crash/crash_texts.h"
#include "engine/install_log.h"
#include "engine/run_state.h"

namespace {

void* g_resourceModule = nullptr;

void FinishCrashLog(void* failureText) {
    FinishLog(TheRunState().reinstall, false, *static_cast<const String*>(failureText));
}

}  // namespace

void InstallInstallerCrashHandler(void* resourceModule) {
    g_resourceModule = resourceModule;
    InstallCrashFilter(InstallerCrashCallback);
}

int InstallerCrashCallback(const CrashRecord& record) {
    MemoryStream stream;
    BuildCrashReport(record, stream);
    const String& report = stream.Buffer();

    // "Install.LOG" ends with the failure summary and the report; a failure
    // inside the log's own code loses the block and nothing else.
    String& failures = FailureText();
    failures.Append(kLogCrashed);
    failures.Append(report);
    String copy = failures;
    GuardedCall(FinishCrashLog, &copy);

    CrashReportSettings settings;
    LoadCrashReportSettings(g_resourceModule, settings);
    String email;
    String comments;
    if (ShowCrashDialog(g_resourceModule, report, settings, email, comments) != kCrashInformUs)
        return kCrashContinueSearch;
    CrashSubmission submission = ComposeCrashSubmission(report, ProgramFileName(), email, comments);
    if (!settings.endpoint.IsEmpty()) PostCrashSubmission(settings.endpoint, settings.mailbox, submission);
    return kCrashExecuteHandler;
}
