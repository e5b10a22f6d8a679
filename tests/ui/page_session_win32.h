// Wizard pages shown inside a test program: the stub's dialog templates
// (the test program has none of its own), an install script with one
// language whose texts read "<id>:en", and a driver thread that acts on a
// page while the test thread shows it modally.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace pagetest {

const int kWaitMs = 10000;

// Loads the stub as a data file once, puts a fresh one-language script in
// place and resets the UI session's per-run fields.
void PreparePageSession();

// A path under the build's screenshot folder (created on first use).
std::string ScreenshotPath(const std::string& name);
// Saves a screenshot after the windows have had a moment to paint.
void Screenshot(const std::string& name);

// A visible top-level window of this process with this title (any title
// when null) other than `except`; null after `timeout_ms`.
HWND WaitForTopWindow(const char* title, HWND except, int timeout_ms);
// Waits until `window` is gone or hidden; false on time-out.
bool WaitUntilGone(HWND window, int timeout_ms);
std::string Text(HWND window);

// Runs `action` on a second thread once a page titled `title` appears.
// Whatever the action leaves open is closed afterwards, so the page's
// modal call on the test thread always returns.
class PageDriver {
public:
    PageDriver(const char* title, std::function<void(HWND page)> action);
    ~PageDriver();
    PageDriver(const PageDriver&) = delete;
    PageDriver& operator=(const PageDriver&) = delete;
    // Waits for the thread; true when the page appeared.
    bool Finish();

private:
    void Run();

    std::string title_;
    std::function<void(HWND)> action_;
    bool sawPage_ = false;
    std::thread thread_;
};

}  // namespace pagetest
