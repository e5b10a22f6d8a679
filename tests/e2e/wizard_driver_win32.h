// Driving the installer's wizard from outside: a running installer, the
// dialogs it shows one after another (pages and message boxes, told apart
// by their controls), and what a user reads and does on them: texts,
// enabled and checked states, list entries, buttons, closing a window, and
// the pixels of the background window's title band.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "uidriver.h"

namespace wizard {

enum class Kind { Language, Greeting, TextPage, InstallFolder, StartMenu, Progress, Summary, Box };
const char* KindName(Kind kind);

// One dialog as it was read.
struct Dialog {
    HWND hwnd = nullptr;
    Kind kind = Kind::Box;
    uidriver::Box box;
    std::string Caption() const { return box.caption; }
    // The text of control `id` ("<missing>" when the dialog has no such control).
    std::string Text(int id) const;
    bool Has(int id) const;
    // Caption and every control (id, class, text), for failure messages.
    std::string Describe() const;
};

// A control's live state, read through the window functions.
bool IsEnabled(HWND dialog, int id);
bool IsVisible(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);
bool SetChecked(HWND dialog, int id, bool checked);
RECT ControlRect(HWND dialog, int id);
// A list box's entries and its selected index (-1: none).
std::vector<std::string> ListEntries(HWND dialog, int id);
int ListSelection(HWND dialog, int id);
// Waits until `predicate` holds (polling every 50 ms); false on time-out.
template <typename Predicate>
bool WaitUntil(int timeoutMs, Predicate predicate) {
    DWORD start = GetTickCount();
    for (;;) {
        if (predicate()) return true;
        if (int(GetTickCount() - start) >= timeoutMs) return false;
        Sleep(50);
    }
}

// An installer (or uninstaller) started for one case; killed when the
// object goes if it is still running.
class Session {
public:
    explicit Session(const std::string& commandLine);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Started() const { return started_; }
    DWORD Pid() const { return process_.pid; }

    // Waits for a visible dialog of the process other than `skip` (the
    // progress page that stays behind a question, say) and reads it. False
    // on time-out or when the process ended first.
    bool Next(Dialog* dialog, int timeoutMs = 20000, HWND skip = nullptr);
    // Presses a button and waits until the dialog has gone (or is hidden).
    bool Press(const Dialog& dialog, int id, int timeoutMs = 10000);
    // Closes the dialog as its title bar's close button does.
    bool Close(const Dialog& dialog, int timeoutMs = 10000);
    // Waits for the process to end. Dialogs still coming up are recorded
    // and answered with their first button so the run cannot hang; with
    // `allowProgress` progress pages are left to close by themselves.
    bool Finish(DWORD* exitCode, std::vector<uidriver::SeenBox>* unexpected, int timeoutMs = 60000,
                bool allowProgress = false);
    // The background window ("OSEA Window Class" or "SEA Window Class").
    HWND BackgroundWindow(int timeoutMs = 10000) const;

private:
    uidriver::Process process_;
    bool started_ = false;
};

// A checksum of the screen pixels of the top `height` rows of a window:
// changes when the title drawn there changes.
uint32_t TopBandChecksum(HWND window, int height);

// Sets an edit control's text (the control reports the change as typing does).
bool Type(const Dialog& dialog, int id, const std::string& text);
// Selects a list entry as a click does.
bool Select(const Dialog& dialog, int id, int index);

}  // namespace wizard
