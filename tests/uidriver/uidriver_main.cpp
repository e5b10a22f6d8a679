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
//   uidriver list PID           lists the process's top-level windows
//   uidriver screenshot FILE    saves the display as a PNG file
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "uidriver.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: uidriver run [--timeout MS] [--press ID] [--screenshot FILE] (-- COMMAND | --command-env VAR)\n"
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (!std::strcmp(argv[1], "run")) return Run(argc, argv);
  if (!std::strcmp(argv[1], "list") && argc == 3) {
    for (const auto& w : uidriver::TopLevelWindows(DWORD(std::strtoul(argv[2], nullptr, 0))))
      std::printf("%p %s%s \"%s\"\n", static_cast<void*>(w.hwnd), w.class_name.c_str(), w.visible ? " visible" : "",
                  w.title.c_str());
    return 0;
  }
  if (!std::strcmp(argv[1], "screenshot") && argc == 3) return uidriver::SaveScreenshot(argv[2]) ? 0 : 1;
  return Usage();
}
