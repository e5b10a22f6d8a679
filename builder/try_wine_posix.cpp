// The Wine session of `ostrivane try`: processes, the harness, snapshots
// and the UI driver's runs.
#include "builder/try_wine.h"

#include "builder/project_error.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const char kErrNoFolder[] = "can't make a temporary folder";
const char kErrHarness[] = "Wine could not be started:\n";
const char kErrInterrupted[] = "interrupted";
const char kErrCantCopy[] = "can't copy {} into the Wine prefix";
const char kErrRegedit[] = "regedit /E {} ended with {}";

const char kCommandVariable[] = "OST_TRY_COMMAND";
const char kCopyFolder[] = "ostrivane-try";
const char kProgressBarId[] = "1007";
const int kHarnessSeconds = 300;
const int kRegeditSeconds = 120;
const int kSlackSeconds = 30;        // the driver's own time-out comes first
const int kUidriverTimedOut = 124;
const int kUidriverNotStarted = 125;
const int kNotStarted = -1;
const int kTimedOut = -2;

// The registry the comparison covers: the software keys of the machine and
// the user, and the restart-time operations.
const char* const kRegistryRoots[] = {"HKEY_LOCAL_MACHINE\\Software", "HKEY_CURRENT_USER\\Software",
                                      "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Session Manager"};
// The installer's own copy is not part of what it changes.
const char* const kFileNoise[] = {"C:\\ostrivane-try\\"};

volatile sig_atomic_t g_interrupted = 0;
volatile pid_t g_child = 0;

void OnSignal(int)
{
    g_interrupted = 1;
    pid_t child = g_child;
    if (child > 0)
        kill(-child, SIGTERM);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A path of this machine as Wine's programs see it (drive Z: is the root).
std::string WinePath(const std::string& hostPath)
{
    std::string path = "Z:" + fs::absolute(hostPath).lexically_normal().string();
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

typedef std::vector<std::pair<std::string, std::string>> Environment;

// Runs `argv` with `environment` added, stdin empty and both output
// streams into `outPath`; at most `seconds`, and unless `interruptible` is
// false only until the user interrupts.  The exit code, kNotStarted, or
// kTimedOut (the process group is killed then).
int RunProcess(const std::vector<std::string>& argv, const Environment& environment, const std::string& outPath,
               int seconds, bool interruptible = true)
{
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        for (const auto& e : environment)
            setenv(e.first.c_str(), e.second.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    if (pid < 0)
        return kNotStarted;
    setpgid(pid, pid);
    if (interruptible)
        g_child = pid;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    int result = kNotStarted;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : kNotStarted;
            break;
        }
        if (done < 0)
            break;
        if (std::chrono::steady_clock::now() > deadline || (interruptible && g_interrupted)) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            result = kTimedOut;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    g_child = 0;
    return result;
}

// The variables the harness's env file exports ("export NAME='value'").
Environment ReadHarnessEnvironment(const std::string& path)
{
    Environment out;
    std::istringstream lines(ReadText(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 7, "export ") != 0)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string value = line.substr(eq + 1);
        if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
            value = value.substr(1, value.size() - 2);
        out.emplace_back(line.substr(7, eq - 7), value);
    }
    return out;
}

// Reads what the UI driver printed: boxes ("box caption:", "box text:"
// and the text's further lines) and walked dialogs ("dialog NN FILE ...
// title=HEADING", older drivers "caption=").
void ReadDriverOutput(const std::string& text, const std::string& walkShots, TryRun& run)
{
    std::istringstream lines(text);
    std::string line;
    bool inText = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 13, "box caption: ") == 0) {
            run.boxes.emplace_back(line.substr(13), "");
            inText = false;
        } else if (line.compare(0, 10, "box text: ") == 0 && !run.boxes.empty()) {
            run.boxes.back().second = line.substr(10);
            inText = true;
        } else if (line.compare(0, 7, "dialog ") == 0) {
            std::istringstream fields(line.substr(7));
            std::string number;
            fields >> number;
            size_t title = line.find(" title=");
            size_t caption = line.find(" caption=");
            std::string name = title != std::string::npos     ? line.substr(title + 7)
                               : caption != std::string::npos ? line.substr(caption + 9)
                                                              : std::string();
            run.pages.emplace_back((fs::path(walkShots) / (number + ".png")).string(), name);
            inText = false;
        } else if (line.compare(0, 11, "exit code: ") == 0 || line.compare(0, 10, "timed out ") == 0) {
            inText = false;
        } else if (inText) {
            run.boxes.back().second += "\n" + line;
        }
    }
}

}  // namespace

void CatchInterruptions()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() { return g_interrupted != 0; }

WineSession::WineSession(std::string harness, std::string uidriver)
    : harness_(std::move(harness)), uidriver_(std::move(uidriver))
{
}

WineSession::~WineSession() { Stop(); }

bool WineSession::Start(std::string& error)
{
    std::string pattern = (fs::temp_directory_path() / "ostrivane-try-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        error = kErrNoFolder;
        return false;
    }
    folder_ = buffer.data();
    wine_ = folder_ + "/wine";
    started_ = true;
    std::string log = folder_ + "/harness.log";
    int code = RunProcess({"bash", harness_, "start", wine_}, {}, log, kHarnessSeconds);
    environment_ = ReadHarnessEnvironment(wine_ + "/env");
    for (const auto& e : environment_)
        if (e.first == "WINEPREFIX")
            prefix_ = e.second;
    if (code != 0 || prefix_.empty()) {
        error = g_interrupted ? kErrInterrupted : kErrHarness + ReadText(log);
        return false;
    }
    return true;
}

void WineSession::Stop()
{
    if (!started_)
        return;
    started_ = false;
    // Stopping runs even after an interruption: it ends what the start began.
    RunProcess({"bash", harness_, "stop", wine_}, {}, folder_ + "/harness-stop.log", kHarnessSeconds, false);
    std::error_code ignored;
    if (!keep_)
        fs::remove_all(folder_, ignored);
}

std::string WineSession::HostPath(const std::string& windowsPath) const
{
    std::string rest = windowsPath.size() > 3 ? windowsPath.substr(3) : std::string();
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    return prefix_ + "/drive_c/" + rest;
}

bool WineSession::CopyIn(const std::string& installer, const std::vector<std::string>& volumes,
                         std::string& windowsPath, std::string& error)
{
    std::string target = prefix_ + "/drive_c/" + kCopyFolder;
    std::error_code failed;
    fs::create_directories(target, failed);
    std::vector<std::string> files = volumes;
    files.insert(files.begin(), installer);
    for (const std::string& f : files) {
        fs::copy_file(f, target + "/" + fs::path(f).filename().string(), fs::copy_options::overwrite_existing,
                      failed);
        if (failed) {
            error = Fill(kErrCantCopy, {f});
            return false;
        }
    }
    windowsPath = std::string("C:\\") + kCopyFolder + "\\" + fs::path(installer).filename().string();
    return true;
}

FileSnapshot WineSession::Files() const
{
    std::vector<std::string> skipped(std::begin(kFileNoise), std::end(kFileNoise));
    return TakeFileSnapshot(prefix_ + "/drive_c", 'C', skipped);
}

bool WineSession::TakeState(PrefixState& state, const char* label, std::string& error)
{
    state.files = Files();
    state.registry.clear();
    int n = 0;
    for (const char* root : kRegistryRoots) {
        std::string file = folder_ + "/" + label + "-" + std::to_string(++n) + ".reg";
        int code = RunProcess({"wine", "regedit", "/E", WinePath(file), root}, environment_,
                              folder_ + "/regedit.log", kRegeditSeconds);
        std::string bytes = ReadText(file);
        if (g_interrupted) {
            error = kErrInterrupted;
            return false;
        }
        if (code != 0 || bytes.empty()) {
            error = Fill(kErrRegedit, {root, std::to_string(code)});
            return false;
        }
        if (!ParseRegistryExport(bytes, state.registry, error))
            return false;
    }
    return true;
}

TryRun WineSession::Run(const std::string& commandLine, int seconds, const std::string& walkShots)
{
    TryRun run;
    run.command = commandLine;
    Environment environment = environment_;
    // The driver takes the command line from the environment: wine would
    // re-quote it as an argument.
    environment.emplace_back(kCommandVariable, commandLine);
    std::vector<std::string> argv = {"wine", uidriver_};
    if (walkShots.empty()) {
        argv.insert(argv.end(), {"run", "--timeout", std::to_string(seconds * 1000)});
    } else {
        argv.insert(argv.end(), {"walk", "--timeout", std::to_string(seconds * 1000), "--shots", WinePath(walkShots),
                                 "--watch", kProgressBarId, "--uncheck"});
    }
    argv.insert(argv.end(), {"--command-env", kCommandVariable});
    std::string out = folder_ + "/run-" + std::to_string(++runs_) + ".out";
    auto start = std::chrono::steady_clock::now();
    int code = RunProcess(argv, environment, out, seconds + kSlackSeconds);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ReadDriverOutput(ReadText(out), walkShots, run);
    run.started = code != kNotStarted && code != kUidriverNotStarted;
    run.timedOut = code == kTimedOut || code == kUidriverTimedOut;
    if (run.started && !run.timedOut)
        run.exitCode = code;
    return run;
}
