// What the uninstall run shows while it works: the background window and the
// progress page are reached through `UninstallProgress`, an interface whose
// default shows nothing (the UI plugs its windows in with
// SetUninstallProgress). Also here: the run's progress positions, the
// position of a file line, and the status minimum (a status line taken from
// a language text stays at least 600 ms; never waited for in a silent run).
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Progress positions, in the order the run sets them.
const int kProgressAfterFirstBatch = 1;
const int kProgressBeforeFonts = 3;
const int kProgressBeforeSharedFiles = 5;
const int kProgressBeforeFiles = 10;
const int kProgressFirstFile = 11;
const int kProgressFileSpan = 82;
const int kProgressAfterFiles = 93;
const int kProgressBeforeRegistry = 96;
const int kProgressAfterFolderDeletion = 98;
const int kProgressEnd = 100;

// The status minimum in milliseconds, and the sleep between message pumps
// while waiting for it.
const uint32_t kStatusMinimumMs = 600;
const uint32_t kStatusWaitSliceMs = 50;

// The position shown for the file-list line at `index` (from 0) of `count`
// lines: 11 plus 82 * index / count, cut to a whole number.
int FileProgressPosition(int32_t index, int32_t count);

// How much of the status minimum is left `elapsed` ms after the status was
// set (0 once it has passed).
uint32_t StatusWaitLeft(uint32_t elapsed);

// The background window's settings as read from the product key.
struct UninstallAppearance {
    String displayTitle;
    double titleSize = 1.0;
    uint32_t titleColour = 0;
    int32_t titleShadow = 1;
    uint32_t topColour = 0;
    uint32_t bottomColour = 0;
    bool monoColour = true;
    int32_t titlePosition = 0;
    String titleFont;
    String taskbarText;
    bool fullScreen = false;     // ProductFlags bit 40
    String picturePath;          // empty unless ProductFlags bit 15
    int32_t transparentColour = -1;
    int32_t stretchMode = 0;
    int32_t pictureSize = 0;
};

// The progress page's texts.
struct UninstallPageTexts {
    String caption;
    String bannerTitle;
    String bannerSecondLine;
    String heading;
    String cancelLabel;       // the Cancel button is disabled
    int pageStyle = 0;
};

class UninstallProgress {
public:
    virtual ~UninstallProgress() {}
    virtual void ShowBackground(const UninstallAppearance& appearance) { (void)appearance; }
    virtual void ShowPage(const UninstallPageTexts& texts) { (void)texts; }
    virtual void SetStatus(const String& text) { (void)text; }
    virtual void SetPosition(int position) { (void)position; }
    virtual void ClosePage() {}
};

// The windows in use; the default object shows nothing. Passing null puts
// the default back. Returns the one used before.
UninstallProgress* SetUninstallProgress(UninstallProgress* progress);
UninstallProgress& TheUninstallProgress();

// --- Run-side helpers (uninstall_progress_win32.cpp) ---
// Handles the thread's pending window messages.
void PumpWindowMessages();
// A status line from a language text: shown, and the status minimum starts.
void ShowStatusText(int languageId);
// A status line with a path: shown only.
void ShowStatusPath(const String& path);
void ShowProgressPosition(int position);
// Waits, pumping messages, until the status minimum has passed; returns at
// once in a silent run.
void WaitStatusMinimum();
