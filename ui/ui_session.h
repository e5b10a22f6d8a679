// The installer UI's own run state: the program instance and small icon its
// windows use, the background window, the progress page and the modal page
// on screen. One process-wide object; the engine and the uninstaller fill
// the instance, the icon and the uninstalling flag at start, the windows
// register themselves as they come and go.
#pragma once

#include "core/nr_string.h"

struct UiSession {
    void* instance = nullptr;          // HINSTANCE of the program (its resources)
    void* smallIcon = nullptr;         // HICON at the small-icon size
    void* backgroundWindow = nullptr;  // HWND, null when there is none
    void* progressPage = nullptr;      // HWND of the modeless progress page
    void* currentPage = nullptr;       // HWND of the modal page being shown
    bool uninstalling = false;         // the uninstall road: its texts and rules
    String bannerTitle;                // first banner line of every banner page
    void* pictureBitmap = nullptr;     // HBITMAP 2, loaded on first use, kept
    void* bannerBitmap = nullptr;      // HBITMAP 3, likewise
};

UiSession& TheUiSession();
