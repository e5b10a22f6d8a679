#include "tests/ui/pages_fixture_win32.h"

#include <atomic>
#include <thread>

#include "tests/uidriver/uidriver.h"
#include "ui/background_window.h"
#include "ui/ui_session.h"

namespace pages_test {
namespace {

const char* const kLanguages[] = {"English", "Deutsch"};
const char* const kSuffixes[] = {"en", "de"};
const int kTextCount = 120;
const int kPollMs = 20;

HMODULE StubResources() {
    static HMODULE stub = LoadLibraryExA(OST_STUB_PATH, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return stub;
}

struct PageSearch {
    HWND found = nullptr;
};

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM context) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    reinterpret_cast<PageSearch*>(context)->found = window;
    return FALSE;
}

// A visible dialog of the page's thread, while the page has not ended. Only
// class names and visibility are read: a page busy on its thread cannot
// hold the search up.
HWND WaitForPage(DWORD pageThread, const std::atomic<bool>& pageEnded) {
    DWORD start = GetTickCount();
    while (!pageEnded && int(GetTickCount() - start) < kTimeoutMs) {
        PageSearch search;
        EnumThreadWindows(pageThread, FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(kPollMs);
    }
    return nullptr;
}

std::string WinePath(const std::string& path) {
    std::string result = "Z:" + path;
    for (char& c : result) {
        if (c == '/') c = '\\';
    }
    return result;
}

}  // namespace

void PagesTest::SetUp() {
    savedScript_ = TheInstallScript();
    savedInstance_ = TheUiSession().instance;
    savedDefaultTitle_ = TheBackgroundSettings().defaultTitle;
    ASSERT_NE(StubResources(), nullptr) << OST_STUB_PATH;
    UiSession& session = TheUiSession();
    session.instance = StubResources();
    session.backgroundWindow = nullptr;
    session.progressPage = nullptr;
    session.smallIcon = nullptr;
    session.bannerTitle = "Banner title";
    InstallScript script;
    for (const char* name : kLanguages) *script.languages.AddDefault() = name;
    script.textCount = kTextCount;
    for (int id = 0; id < kTextCount; ++id) {
        for (const char* suffix : kSuffixes) {
            String text;
            text.Format("%d:%s", id, suffix);
            *script.texts.AddDefault() = text;
        }
    }
    script.currentLanguage = 0;
    TheInstallScript() = script;
    SetAllStyles(1);
    TheBackgroundSettings().defaultTitle = "untouched";
}

void PagesTest::TearDown() {
    TheInstallScript() = savedScript_;
    TheUiSession().instance = savedInstance_;
    TheBackgroundSettings().defaultTitle = savedDefaultTitle_;
    TheUiSession().bannerTitle.Clear();
    TheUiSession().smallIcon = nullptr;
}

void PagesTest::SetText(int id, int language, const char* text) {
    InstallScript& script = TheInstallScript();
    script.texts[id * script.LanguageCount() + language] = text;
}

void PagesTest::SetAllStyles(int style) {
    for (int32_t& pageStyle : TheInstallScript().pageStyles) pageStyle = style;
}

int RunDriven(const std::function<int()>& page, const std::function<void(HWND)>& drive) {
    std::atomic<bool> pageEnded(false);
    DWORD pageThread = GetCurrentThreadId();
    std::thread driver([&] {
        HWND window = WaitForPage(pageThread, pageEnded);
        drive(window);
        if (window && !WaitGone(window)) {
            ADD_FAILURE() << "the page is still open after the driver; closing it";
            PostMessageW(window, WM_CLOSE, 0, 0);
        }
    });
    int result = page();
    pageEnded = true;
    driver.join();
    return result;
}

std::wstring WideControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return std::wstring();
    int length = GetWindowTextLengthW(control);
    std::wstring text(size_t(length) + 1, L'\0');
    int got = GetWindowTextW(control, &text[0], length + 1);
    text.resize(got > 0 ? size_t(got) : 0);
    return text;
}

std::string WaitForControlText(HWND dialog, int id, const std::string& expected) {
    std::string text;
    DWORD start = GetTickCount();
    do {
        text = uidriver::ControlText(dialog, id);
        if (text == expected) break;
        Sleep(kPollMs);
    } while (int(GetTickCount() - start) < kTimeoutMs);
    return text;
}

std::string Caption(HWND window) { return uidriver::WindowText(window); }

bool WaitGone(HWND window) {
    DWORD start = GetTickCount();
    while (IsWindow(window) && IsWindowVisible(window)) {
        if (int(GetTickCount() - start) > kTimeoutMs) return false;
        Sleep(kPollMs);
    }
    return true;
}

void Screenshot(const std::string& name) {
    std::string folder = WinePath(std::string(OST_BINARY_DIR) + "/screenshots");
    CreateDirectoryA(folder.c_str(), nullptr);
    // Let the page finish painting first.
    Sleep(300);
    EXPECT_TRUE(uidriver::SaveScreenshot(folder + "\\" + name + ".png")) << name;
}

}  // namespace pages_test
