// A crashing installer as its user meets it: the probe sets up the
// installer's crash handling and crashes (an access violation, a stack
// overflow, a second crash inside the crash handler). "Install.LOG" ends
// with "INSTALLER CRASHED!" and the report, the dialog shows the apology and
// the report, Copy Report puts exactly the report on the clipboard, Inform
// Us posts the exact form to a loopback server, and Exit or the close
// command leave the process to the system's crash handling, which ends it
// with the exception code.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/crash/crash_probe_win32.h"
#include "tests/support/loopback_server_win32.h"
#include "tests/uidriver/uidriver.h"

namespace {

using crash_test::CrashProbe;
using crash_test::ReportInLog;

const char kApologyStart[] =
    "We apologize for the inconvenience, but the program has performed an illegal operation and must close.  "
    "Please report this problem to ";
const char kApologyEnd[] = " by clicking the \"Inform Us\" button below.";
const char kEmailLabel[] =
    "Please enter your email address.  This is optional but recommended because reproducing the crash may "
    "require a few questions.";
const char kMailbox[] = "support@example.test";
const char kOrganisation[] = "Example Support Ltd";

size_t CountLines(const std::string& text) {
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
    return lines;
}

// The part of the report from its call stack on.
std::string CallStack(const std::string& report) {
    size_t at = report.find("\r\nCall Stack:\r\n");
    return at == std::string::npos ? std::string() : report.substr(at + 15);
}

std::string ExpectedForm(const std::string& body, const std::string& headers) {
    const char* const names[] = {"from", "body", "subject", "headers"};
    const std::string values[] = {kMailbox, body, "Exception - Installer 25.1: probe_crash.exe", headers};
    std::string form;
    for (int i = 0; i < 4; ++i)
        form += std::string("--AaB03x\r\nContent-Disposition: form-data; name=\"") + names[i] + "\"\r\n\r\n" +
                values[i] + "\r\n";
    return form + "--AaB03x--\r\n";
}

// The address the crash reports of a test go to.
std::string EndpointOf(const nettest::LoopbackServer& server) {
    return "http://127.0.0.1:" + std::to_string(server.Port()) + "/support/crash";
}

// The request the server received against the form it should carry.
void ExpectPostedForm(const std::string& request, const std::string& form) {
    size_t headEnd = request.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos) << request;
    std::string head = request.substr(0, headEnd + 2);
    EXPECT_EQ(head.rfind("POST /support/crash HTTP/1.1\r\nHost: 127.0.0.1", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nContent-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: " +
                        std::to_string(form.size()) + "\r\n"),
              std::string::npos)
        << head;
    EXPECT_EQ(request.substr(headEnd + 4, form.size()), form);
}

// The texts every crash dialog shows, the report's start, and the log that
// ends with it; returns the report.
std::string ExpectDialogAndLog(HWND dialog, const CrashProbe& probe, const std::string& organisation,
                               const char* exceptionLine) {
    uidriver::Box box;
    EXPECT_TRUE(uidriver::ReadBox(dialog, &box));
    EXPECT_EQ(box.caption, "Illegal Operation");
    EXPECT_EQ(uidriver::ControlText(dialog, 2702), kApologyStart + organisation + kApologyEnd);
    EXPECT_EQ(uidriver::ControlText(dialog, 2706), kEmailLabel);
    EXPECT_EQ(uidriver::ControlText(dialog, 2708), "Comments / steps to reproduce:");
    EXPECT_EQ(uidriver::ControlText(dialog, 2700), "Inform Us");
    EXPECT_EQ(uidriver::ControlText(dialog, 2704), "Copy Report");
    EXPECT_EQ(uidriver::ControlText(dialog, 2701), "Exit");
    std::string report = uidriver::ControlText(dialog, 2703);
    EXPECT_EQ(report.rfind(std::string(exceptionLine) + "\r\n\r\nProduct: Crash Probe \r\n", 0), 0u) << report;
    EXPECT_NE(report.find("\r\nModules:\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\\probe_crash.exe\r\n"), std::string::npos) << report;

    std::string log = probe.LogText();
    EXPECT_NE(log.find("Installation log for: "), std::string::npos) << log;
    EXPECT_NE(log.find("Installing file \"C:\\Crash Product\\readme.txt\"...OK\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("*** FAILURE SUMMARY ***\r\n\r\n\r\nINSTALLER CRASHED!\r\n"), std::string::npos) << log;
    EXPECT_EQ(ReportInLog(log), report);
    return report;
}

TEST(CrashDialog, AccessViolationIsLoggedShownCopiedAndLeftToTheSystem) {
    CrashProbe probe("access-violation", crash_test::StubPath());
    ASSERT_TRUE(probe.Started());
    HWND dialog = probe.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    // The stub carries no crash settings: no organisation, no mailbox.
    std::string report = ExpectDialogAndLog(dialog, probe, "", "Exception: Illegal memory access.");
    EXPECT_FALSE(crash_test::IsEnabled(dialog, 2700));
    EXPECT_TRUE(crash_test::IsEnabled(dialog, 2704));
    size_t address = report.find("\r\nAddress: ");
    ASSERT_NE(address, std::string::npos);
    const std::string lines = "\r\nModule: probe_crash.exe\r\nRead/write: write\r\nMemory address: 00000000\r\nThread ID: ";
    EXPECT_EQ(report.substr(address + 19, lines.size()), lines) << report;
    // The call stack starts in the crashing function and goes on to main.
    std::string stack = CallStack(report);
    EXPECT_EQ(stack.find(" PROBE_CRASH.EXE CrashProbeWriteToNull"), 17u) << stack;
    EXPECT_NE(stack.find(" PROBE_CRASH.EXE main\r\n"), std::string::npos) << stack;

    // Copy Report, twice: the clipboard holds the report only, the dialog stays.
    crash_test::ClearClipboard();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(uidriver::PressButton(dialog, 2704));
        Sleep(300);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(crash_test::ClipboardText(), report);
    }
    crash_test::ClearClipboard();
    // A disabled Inform Us does nothing.
    uidriver::PressButton(dialog, 2700);
    Sleep(300);
    EXPECT_TRUE(IsWindowVisible(dialog));

    ASSERT_TRUE(uidriver::PressButton(dialog, 2701));
    DWORD code = 0;
    bool systemHandling = false;
    ASSERT_TRUE(probe.WaitForEnd(&code, &systemHandling));
    EXPECT_TRUE(systemHandling);
    EXPECT_EQ(code, 0xC0000005u);
}

TEST(CrashDialog, StackOverflowIsReportedAndInformUsPostsTheForm) {
    uidriver::ScratchFolder scratch("ost crash build");
    nettest::LoopbackServer server({nettest::Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")},
                                   crash_test::kTimeoutMs);
    ASSERT_TRUE(server.Listening());
    std::string installer, error;
    ASSERT_TRUE(crash_test::BuildInstallerWithCrashSettings(scratch, EndpointOf(server), kMailbox,
                                                            kOrganisation, &installer, &error))
        << error;
    CrashProbe probe("stack-overflow", installer);
    ASSERT_TRUE(probe.Started());
    HWND dialog = probe.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    std::string report = ExpectDialogAndLog(dialog, probe, kOrganisation, "Exception: Stack overflow.");
    EXPECT_TRUE(crash_test::IsEnabled(dialog, 2700));
    std::string stack = CallStack(report);
    EXPECT_NE(stack.find(" PROBE_CRASH.EXE CrashProbeRecurse\r\n"), std::string::npos) << stack;
    EXPECT_EQ(CountLines(stack), 128u) << stack;

    const std::string comments = "Pressed Next.\r\nThen it closed.";
    ASSERT_TRUE(uidriver::TypeText(dialog, 2705, "a.b"));
    ASSERT_TRUE(uidriver::TypeText(dialog, 2707, comments));
    ASSERT_TRUE(uidriver::PressButton(dialog, 2700));
    ASSERT_TRUE(server.WaitForRequests(1, crash_test::kTimeoutMs));
    ExpectPostedForm(server.Requests()[0], ExpectedForm(report + "\r\nEmail: a.b\r\n\r\nComments:\r\n" + comments,
                                          "X-Quillmoor-Internal: 2\r\nX-Exception-Email: a.b\r\nReply-To: a.b\r\n"));
    // After a submission the process ends quietly, with the exception code.
    DWORD code = 0;
    bool systemHandling = true;
    ASSERT_TRUE(probe.WaitForEnd(&code, &systemHandling));
    EXPECT_FALSE(systemHandling);
    EXPECT_EQ(code, 0xC00000FDu);
}

TEST(CrashDialog, ACrashInsideTheHandlerEndsTheProcessWithoutASecondDialog) {
    uidriver::ScratchFolder scratch("ost crash build");
    nettest::LoopbackServer server({nettest::Answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")},
                                   crash_test::kTimeoutMs);
    ASSERT_TRUE(server.Listening());
    std::string installer, error;
    ASSERT_TRUE(crash_test::BuildInstallerWithCrashSettings(scratch, EndpointOf(server), kMailbox,
                                                            kOrganisation, &installer, &error))
        << error;
    CrashProbe probe("handler-crash", installer);
    ASSERT_TRUE(probe.Started());
    HWND dialog = probe.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    std::string report = ExpectDialogAndLog(dialog, probe, kOrganisation, "Exception: Illegal memory access.");
    // Nothing entered: the headers are the internal line, the body the report.
    ASSERT_TRUE(uidriver::PressButton(dialog, 2700));
    ASSERT_TRUE(server.WaitForRequests(1, crash_test::kTimeoutMs));
    ExpectPostedForm(server.Requests()[0], ExpectedForm(report, "X-Quillmoor-Internal: 2\r\n"));

    // The second fault goes to the system's handling, whatever that shows.
    EXPECT_FALSE(probe.ShowsAnotherDialog(3000));
    DWORD code = 0;
    bool systemHandling = false;
    ASSERT_TRUE(probe.WaitForEnd(&code, &systemHandling));
    EXPECT_EQ(code, 0xC0000005u);
    std::string log = probe.LogText();
    EXPECT_EQ(log.find("INSTALLER CRASHED!"), log.rfind("INSTALLER CRASHED!")) << log;
}

TEST(CrashDialog, TheCloseCommandLeavesTheCrashToTheSystem) {
    CrashProbe probe("access-violation", crash_test::StubPath());
    ASSERT_TRUE(probe.Started());
    HWND dialog = probe.WaitForDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0));
    DWORD code = 0;
    bool systemHandling = false;
    ASSERT_TRUE(probe.WaitForEnd(&code, &systemHandling));
    EXPECT_TRUE(systemHandling);
    EXPECT_EQ(code, 0xC0000005u);
}

}  // namespace
