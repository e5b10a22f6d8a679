#include "ui/folder_browser_win32.h"

#include <windows.h>
#include <shlobj.h>

#include "core/nr_sysinfo.h"
#include "ui/message_boxes.h"

namespace {

// Windows 7 moves its tree after the first selection; selecting again a
// moment later makes the chosen folder stay in view.
const UINT kSelectAgainDelayMs = 400;
const UINT_PTR kSelectAgainTimer = 0x4F53;

bool HasWideShell() { return SystemVersion().platform == kPlatformNt; }

// UTF-16 text (with terminator) from a language text; false when the text
// does not convert.
bool ToWide(const String& text, String& wide) { return LanguageTextToWide(text.Text(), wide); }

String FromWide(const wchar_t* wide) {
    String text;
    UINT codePage = LanguageCodePage();
    int bytes = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return text;
    text.SetLength(bytes - 1);
    WideCharToMultiByte(codePage, 0, wide, -1, text.Data(), bytes, nullptr, nullptr);
    return text;
}

// What the browser's callback needs while it is open.
struct BrowseState {
    bool wide;
    String title;      // 8-bit or UTF-16, as `wide` says
    String selection;  // likewise; empty: nothing to select
};

BrowseState* g_openBrowser = nullptr;

void SelectStart(HWND browser, const BrowseState& state) {
    if (state.selection.IsEmpty()) return;
    if (state.wide)
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(state.selection.Data()));
    else
        SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(state.selection.Text()));
}

void CALLBACK SelectAgain(HWND browser, UINT, UINT_PTR timer, DWORD) {
    KillTimer(browser, timer);
    if (g_openBrowser) SelectStart(browser, *g_openBrowser);
}

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
    if (message != BFFM_INITIALIZED) return 0;
    const BrowseState& state = *reinterpret_cast<const BrowseState*>(data);
    if (state.wide)
        SetWindowTextW(browser, reinterpret_cast<const wchar_t*>(state.title.Data()));
    else
        SetWindowTextA(browser, state.title.Text());
    SetWindowLongPtrW(browser, GWL_STYLE, GetWindowLongPtrW(browser, GWL_STYLE) & ~LONG_PTR(DS_CONTEXTHELP));
    SetWindowLongPtrW(browser, GWL_EXSTYLE, GetWindowLongPtrW(browser, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_CONTEXTHELP));
    SetWindowPos(browser, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SelectStart(browser, state);
    if (IsWindows7Workstation(SystemVersion()) && !state.selection.IsEmpty())
        SetTimer(browser, kSelectAgainTimer, kSelectAgainDelayMs, SelectAgain);
    return 0;
}

LPITEMIDLIST RootItem(HWND owner, int root) {
    LPITEMIDLIST item = nullptr;
    if (root == kBrowseRootDesktop || FAILED(SHGetSpecialFolderLocation(owner, root, &item))) return nullptr;
    return item;
}

UINT BrowseFlags(bool showShared) {
    UINT flags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (showShared) flags |= BIF_SHAREABLE;
    return flags;
}

bool BrowseWide(const FolderBrowserRequest& request, LPITEMIDLIST root, String& chosen) {
    BrowseState state;
    state.wide = true;
    String selection;
    if (!ToWide(request.title, state.title)) return false;
    if (!request.selection.IsEmpty() && ToWide(request.selection, selection)) state.selection = selection;
    wchar_t display[MAX_PATH] = {};
    BROWSEINFOW info = {};
    info.hwndOwner = static_cast<HWND>(request.owner);
    info.pidlRoot = root;
    info.pszDisplayName = display;
    info.lpszTitle = reinterpret_cast<const wchar_t*>(state.title.Data());
    info.ulFlags = BrowseFlags(request.showShared);
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&state);
    g_openBrowser = &state;
    LPITEMIDLIST item = SHBrowseForFolderW(&info);
    g_openBrowser = nullptr;
    if (!item) return false;
    wchar_t path[MAX_PATH] = {};
    bool ok = SHGetPathFromIDListW(item, path) && path[0];
    CoTaskMemFree(item);
    if (ok) chosen = FromWide(path);
    return ok;
}

bool BrowseNarrow(const FolderBrowserRequest& request, LPITEMIDLIST root, String& chosen) {
    BrowseState state;
    state.wide = false;
    state.title = request.title;
    state.selection = request.selection;
    char display[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.hwndOwner = static_cast<HWND>(request.owner);
    info.pidlRoot = root;
    info.pszDisplayName = display;
    info.lpszTitle = state.title.Text();
    info.ulFlags = BrowseFlags(request.showShared);
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&state);
    g_openBrowser = &state;
    LPITEMIDLIST item = SHBrowseForFolderA(&info);
    g_openBrowser = nullptr;
    if (!item) return false;
    char path[MAX_PATH] = {};
    bool ok = SHGetPathFromIDListA(item, path) && path[0];
    CoTaskMemFree(item);
    if (ok) chosen = path;
    return ok;
}

}  // namespace

bool BrowseForFolder(const FolderBrowserRequest& request, String& chosen) {
    LPITEMIDLIST root = RootItem(static_cast<HWND>(request.owner), request.root);
    bool ok = HasWideShell() ? BrowseWide(request, root, chosen) : BrowseNarrow(request, root, chosen);
    if (root) CoTaskMemFree(root);
    return ok;
}

String SpecialFolderPath(int folder) {
    LPITEMIDLIST item = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folder, &item)) || !item) return String();
    String path;
    if (HasWideShell()) {
        wchar_t wide[MAX_PATH] = {};
        if (SHGetPathFromIDListW(item, wide)) path = FromWide(wide);
    } else {
        char narrow[MAX_PATH] = {};
        if (SHGetPathFromIDListA(item, narrow)) path = narrow;
    }
    CoTaskMemFree(item);
    return path;
}
