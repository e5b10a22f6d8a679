// The notice fetch end to end: a real installer whose script names notice
// addresses on a loopback server is installed and uninstalled unattended;
// the server sees the GET with "%version%" replaced, the process exit waits
// for the answer, and a refusing or stalled server holds the exit no longer
// than the inactivity limit.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "archive/archive_writer.h"
#include "archive/product_flags.h"
#include "tests/support/loopback_server_win32.h"
#include "net/http_client.h"
#include "tests/support/base_script.h"
#include "uidriver.h"

namespace {

using Clock = std::chrono::steady_clock;
using nettest::LoopbackServer;
using nettest::Reply;

const char kAgentLines[] = "Host: 127.0.0.1\r\nUser-Agent: Nimbla-R 12.2\r\n\r\n";

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string UninstallKey(const std::string& product) {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + product;
}

std::string UninstallValue(const std::string& product, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKey(product).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string();
    char value[4096] = {};
    DWORD size = sizeof value - 1, type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? std::string(value) : std::string();
}

bool FolderExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// An unattended, uninstallable product "2.5" with the given notice
// addresses, written over this build's stub.
bool WriteInstaller(const std::string& path, const std::string& product, const std::string& folder,
                    const std::string& installNotice, const std::string& removalNotice) {
    ArchiveWriter writer;
    writer.script = e2e::BaseScript(product, folder);
    InstallScript& s = writer.script;
    s.productVersion = "2.5";
    s.endTexts[kEndNoticeNewInstall] = installNotice.c_str();
    s.endTexts[kEndNotifyUrl] = removalNotice.c_str();
    writer.AddFile("readme.txt", String("Read me.\r\n"));
    std::string stub = ReadAll(OST_STUB_PATH);
    ArchiveOutput out;
    String error;
    if (stub.empty() || !writer.Build(String(stub.data(), int32_t(stub.size())), out, error)) return false;
    std::ofstream file(path, std::ios::binary);
    file.write(out.executable.Data(), out.executable.Length());
    return bool(file);
}

struct Timed {
    uidriver::RunResult result;
    Clock::time_point ended;
    long long elapsedMs;
};

Timed RunTimed(const std::string& commandLine, int timeoutMs) {
    uidriver::RunOptions options;
    options.timeout_ms = timeoutMs;
    Clock::time_point start = Clock::now();
    Timed timed;
    timed.result = uidriver::RunAnswering(commandLine, options);
    timed.ended = Clock::now();
    timed.elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(timed.ended - start).count();
    return timed;
}

// Installs a product whose notices go to `installNotice` and
// `removalNotice`; uninstalls it with its quiet uninstall command.
class NoticeProduct {
public:
    NoticeProduct(const char* what, const std::string& installNotice, const std::string& removalNotice)
        : product_(std::string("OstrivaneTest Notice ") + std::to_string(GetCurrentProcessId()) + " " + what),
          folder_(scratch_.Path() + "\\App") {
        written_ = WriteInstaller(scratch_.File("setup.exe"), product_, folder_, installNotice, removalNotice);
    }
    ~NoticeProduct() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey(product_).c_str()); }

    bool Written() const { return written_; }
    Timed Install() { return RunTimed("\"" + scratch_.File("setup.exe") + "\" /a", 60000); }
    std::string QuietUninstall() const { return UninstallValue(product_, "QuietUninstallString"); }
    std::string NotifyUrl() const { return UninstallValue(product_, "NotifyURL"); }
    // After the uninstall: its batch removes the folder soon after.
    bool FolderGoneSoon() const {
        for (int i = 0; i < 100 && FolderExists(folder_); ++i) Sleep(100);
        return !FolderExists(folder_);
    }

private:
    uidriver::ScratchFolder scratch_;
    std::string product_;
    std::string folder_;
    bool written_ = false;
};

std::string Address(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

TEST(RemovalNotice, SentAfterInstallAndUninstallAndAwaited) {
    // Both answers come late: a process that did not wait would be gone first.
    Reply late;
    late.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"};
    late.delayMs = 3000;
    LoopbackServer server({late});
    ASSERT_TRUE(server.Listening());
    NoticeProduct product("awaited", Address(server.Port(), "/installed/%version%"),
                          Address(server.Port(), "/removed?v=%version%&p=x"));
    ASSERT_TRUE(product.Written());

    Timed install = product.Install();
    ASSERT_FALSE(install.result.timed_out);
    EXPECT_EQ(install.result.exit_code, 1u);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /installed/2.5 HTTP/1.1\r\n" + std::string(kAgentLines));
    EXPECT_GE(install.ended, server.LastReplySent());
    // The removal address is kept as written; the version goes in at removal.
    EXPECT_EQ(product.NotifyUrl(), Address(server.Port(), "/removed?v=%version%&p=x"));

    std::string quiet = product.QuietUninstall();
    ASSERT_NE(quiet, "");
    Timed uninstall = RunTimed(quiet, 60000);
    ASSERT_FALSE(uninstall.result.timed_out);
    EXPECT_EQ(uninstall.result.exit_code, 0u);
    EXPECT_TRUE(uninstall.result.boxes.empty());
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1], "GET /removed?v=2.5&p=x HTTP/1.1\r\n" + std::string(kAgentLines));
    EXPECT_GE(uninstall.ended, server.LastReplySent());
    EXPECT_TRUE(product.FolderGoneSoon());
}

TEST(RemovalNotice, UnreachableOrStalledServerHoldsTheExitAtMostTheLimit) {
    nettest::RefusingPort refusing;
    Reply silent;
    silent.then = Reply::Then::kStall;
    LoopbackServer stalled({silent}, 150000);
    ASSERT_TRUE(stalled.Listening());
    const struct {
        const char* what;
        int port;
        LoopbackServer* server;
    } cases[] = {
        {"refused", refusing.Port(), nullptr},
        {"stalled", stalled.Port(), &stalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoticeProduct product(c.what, "", Address(c.port, "/gone/%version%"));
        ASSERT_TRUE(product.Written());
        Timed install = product.Install();
        ASSERT_FALSE(install.result.timed_out);
        std::string quiet = product.QuietUninstall();
        ASSERT_NE(quiet, "");
        Timed uninstall = RunTimed(quiet, 120000);
        ASSERT_FALSE(uninstall.result.timed_out);
        EXPECT_EQ(uninstall.result.exit_code, 0u);
        // The inactivity limit, a short grace for the exit, and the run itself.
        EXPECT_LT(uninstall.elapsedMs, static_cast<long long>(kHttpInactivityLimitMs) + 5000 + 15000);
        if (c.server != nullptr) {
            ASSERT_EQ(c.server->Requests().size(), 1u);
            EXPECT_EQ(c.server->Requests()[0], "GET /gone/2.5 HTTP/1.1\r\n" + std::string(kAgentLines));
        }
        EXPECT_TRUE(product.FolderGoneSoon());
    }
}

}  // namespace
