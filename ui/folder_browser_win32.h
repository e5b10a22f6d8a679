// The system's folder browser as the folder pages open it: a title in the
// current language, a root (a special folder, or the desktop), optionally
// the shared folders too, only file-system folders returned, the new dialog
// style, a starting selection, and no context-help button. Paths are texts
// in the language's code page, as the pages' edit boxes give them.
#pragma once

#include "core/nr_string.h"

// Root of the browser: a special-folder number (CSIDL_*), or the desktop.
const int kBrowseRootDesktop = -1;

struct FolderBrowserRequest {
    void* owner = nullptr;         // HWND of the page
    String title;                  // language text above the tree and as caption
    int root = kBrowseRootDesktop;
    bool showShared = false;       // shared folders are listed too
    String selection;              // full path selected at start; may be empty
};

// Shows the browser modally; true with the chosen folder's full path in
// `chosen`, false when the user cancelled or the browser failed.
bool BrowseForFolder(const FolderBrowserRequest& request, String& chosen);

// The file-system path of a special folder (CSIDL_*); empty when the system
// has none.
String SpecialFolderPath(int folder);
