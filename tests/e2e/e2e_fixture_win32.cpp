#include "e2e_fixture.h"

#include <windows.h>

namespace e2e {

std::string StubPath() { return OST_STUB_PATH; }

std::string ProbePath(const char* name) { return std::string(OST_PROBE_DIR) + "\\probe_" + name + ".exe"; }

Outcome Run(const std::string& commandLine, int press, int timeoutMs) {
    uidriver::RunOptions options;
    options.press = press;
    options.timeout_ms = timeoutMs;
    uidriver::RunResult result = uidriver::RunAnswering(commandLine, options);
    Outcome outcome;
    outcome.boxes = result.boxes;
    outcome.exitCode = result.started ? result.exit_code : 0xFFFFFFFFul;
    outcome.timedOut = result.timed_out;
    return outcome;
}

bool CopyTo(const std::string& from, const std::string& to) { return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0; }

}  // namespace e2e
