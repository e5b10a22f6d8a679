// The wizard pages: language, greeting, licence and read-me texts,
// installation folder, Start-menu folder, the modeless progress page, the
// summary and the must-uninstall notice. Each page is a dialog template of
// the program's resources chosen by the script's page style; its texts come
// from the current language of the install script. Modal pages return the
// button that closed them; a page that cannot be created returns
// kPageNotCreated, which callers treat as accepted with values unchanged.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"
#include "ui/page_catalog.h"

const int kPageAccepted = 1001;
const int kPageCancelled = 1003;
const int kPageNotCreated = -1;

// True when the page of this kind exists in the script's page style (its
// template is among the program's resources).
bool PageIsAvailable(PageKind kind);

// Lists the script's languages, pre-selects the user's one, relabels itself
// (and the background window's title) on every change; sets the script's
// current language on OK.
int ShowLanguagePage();
// The greeting: a page, or with page style 0 an OK/Cancel box. False when
// the user cancelled.
bool ShowGreeting(const String& text);
// One licence (or read-me) text; UTF-8 and UTF-16 texts are recognised by
// their byte-order marks.
int ShowTextPage(bool licence, const String& text);

// The space an installation into a folder needs (the run computes it).
typedef int64_t (*RequiredSizeFunction)(const String& folder);
// The installation folder page; `folder` holds the proposal and receives
// the typed text on OK. False when the user cancelled.
bool ShowInstallFolderPage(String& folder, RequiredSizeFunction requiredSize);
// The Start-menu folder page (relative to the Programs folder). False when
// the user cancelled.
bool ShowStartMenuPage(String& folder);
// OK is allowed for a Start-menu folder name: none of /"<>|*?:; no leading
// backslash, no two backslashes in a row (an empty name is allowed).
bool IsValidStartMenuName(const String& name);

// The progress page (modeless; shown only with ProductFlags bit 51). Every
// update pumps the thread's messages once.
void ShowProgressPage();
void SetProgress(int position);
void SetStatus(const String& text);
void SetStatusText(int languageId);
void CloseProgressPage();

struct SummaryAnswers {
    bool runProgram = false;
    bool openFirstDocument = false;
    bool viewLog = false;
    bool openSecondDocument = false;
};
// True when the summary page would offer at least one check box.
bool SummaryHasOffers();
// The summary page: the offered check boxes; closing the window answers
// all four unchecked.
void ShowSummaryPage(SummaryAnswers& answers);

// The notice that an earlier product must be removed first. On its first
// button "utrri.bat" is written to the temporary folder with the earlier
// product's uninstall command, `ownCommandLine` and its own deletion, and
// started hidden without waiting. Returns the button; the caller ends the
// run either way.
int ShowMustUninstall(const String& uninstallCommand, const String& ownCommandLine);
