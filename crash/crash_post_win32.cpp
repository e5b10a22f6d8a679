// Sending a crash submission to the support form.
#include <windows.h>

#include "crash/installer_crash.h"
#include "net/http_client.h"

void PostCrashSubmission(const String& endpoint, const String& mailbox, const CrashSubmission& submission) {
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    FormField fields[kCrashFormFieldCount];
    CrashFormFields(submission, mailbox, fields);
    String form = BuildMultipartForm(fields, kCrashFormFieldCount);
    if (StartNetwork()) HttpRequest(endpoint.Text(), nullptr, kHttpPost, form);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}
