// The crash report as the maker's support form receives it: the subject,
// the extra mail header lines and the body composed from the report and
// what the user entered, and the form's fields in their order. Portable;
// the post itself is in crash_post_win32.cpp.
#pragma once

#include "core/nr_string.h"
#include "net/http_client.h"

struct CrashSubmission {
    String subject;
    String headers;
    String body;
};

// `programFileName` is the running program's file name (the last part of
// its path). An e-mail address or comments count as given when not empty.
// Line breaks in the e-mail address are dropped: the address becomes part
// of mail header lines, where a line break would start a header of its own.
CrashSubmission ComposeCrashSubmission(const String& report, const String& programFileName,
                                       const String& email, const String& comments);

const int kCrashFormFieldCount = 4;

// The support form's fields in their order: "from" (the support mailbox),
// "body", "subject", "headers".
void CrashFormFields(const CrashSubmission& submission, const String& mailbox,
                     FormField (&fields)[kCrashFormFieldCount]);
