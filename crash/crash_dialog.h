// The crash dialog "ExceptionDlg" ("Illegal Operation"): the apology, the
// report in a fixed-width font, the user's e-mail address and comments, and
// the buttons Inform Us, Copy Report (the report to the clipboard; the
// dialog stays) and Exit. Modal, without owner, so that it works whatever
// state the program's own windows are in. Win32 only.
#pragma once

#include "core/nr_string.h"
#include "crash/crash_settings.h"

// Control ids of the dialog template.
const int kCrashInformUs = 2700;
const int kCrashExit = 2701;
const int kCrashApologyText = 2702;
const int kCrashReportText = 2703;
const int kCrashCopyReport = 2704;
const int kCrashEmail = 2705;
const int kCrashEmailLabel = 2706;
const int kCrashComments = 2707;
const int kCrashCommentsLabel = 2708;

// Shows the dialog from the module's resources and returns how it ended:
// kCrashInformUs (with the e-mail address and comments entered), or
// kCrashExit (Exit, the close command, or a dialog that could not be shown).
// "Inform Us" is disabled when the settings have no support mailbox.
int ShowCrashDialog(void* resourceModule, const String& report, const CrashReportSettings& settings,
                    String& email, String& comments);

// Puts the text on the clipboard as CF_TEXT; false when that failed.
bool CopyTextToClipboard(void* window, const String& text);
