// Composing the submission of a crash report.
#include "crash/crash_submission.h"

#include "crash/crash_texts.h"

namespace {

// The address with every CR and LF removed.
String SingleLine(const String& text) {
    String line;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char c = text.CharAt(i);
        if (c != '\r' && c != '\n') line.AppendChar(c);
    }
    return line;
}

}  // namespace

CrashSubmission ComposeCrashSubmission(const String& report, const String& programFileName,
                                       const String& email, const String& comments) {
    CrashSubmission submission;
    submission.subject.Format(kSubmissionSubject, kInstallerVersionNumber, programFileName.Text());

    String address = SingleLine(email);
    submission.headers = kInternalHeaderLine;
    submission.headers.Trim();
    if (!submission.headers.IsEmpty()) submission.headers.Append(kLineEnd);
    if (!address.IsEmpty()) {
        submission.headers.AppendTexts(kSubmissionEmailHeader, address.Text(), kLineEnd, kSubmissionReplyToHeader,
                                       address.Text(), kLineEnd, nullptr);
    }

    submission.body = report;
    if (!address.IsEmpty()) submission.body.AppendTexts(kSubmissionEmailLine, address.Text(), kLineEnd, nullptr);
    if (!comments.IsEmpty()) {
        submission.body.Append(kSubmissionComments);
        submission.body.Append(comments);
    }
    return submission;
}

void CrashFormFields(const CrashSubmission& submission, const String& mailbox,
                     FormField (&fields)[kCrashFormFieldCount]) {
    const char* const names[kCrashFormFieldCount] = {kFormFieldFrom, kFormFieldBody, kFormFieldSubject,
                                                     kFormFieldHeaders};
    const String* const values[kCrashFormFieldCount] = {&mailbox, &submission.body, &submission.subject,
                                                        &submission.headers};
    for (int i = 0; i < kCrashFormFieldCount; ++i) {
        fields[i].name = names[i];
        fields[i].value = *values[i];
    }
}
