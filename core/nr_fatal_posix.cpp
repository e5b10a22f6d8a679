// Native platform part of the fatal-error road: the default display writes
// the text to standard error; there are no system case functions.
#include <stdio.h>

#include "core/nr_fatal.h"

// Fixed texts of this module.
static const char kFatalReportFormat[] = "FATAL ERROR - %s\n%s\n";

void LookUpWideCaseFunctions(WideCaseFunctions& functions) {
    functions = WideCaseFunctions{nullptr, nullptr, nullptr, nullptr, nullptr};
}

void DefaultFatalDisplay(const char* text) {
    fprintf(stderr, kFatalReportFormat, ApplicationName(), text != nullptr ? text : "");
    fflush(stderr);
}
