// UI driver for end-to-end tests: runs beside the program under test (in the
// same Wine session), starts it with an exact command line, lists its
// top-level windows, reads message boxes and controls, presses buttons, types
// into edits, selects list entries and saves screenshots of the display.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace uidriver {

struct Process {
  HANDLE handle = nullptr;
  DWORD pid = 0;
};

struct WindowInfo {
  HWND hwnd = nullptr;
  std::string class_name;
  std::string title;
  bool visible = false;
};

struct Control {
  int id = 0;
  std::string class_name;
  std::string text;
};

// What a message box (or any dialog) shows.
struct Box {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;               // the message text of a message box
  std::vector<Control> controls;  // every child control, in z-order
};

// Starts `command_line` exactly as given (no re-quoting).
bool Start(const std::string& command_line, Process* process, const char* working_folder = nullptr);
// Waits for the process to end; on time-out it is terminated and false returned.
bool WaitExit(Process* process, int timeout_ms, DWORD* exit_code);
void Kill(Process* process);

std::vector<WindowInfo> TopLevelWindows(DWORD pid);
// Waits for a visible top-level window of the process (of `class_name` when
// given); null on time-out.
HWND WaitForWindow(DWORD pid, const char* class_name, int timeout_ms);
// Waits for a visible dialog (class #32770, which message boxes are) and reads it.
bool WaitForBox(DWORD pid, int timeout_ms, Box* box);
bool ReadBox(HWND dialog, Box* box);

std::string WindowText(HWND hwnd);
std::string ControlText(HWND dialog, int id);
bool PressButton(HWND dialog, int id);
bool TypeText(HWND dialog, int id, const std::string& text);
bool SelectListEntry(HWND dialog, int id, int index);

// Saves the whole display as a PNG file.
bool SaveScreenshot(const std::string& path);

}  // namespace uidriver
