// The wizard pages' in-process tests: the installer stub's resources loaded
// as data, an install script with the languages "English" and "Deutsch"
// whose texts read "<id>:en" and "<id>:de", and a page run on the test
// thread while a second thread drives it through the UI driver.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "archive/install_script.h"
#include "core/nr_string.h"

namespace pages_test {

const int kTimeoutMs = 8000;

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets one text of one language (0 English, 1 Deutsch).
    void SetText(int id, int language, const char* text);
    // Every page kind in this style.
    void SetAllStyles(int style);

private:
    InstallScript savedScript_;
    void* savedInstance_ = nullptr;
    String savedDefaultTitle_;
};

// Runs `page` here while `drive` gets the page's window (null when none
// showed in time) on a second thread. A page still open after `drive` is
// closed with WM_CLOSE and reported as a failure. Returns what `page` did.
int RunDriven(const std::function<int()>& page, const std::function<void(HWND)>& drive);

// The text of a control, read as wide text; and a wait until it equals
// `expected` (returns the text it last read).
std::wstring WideControlText(HWND dialog, int id);
std::string WaitForControlText(HWND dialog, int id, const std::string& expected);
// The window caption (8-bit).
std::string Caption(HWND window);
// Waits until the window is gone; false on time-out.
bool WaitGone(HWND window);
// Saves the screen as build/<dir>/screenshots/<name>.png.
void Screenshot(const std::string& name);

}  // namespace pages_test
