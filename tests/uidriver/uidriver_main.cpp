// `uidriver`: the UI driver as a command for scripts and demonstrations.
//
//   uidriver run [--timeout MS] [--press ID] [--screenshot FILE] -- COMMAND LINE
//   uidriver run [options] --command-env VAR
//       starts COMMAND LINE exactly as written after " -- " (or as held by the
//       environment variable VAR: wine re-quotes arguments that hold spaces or
//       quotes, an environment variable arrives untouched), prints every box
//       it shows (caption and text), answers each by pressing button ID (the
//       box's first button by default), and exits with the program's exit
//       code (124 when it did not end within the time-out).
//   uidriver walk [--timeout MS] [--shots DIR] [--press ID] [--select ID=INDEX]
//                 [--watch ID] [--uncheck] [--background FILE] [--settle MS]
//                 (-- COMMAND LINE | --command-env VAR)
//       starts the program and walks its dialogs one after another: in each
//       it first selects entry INDEX of list ID (when the dialog has that
//       list), saves a screenshot of the display as DIR/NN.png and prints
//       "dialog NN FILE X Y WIDTH HEIGHT ids=ID,ID,... title=TITLE" (the
//       title is the second banner line of a banner page, else the caption),
//       unchecks every check box with --uncheck, then presses button ID
//       (--press, default 1001) or, in a dialog without it, its first
//       button. A dialog with a control of id --watch (a progress page) is
//       photographed and left alone. --background FILE hides the first
//       dialog for one screenshot of what is behind it. Waits --settle MS
//       (default 400) for painting before each screenshot.
//   uidriver list PID           lists the process's top-level windows
//   uidriver screenshot FILE    saves the display as a PNG file
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "uidriver.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: uidriver run [--timeout MS] [--press ID] [--screenshot FILE] (-- COMMAND | --command-env VAR)\n"
                       "       uidriver walk [--timeout MS] [--shots DIR] [--press ID] [--select ID=INDEX] [--watch ID]\n"
                       "                     [--uncheck] [--background FILE] [--settle MS] (-- COMMAND | --command-env VAR)\n"
                       "       uidriver list PID\n       uidriver screenshot FILE\n");
  return 2;
}

// The command to start is taken from our own raw command line so that its
// quoting arrives untouched.
std::string RawCommandAfterSeparator() {
  const char* line = GetCommandLineA();
  const char* sep = std::strstr(line, " -- ");
  return sep ? std::string(sep + 4) : std::string();
}

struct PrintState {
  std::string screenshot;
};

void PrintBox(const uidriver::Box& box, void* context) {
  auto* state = static_cast<PrintState*>(context);
  std::printf("box caption: %s\nbox text: %s\n", box.caption.c_str(), box.text.c_str());
  std::fflush(stdout);
  if (!state->screenshot.empty()) {
    uidriver::SaveScreenshot(state->screenshot);
    state->screenshot.clear();
  }
}

int Run(int argc, char** argv) {
  int timeout_ms = 30000, press = 0;
  std::string screenshot, command;
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (!std::strcmp(argv[i], "--command-env") && i + 1 < argc) {
      const char* value = std::getenv(argv[++i]);
      command = value ? value : "";
      continue;
    }
    if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) timeout_ms = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--press") && i + 1 < argc) press = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
    else return Usage();
  }
  if (command.empty()) command = RawCommandAfterSeparator();
  if (command.empty()) return Usage();
  PrintState state{screenshot};
  uidriver::RunOptions options;
  options.press = press;
  options.timeout_ms = timeout_ms;
  options.on_box = PrintBox;
  options.on_box_context = &state;
  uidriver::RunResult result = uidriver::RunAnswering(command, options);
  if (!result.started) {
    std::fprintf(stderr, "uidriver: cannot start: %s (error %lu)\n", command.c_str(), GetLastError());
    return 125;
  }
  if (result.timed_out) {
    std::printf("timed out after %d ms\n", timeout_ms);
    return 124;
  }
  std::printf("exit code: %lu\n", result.exit_code);
  return int(result.exit_code);
}


// The second line of a wizard page's banner: the page title in the banner look.
const int kBannerTitleLine = 1035;

struct WalkOptions {
  int timeout_ms = 120000;
  int settle_ms = 400;
  int press = 1001;
  int select_list = 0;
  int select_index = -1;
  int watch = 0;
  bool uncheck = false;
  std::string shots = ".";
  std::string background;
};

bool HasControl(const uidriver::Box& box, int id) {
  if (!id) return false;
  for (const auto& c : box.controls)
    if (c.id == id) return true;
  return false;
}

HWND NextDialog(DWORD pid, const std::set<HWND>& done) {
  for (const auto& w : uidriver::TopLevelWindows(pid))
    if (w.visible && w.class_name == "#32770" && !done.count(w.hwnd)) return w.hwnd;
  return nullptr;
}

void UncheckAll(HWND dialog) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    LONG kind = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
    if (lstrcmpiA(cls, "Button") == 0 && (kind == BS_AUTOCHECKBOX || kind == BS_CHECKBOX))
      SendMessageA(child, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

int Walk(int argc, char** argv) {
  WalkOptions o;
  std::string command;
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const char* a = argv[i];
    bool more = i + 1 < argc;
    if (!std::strcmp(a, "--command-env") && more) {
      const char* value = std::getenv(argv[++i]);
      command = value ? value : "";
    } else if (!std::strcmp(a, "--timeout") && more) o.timeout_ms = std::atoi(argv[++i]);
    else if (!std::strcmp(a, "--settle") && more) o.settle_ms = std::atoi(argv[++i]);
    else if (!std::strcmp(a, "--press") && more) o.press = std::atoi(argv[++i]);
    else if (!std::strcmp(a, "--watch") && more) o.watch = std::atoi(argv[++i]);
    else if (!std::strcmp(a, "--shots") && more) o.shots = argv[++i];
    else if (!std::strcmp(a, "--background") && more) o.background = argv[++i];
    else if (!std::strcmp(a, "--uncheck")) o.uncheck = true;
    else if (!std::strcmp(a, "--select") && more) {
      if (std::sscanf(argv[++i], "%d=%d", &o.select_list, &o.select_index) != 2) return Usage();
    } else return Usage();
  }
  if (command.empty()) command = RawCommandAfterSeparator();
  if (command.empty()) return Usage();
  uidriver::Process process;
  if (!uidriver::Start(command, &process)) {
    std::fprintf(stderr, "uidriver: cannot start: %s (error %lu)\n", command.c_str(), GetLastError());
    return 125;
  }
  std::set<HWND> done;
  int count = 0;
  DWORD start = GetTickCount();
  while (WaitForSingleObject(process.handle, 50) != WAIT_OBJECT_0) {
    if (int(GetTickCount() - start) > o.timeout_ms) {
      uidriver::Kill(&process);
      std::printf("timed out after %d ms\n", o.timeout_ms);
      return 124;
    }
    HWND dialog = NextDialog(process.pid, done);
    if (!dialog) continue;
    done.insert(dialog);
    // A watched dialog (a progress page) may live only a moment: its
    // rectangle is taken and it is photographed at once, before its
    // controls are read (reading waits for the program's thread). The
    // others get the full pause to paint first.
    RECT r = {};
    for (int i = 0; i < 20 && IsWindow(dialog) && GetWindowRect(dialog, &r) && r.right <= r.left; ++i) Sleep(25);
    bool watched = o.watch && GetDlgItem(dialog, o.watch);
    char name[32];
    std::snprintf(name, sizeof name, "%02d.png", count + 1);
    std::string file = o.shots + "\\" + name;
    if (watched) {
      Sleep(100);
      uidriver::SaveScreenshot(file);
    } else {
      Sleep(DWORD(o.settle_ms));
    }
    uidriver::Box box;
    if (!uidriver::ReadBox(dialog, &box)) continue;
    ++count;
    if (!watched && HasControl(box, o.select_list)) {
      uidriver::SelectListEntry(dialog, o.select_list, o.select_index);
      Sleep(DWORD(o.settle_ms));
      uidriver::ReadBox(dialog, &box);
    }
    if (count == 1 && !o.background.empty()) {
      ShowWindow(dialog, SW_HIDE);
      Sleep(DWORD(o.settle_ms));
      uidriver::SaveScreenshot(o.background);
      ShowWindow(dialog, SW_SHOW);
      Sleep(DWORD(o.settle_ms));
    }
    RECT now = {};
    if (!watched && GetWindowRect(dialog, &now) && now.right > now.left) r = now;
    if (!watched) uidriver::SaveScreenshot(file);
    std::string ids;
    for (const auto& c : box.controls) ids += (ids.empty() ? "" : ",") + std::to_string(c.id);
    // The title a user reads: the second banner line of a banner page, else the caption.
    std::string title = box.caption;
    for (const auto& c : box.controls)
      if (c.id == kBannerTitleLine && !c.text.empty()) title = c.text;
    std::printf("dialog %02d %s %ld %ld %ld %ld ids=%s title=%s\n", count, file.c_str(), r.left, r.top,
                r.right - r.left, r.bottom - r.top, ids.c_str(), title.c_str());
    std::fflush(stdout);
    if (watched) continue;
    if (o.uncheck) UncheckAll(dialog);
    uidriver::PressButton(dialog, HasControl(box, o.press) ? o.press : uidriver::FirstButton(box));
    for (int i = 0; i < 250 && IsWindow(dialog) && IsWindowVisible(dialog); ++i) Sleep(20);
  }
  DWORD code = 0;
  uidriver::WaitExit(&process, 5000, &code);
  std::printf("exit code: %lu\n", code);
  return int(code);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (!std::strcmp(argv[1], "run")) return Run(argc, argv);
  if (!std::strcmp(argv[1], "walk")) return Walk(argc, argv);
  if (!std::strcmp(argv[1], "list") && argc == 3) {
    for (const auto& w : uidriver::TopLevelWindows(DWORD(std::strtoul(argv[2], nullptr, 0))))
      std::printf("%p %s%s \"%s\"\n", static_cast<void*>(w.hwnd), w.class_name.c_str(), w.visible ? " visible" : "",
                  w.title.c_str());
    return 0;
  }
  if (!std::strcmp(argv[1], "screenshot") && argc == 3) return uidriver::SaveScreenshot(argv[2]) ? 0 : 1;
  return Usage();
}
