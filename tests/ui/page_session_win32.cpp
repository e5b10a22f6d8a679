#include "tests/ui/page_session_win32.h"

#include <ole2.h>

#include <vector>

#include "archive/install_script.h"
#include "tests/uidriver/uidriver.h"
#include "ui/ui_session.h"

namespace pagetest {
namespace {

const int kTextCount = 120;

void* StubResources() {
    static HMODULE stub = LoadLibraryExA(OST_STUB_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return stub;
}

std::string WinePath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Every visible top-level window of this process but `except`.
std::vector<HWND> OtherWindows(HWND except) {
    std::vector<HWND> found;
    for (const uidriver::WindowInfo& w : uidriver::TopLevelWindows(GetCurrentProcessId()))
        if (w.visible && w.hwnd != except) found.push_back(w.hwnd);
    return found;
}

}  // namespace

void PreparePageSession() {
    InstallScript& script = TheInstallScript();
    script = InstallScript();
    script.productName = "Page Test";
    *script.languages.AddDefault() = "English";
    script.textCount = kTextCount;
    for (int id = 0; id < kTextCount; ++id) {
        String text;
        text.Format("%d:en", id);
        *script.texts.AddDefault() = text;
    }
    UiSession& session = TheUiSession();
    session.instance = StubResources();
    session.backgroundWindow = nullptr;
    session.uninstalling = false;
    session.bannerTitle = "Banner:en";
}

std::string ScreenshotPath(const std::string& name) {
    std::string folder = WinePath(std::string(OST_BINARY_DIR) + "/screenshots");
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name + ".png";
}

void Screenshot(const std::string& name) {
    Sleep(300);
    uidriver::SaveScreenshot(ScreenshotPath(name));
}

HWND WaitForTopWindow(const char* title, HWND except, int timeout_ms) {
    DWORD start = GetTickCount();
    for (;;) {
        for (const uidriver::WindowInfo& w : uidriver::TopLevelWindows(GetCurrentProcessId()))
            if (w.visible && w.hwnd != except && (!title || w.title == title)) return w.hwnd;
        if (int(GetTickCount() - start) >= timeout_ms) return nullptr;
        Sleep(50);
    }
}

bool WaitUntilGone(HWND window, int timeout_ms) {
    DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (int(GetTickCount() - start) >= timeout_ms) return false;
        Sleep(50);
    }
    return true;
}

std::string Text(HWND window) { return uidriver::WindowText(window); }

PageDriver::PageDriver(const char* title, std::function<void(HWND)> action)
    : title_(title), action_(std::move(action)), thread_(&PageDriver::Run, this) {}

PageDriver::~PageDriver() { Finish(); }

bool PageDriver::Finish() {
    if (thread_.joinable()) thread_.join();
    return sawPage_;
}

void PageDriver::Run() {
    HWND page = WaitForTopWindow(title_.c_str(), nullptr, kWaitMs);
    if (!page) return;
    sawPage_ = true;
    action_(page);
    if (WaitUntilGone(page, 3000)) return;
    // Left open: boxes and browsers first, then the page itself.
    for (HWND other : OtherWindows(page)) PostMessageA(other, WM_CLOSE, 0, 0);
    Sleep(200);
    PostMessageA(page, WM_CLOSE, 0, 0);
    WaitUntilGone(page, kWaitMs);
}

}  // namespace pagetest
