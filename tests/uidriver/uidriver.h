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

// Starts `command_line` exactly as given (no re-quoting); `application`
// names the program when it is not the command line's first word.
bool Start(const std::string& command_line, Process* process, const char* working_folder = nullptr,
           const char* application = nullptr);
// Waits for the process to end; on time-out it is terminated and false returned.
bool WaitExit(Process* process, int timeout_ms, DWORD* exit_code);
void Kill(Process* process);

std::vector<WindowInfo> TopLevelWindows(DWORD pid);
// Waits for a visible top-level window of the process (of `class_name` when
// given); null on time-out.
HWND WaitForWindow(DWORD pid, const char* class_name, int timeout_ms);
// Waits for a visible dialog (class #32770, which message boxes and wizard
// pages are; never the progress page) and reads it.
bool WaitForBox(DWORD pid, int timeout_ms, Box* box);
bool ReadBox(HWND dialog, Box* box);

std::string WindowText(HWND hwnd);
std::string ControlText(HWND dialog, int id);
bool PressButton(HWND dialog, int id);
bool TypeText(HWND dialog, int id, const std::string& text);
bool SelectListEntry(HWND dialog, int id, int index);

// Saves the whole display as a PNG file.
bool SaveScreenshot(const std::string& path);

// A box as a run saw it.
struct SeenBox {
  std::string caption;
  std::string text;
};

// The installer's wizard pages: a page's positive button and its heading.
const int kPageAcceptId = 1001;
const int kPageHeadingId = 1009;
const int kProgressBarId = 1007;

struct RunResult {
  std::vector<SeenBox> boxes;     // message boxes, answered
  std::vector<SeenBox> pages;     // wizard pages (caption, heading), accepted
  unsigned long exit_code = 0;
  bool started = false;
  bool timed_out = false;
};

struct RunOptions {
  int press = 0;               // button for every box; 0: the box's first button
  int timeout_ms = 30000;      // then the process is killed
  const char* application = nullptr;
  // Called for each box before it is answered (printing, screenshots).
  void (*on_box)(const Box& box, void* context) = nullptr;
  void* on_box_context = nullptr;
};

// Starts the command line, answers every box it shows, accepts every wizard
// page, and waits for its end.
RunResult RunAnswering(const std::string& command_line, const RunOptions& options = RunOptions());

// True when a dialog is one of the installer's wizard pages (it has the
// page's positive button).
bool IsWizardPage(const Box& box);
// The first button of a box (IDOK when it has none).
int FirstButton(const Box& box);

// A folder of its own under the temporary folder, removed with everything
// in it when the object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* prefix = "ost test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

}  // namespace uidriver
