// Message-box helpers of the installer and uninstaller: every question,
// warning and error goes through them so that boxes get the right owner and
// caption, show the language's texts through its code page (with Yes, No,
// Cancel and Retry relabelled in that language by a one-shot hook), stay
// quiet in silent runs, and end the process through ExitInstaller where the
// answer stops the run. Also here: the failure paragraphs of the run and the
// closing of running programs by the close-window rules.
#pragma once

#include "archive/install_script.h"
#include "core/nr_fatal.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// Box types (the system's MB_* values).
const unsigned kBoxOk = 0x0;
const unsigned kBoxOkCancel = 0x1;
const unsigned kBoxYesNo = 0x4;
const unsigned kBoxRetryCancel = 0x5;
const unsigned kBoxIconError = 0x10;
const unsigned kBoxIconQuestion = 0x20;
const unsigned kBoxIconExclamation = 0x30;
const unsigned kBoxIconInformation = 0x40;

// Shows a box; an empty caption gives the application title, a null owner
// the default owner. Returns the button pressed (0 when no box could be
// shown, which callers read as neither Yes nor OK).
int ShowMessage(const char* text, const char* caption, unsigned type, void* owner);
// ShowMessage with the default owner, whose box also gets the Close command
// of its system menu when it activates.
int ShowMessageWithClose(const char* text, const char* caption, unsigned type);
bool AskYesNo(const char* text, const char* caption);
bool AskOkCancel(const char* text, const char* caption);
// The error box (caption: language text 21, or "Error"); nothing for an
// empty text, nor in a silent run unless the script asks for errors even then.
void ShowError(const char* text);
void ShowErrorF(const char* format, ...) NR_PRINTF_FORMAT(1, 2);
// The error box, always shown, then ExitInstaller(1). This is the installer's
// fatal-error display hook.
[[noreturn]] void FatalError(const char* text);
// Unless silent, the cancel message of the installer or uninstaller; then
// ExitInstaller(1).
[[noreturn]] void CancelRun();

// The caption of error boxes: language text 21, or "Error" before the
// script's texts are loaded or when that text is empty.
String ErrorCaption();

// The window that owns boxes (progress page, else background window, else
// none); the UI windows register themselves here.
void SetMessageBoxOwner(void* window);

// The silent flag: the automatic run of the installer, or ProductFlags bit 9
// in the uninstaller.
bool IsSilentRun();

// Appends the paragraph "<language text 31> <object>\r\n<system text of the
// last error>\r\n\r\n" to a failure text (the run's FailureText by default).
void AppendFailure(String& failureText, const char* object);
void AppendFailure(const char* object);

// The Windows code page of the current language (from its name; the ANSI
// code page, 0, for names not in the table).
unsigned LanguageCodePage();
// An 8-bit text of the current language as UTF-16 (with terminator) in
// `wide`; false when the conversion fails.
bool LanguageTextToWide(const char* text, String& wide);

// A language text used as a format with one text argument: the first "%s"
// receives the argument, "%%" gives "%", any other "%" stays as it is (so a
// translated text can never misuse the argument list).
String FormatLanguageText(const String& format, const char* argument);

// --- Close-window rules ---
// Phases of the rules (bits of AutoCloseRule::phases).
const int kClosePhaseInstall = 1;
const int kClosePhaseUninstallRequest = 2;
const int kClosePhaseUninstallAsk = 4;

// Rule actions.
const int kCloseActionClose = 0;
const int kCloseActionQuit = 1;
const int kCloseActionAsk = 2;

// True when the rule names this window: a non-empty class equal to the
// window's class (exact), else a non-empty title equal to the window's
// title, or with a leading "*" contained in it (case-sensitive).
bool CloseRuleMatches(const AutoCloseRule& rule, const char* windowClass, const char* windowTitle);
// The first rule of the phase that names the window; null when none.
const AutoCloseRule* FindCloseRule(const Vector<AutoCloseRule>& rules, int phase,
                                   const char* windowClass, const char* windowTitle);

// Handles every top-level window matched by a rule of the phase (the
// script's rules, or the given list).
void CloseProgramWindows(int phase);
void CloseProgramWindows(const Vector<AutoCloseRule>& rules, int phase);
