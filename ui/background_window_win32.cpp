// The background window itself: its two classes (wide and 8-bit), its
// creation over the work area or the whole screen, its messages and its
// end.
#include "ui/background_window.h"

#include <windows.h>

#include "core/nr_fatal.h"
#include "core/nr_sysinfo.h"
#include "ui/background_paint_win32.h"
#include "ui/message_boxes.h"
#include "ui/ui_session.h"
#include "ui/ui_texts.h"

namespace {

const UINT kClassStyle = CS_HREDRAW | CS_VREDRAW;

LRESULT CALLBACK BackgroundWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(window, &client);
        EraseBackground(reinterpret_cast<HDC>(wParam), client, TheBackgroundSettings());
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc) {
            RECT client;
            GetClientRect(window, &client);
            PaintBackgroundTitles(dc, client, TheBackgroundSettings());
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT: {
        // Printing sends the erase first, then this: the titles.
        RECT client;
        GetClientRect(window, &client);
        PaintBackgroundTitles(reinterpret_cast<HDC>(wParam), client, TheBackgroundSettings());
        return 0;
    }
    case WM_NCDESTROY:
        // However the window goes, no one may use its handle afterwards.
        if (TheUiSession().backgroundWindow == window) TheUiSession().backgroundWindow = nullptr;
        break;
    default:
        break;
    }
    return IsWindowUnicode(window) ? DefWindowProcW(window, message, wParam, lParam)
                                   : DefWindowProcA(window, message, wParam, lParam);
}

bool RegisterWideClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSW c = {};
    c.style = kClassStyle;
    c.lpfnWndProc = BackgroundWindowProc;
    c.hInstance = instance;
    c.lpszClassName = kBackgroundClassNameWide;
    registered = RegisterClassW(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

bool RegisterNarrowClass(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return true;
    WNDCLASSA c = {};
    c.style = kClassStyle;
    c.lpfnWndProc = BackgroundWindowProc;
    c.hInstance = instance;
    c.lpszClassName = kBackgroundClassName;
    registered = RegisterClassA(&c) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    return registered;
}

[[noreturn]] void FailCreation() {
    DWORD error = GetLastError();
    String text = SystemErrorText(error);
    Fatal(kBackgroundWindowFailed, static_cast<int>(error), text.Text());
}

// The work area when the window is not full screen. A full-screen window
// starts at the screen's size: the maximised show covers the screen anyway,
// and a system that takes the window's size back from its display server
// after the show (Wine without a window manager does) keeps it covered.
// When the work area cannot be read the window goes full screen from a 2 by
// 2 rectangle at the origin.
RECT WindowRectangle(BackgroundSettings& settings) {
    RECT area = {0, 0, 2, 2};
    if (!settings.fullScreen) {
        RECT work;
        if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) return work;
        settings.fullScreen = true;
        return area;
    }
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    if (width > 0 && height > 0) {
        area.right = width;
        area.bottom = height;
    }
    return area;
}

}  // namespace

void* CreateBackgroundWindow(void* instance) {
    UiSession& session = TheUiSession();
    if (session.backgroundWindow) return session.backgroundWindow;
    BackgroundSettings& settings = TheBackgroundSettings();
    HINSTANCE module = static_cast<HINSTANCE>(instance ? instance : session.instance);
    RECT r = WindowRectangle(settings);
    int width = r.right - r.left;
    int height = r.bottom - r.top;

    HWND window = nullptr;
    String taskbar;
    if (LanguageTextToWide(settings.taskbarText.Text(), taskbar) && RegisterWideClass(module)) {
        window = CreateWindowExW(0, kBackgroundClassNameWide,
                                 reinterpret_cast<const wchar_t*>(taskbar.Data()), WS_POPUP, r.left,
                                 r.top, width, height, nullptr, nullptr, module, nullptr);
    }
    if (!window) {
        if (!RegisterNarrowClass(module)) FailCreation();
        window = CreateWindowExA(0, kBackgroundClassName, settings.taskbarText.Text(), WS_POPUP,
                                 r.left, r.top, width, height, nullptr, nullptr, module, nullptr);
        if (!window) FailCreation();
    }

    session.backgroundWindow = window;
    if (!session.progressPage) SetMessageBoxOwner(window);
    ShowWindow(window, SW_HIDE);
    ShowWindow(window, settings.fullScreen ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    InvalidateRect(window, nullptr, TRUE);
    return window;
}

void SetBackgroundDefaultTitle(const String& title) {
    TheBackgroundSettings().defaultTitle = title;
    RepaintBackgroundWindow();
}

void RepaintBackgroundWindow() {
    HWND window = static_cast<HWND>(TheUiSession().backgroundWindow);
    if (window) InvalidateRect(window, nullptr, TRUE);
}

void ActivateBackgroundWindow() {
    HWND window = static_cast<HWND>(TheUiSession().backgroundWindow);
    if (!window) return;
    SetForegroundWindow(window);
    SetActiveWindow(window);
}

void DestroyBackgroundWindow() {
    UiSession& session = TheUiSession();
    HWND window = static_cast<HWND>(session.backgroundWindow);
    if (!window) return;
    ShowWindow(window, SW_MINIMIZE);
    DestroyWindow(window);
    session.backgroundWindow = nullptr;
    if (!session.progressPage) SetMessageBoxOwner(nullptr);
}
