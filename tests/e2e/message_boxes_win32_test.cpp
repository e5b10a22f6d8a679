// The message boxes as a user sees them (read through the UI driver from a
// probe process): the language's button words, the code-page conversion,
// silence in unattended runs, the cancel message, the close-program prompt
// and the exit's removal of the log's working file. Also the matching of
// the close-window rules and the closing of a window of this process.
#include <gtest/gtest.h>

#include <string>

#include "core/nr_file.h"
#include "e2e_fixture.h"
#include "ui/message_boxes.h"

namespace {

struct ProbeRun {
    uidriver::Process process;
    bool started = false;

    explicit ProbeRun(const std::string& arguments) {
        started = uidriver::Start("\"" + e2e::ProbePath("boxes") + "\" " + arguments, &process);
    }
    ~ProbeRun() {
        if (started) uidriver::Kill(&process);
    }
    DWORD Finish() {
        DWORD code = 0xFFFFFFFF;
        EXPECT_TRUE(uidriver::WaitExit(&process, 20000, &code));
        started = false;
        return code;
    }
};

std::string Label(const uidriver::Box& box, int id) {
    for (const auto& control : box.controls)
        if (control.id == id) return control.text;
    return "<missing>";
}

TEST(MessageBoxes, ButtonsCarryTheLanguageWords) {
    struct Case {
        const char* mode;
        std::vector<std::pair<int, std::string>> labels;
        int press;
        DWORD exitCode;
    } cases[] = {
        {"yesno", {{IDYES, "Ja"}, {IDNO, "Nein"}}, IDNO, 11},
        {"yesnocancel", {{IDYES, "Ja"}, {IDNO, "Nein"}, {IDCANCEL, "Abbrechen"}}, IDCANCEL, IDCANCEL},
        {"retrycancel", {{IDRETRY, "Wiederholen"}, {IDCANCEL, "Abbrechen"}}, IDRETRY, IDRETRY},
        {"empty-yes", {{IDYES, ""}, {IDNO, "Nein"}}, IDYES, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ProbeRun run(c.mode);
        ASSERT_TRUE(run.started);
        uidriver::Box box;
        ASSERT_TRUE(uidriver::WaitForBox(run.process.pid, 15000, &box));
        for (const auto& label : c.labels) EXPECT_EQ(Label(box, label.first), label.second);
        uidriver::PressButton(box.hwnd, c.press);
        EXPECT_EQ(run.Finish(), c.exitCode);
    }
}

TEST(MessageBoxes, CaptionDefaultsToTheApplicationTitle) {
    ProbeRun run("yesnocancel");
    uidriver::Box box;
    ASSERT_TRUE(uidriver::WaitForBox(run.process.pid, 15000, &box));
    EXPECT_EQ(box.caption, "Boxes Probe");
    EXPECT_EQ(box.text, "Drei?");
    uidriver::PressButton(box.hwnd, IDYES);
    EXPECT_EQ(run.Finish(), DWORD(IDYES));
}

TEST(MessageBoxes, EveryBoxIsRelabelled) {
    ProbeRun run("two-boxes");
    for (int i = 0; i < 2; i++) {
        uidriver::Box box;
        ASSERT_TRUE(uidriver::WaitForBox(run.process.pid, 15000, &box));
        EXPECT_EQ(Label(box, IDYES), "Ja") << i;
        uidriver::PressButton(box.hwnd, IDNO);
        for (int k = 0; k < 100 && IsWindow(box.hwnd); k++) Sleep(20);
    }
    EXPECT_EQ(run.Finish(), DWORD(IDNO));
}

TEST(MessageBoxes, TextsGoThroughTheLanguageCodePage) {
    ProbeRun run("russian");
    uidriver::Box box;
    ASSERT_TRUE(uidriver::WaitForBox(run.process.pid, 15000, &box));
    wchar_t label[32] = {};
    GetWindowTextW(GetDlgItem(box.hwnd, IDYES), label, 32);
    EXPECT_EQ(std::wstring(label), L"\x0414\x0430");
    wchar_t caption[32] = {};
    GetWindowTextW(box.hwnd, caption, 32);
    EXPECT_EQ(std::wstring(caption), L"\x0422\x0435\x0441\x0442");
    uidriver::PressButton(box.hwnd, IDNO);
    EXPECT_EQ(run.Finish(), DWORD(IDNO));
}

TEST(MessageBoxes, ErrorsAreSilentInUnattendedRunsUnlessAsked) {
    struct Case {
        const char* argument;
        size_t boxes;
    } cases[] = {{"interactive", 2}, {"silent", 0}, {"silent-bit35", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        e2e::Outcome run = e2e::Run("\"" + e2e::ProbePath("boxes") + "\" error " + c.argument);
        ASSERT_FALSE(run.timedOut);
        ASSERT_EQ(run.boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(run.boxes[0].caption, "Fehler");
            EXPECT_EQ(run.boxes[0].text, "Etwas ging schief.");
            EXPECT_EQ(run.boxes[1].text, "Code 7.");
        }
        EXPECT_EQ(run.exitCode, 20u);
    }
}

TEST(MessageBoxes, FatalErrorIsShownEvenWhenSilent) {
    e2e::Outcome run = e2e::Run("\"" + e2e::ProbePath("boxes") + "\" fatal-silent");
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "Fehler");
    EXPECT_EQ(run.boxes[0].text, "Fatal text 3");
    EXPECT_EQ(run.exitCode, 1u);
}

TEST(MessageBoxes, CancelRunTellsAndEnds) {
    struct Case {
        const char* argument;
        size_t boxes;
        const char* caption;
    } cases[] = {{"interactive", 1, "Einrichtung"}, {"uninstall", 1, "Deinstallation"}, {"silent", 0, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        e2e::Outcome run = e2e::Run("\"" + e2e::ProbePath("boxes") + "\" cancel " + c.argument);
        ASSERT_EQ(run.boxes.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(run.boxes[0].caption, c.caption);
        }
        EXPECT_EQ(run.exitCode, 1u);
    }
}

// A top-level window of this process for the close-window rules.
struct TargetWindow {
    HWND hwnd = nullptr;
    explicit TargetWindow(const char* title) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "OstCloseTarget";
        RegisterClassA(&wc);
        hwnd = CreateWindowA("OstCloseTarget", title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                             nullptr, wc.hInstance, nullptr);
    }
    ~TargetWindow() {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
};

void Pump() {
    MSG msg;
    for (int i = 0; i < 20; i++) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
}

TEST(MessageBoxes, CloseProgramPromptRepeatsUntilTheWindowIsGone) {
    TargetWindow target("Ost Target Editor");
    ASSERT_TRUE(target.hwnd);
    ProbeRun run("close-ask \"Ost Target Editor\"");
    for (int round = 0; round < 2; round++) {
        uidriver::Box box;
        ASSERT_TRUE(uidriver::WaitForBox(run.process.pid, 15000, &box));
        EXPECT_EQ(box.caption, "Einrichtung");
        EXPECT_EQ(box.text, "Bitte Target App schliessen (Boxed Product).");
        EXPECT_EQ(Label(box, IDRETRY), "Wiederholen");
        if (round == 1) DestroyWindow(target.hwnd);
        uidriver::PressButton(box.hwnd, IDRETRY);
        for (int k = 0; k < 100 && IsWindow(box.hwnd); k++) Sleep(20);
    }
    EXPECT_EQ(run.Finish(), 30u);
}

TEST(MessageBoxes, ExitDeletesTheLogWorkingFile) {
    e2e::ScratchFolder folder;
    std::string note = folder.File("working.txt");
    ProbeRun run("exit-log \"" + note + "\"");
    EXPECT_EQ(run.Finish(), 1u);
    String working;
    ASSERT_EQ(LoadFile(String(note.c_str()), working), kFileOk);
    ASSERT_FALSE(working.IsEmpty());
    EXPECT_FALSE(FileExists(working)) << working.Text();
}

std::string ReadText(const std::string& path) {
    String text;
    LoadFile(String(path.c_str()), text);
    return std::string(text.Text(), size_t(text.Length()));
}

TEST(EndOfRun, CompletionBoxQuestionAndBlock) {
    struct Case {
        const char* variant;
        int press;
        std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
        bool logWritten;
        const char* closing;
    } cases[] = {
        {"ok", 0, {{"Installation abgeschlossen", "Fertig."}}, true, "\r\nInstallation abgeschlossen\r\n"},
        {"fail", IDNO, {{"Fehler aufgetreten", "Protokoll <log> oeffnen?"}}, true,
         "\r\n*** FAILURE SUMMARY ***\r\nFailed: C:\\Boxed\\b.txt\r\nAccess is denied.\r\n\r\n"},
        {"silent", 0, {}, true, "\r\nInstallation abgeschlossen\r\n"},
        {"quiet", 0, {{"Installation abgeschlossen", "Fertig."}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        e2e::ScratchFolder folder;
        std::string logPath = folder.File("Install.LOG");
        e2e::Outcome run = e2e::Run("\"" + e2e::ProbePath("boxes") + "\" finish \"" + folder.Path() +
                                    "\" " + c.variant, c.press);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 50u) << "the working file must be gone";
        ASSERT_EQ(run.boxes.size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); i++) {
            std::string text = c.boxes[i].second;
            size_t at = text.find("<log>");
            if (at != std::string::npos) text.replace(at, 5, logPath);
            EXPECT_EQ(run.boxes[i].caption, c.boxes[i].first);
            EXPECT_EQ(run.boxes[i].text, text);
        }
        std::string log = ReadText(logPath);
        if (!c.logWritten) {
            EXPECT_EQ(log, "");
            continue;
        }
        EXPECT_EQ(log.rfind("Installation log for: Boxed Product\r\nInstall date: ", 0), 0u) << log;
        std::string middle =
            "\r\nInstall location: C:\\Boxed\r\nInstaller version: 25.1\r\nProduct version: 1.5\r\n"
            "Operating system: ";
        EXPECT_NE(log.find(middle), std::string::npos) << log;
        std::string tail = std::string("\r\n\r\nInstalling file \"C:\\Boxed\\a.txt\"...OK\r\n") + c.closing;
        ASSERT_GE(log.size(), tail.size());
        EXPECT_EQ(log.substr(log.size() - tail.size()), tail) << log;
    }
}

AutoCloseRule Rule(const char* windowClass, const char* title, int action, int phases) {
    AutoCloseRule rule;
    rule.windowClass = windowClass;
    rule.windowTitle = title;
    rule.action = action;
    rule.phases = uint8_t(phases);
    return rule;
}

TEST(CloseRules, Matching) {
    struct Case {
        const char* ruleClass;
        const char* ruleTitle;
        const char* windowClass;
        const char* windowTitle;
        bool matches;
    } cases[] = {
        {"Notepad", "", "Notepad", "anything at all", true},
        {"Notepad", "", "notepad", "anything", false},  // class compared exactly
        {"", "*Editor", "X", "My Editor - file.txt", true},
        {"", "*editor", "X", "My Editor - file.txt", false},
        {"", "Editor", "X", "My Editor - file.txt", false},
        {"", "Editor", "X", "Editor", true},
        {"Other", "Editor", "X", "Editor", true},  // class differs, title decides
        {"", "", "X", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ruleClass) + "/" + c.ruleTitle + " vs " + c.windowTitle);
        EXPECT_EQ(CloseRuleMatches(Rule(c.ruleClass, c.ruleTitle, 0, 1), c.windowClass, c.windowTitle),
                  c.matches);
    }
    Vector<AutoCloseRule> rules;
    rules.Add(Rule("", "*Editor", 3, 2));   // other phase
    rules.Add(Rule("", "*Editor", 5, 1));   // first of the phase
    rules.Add(Rule("Ed", "", 0, 1));
    const AutoCloseRule* found = FindCloseRule(rules, 1, "Ed", "My Editor");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->action, 5);
    EXPECT_EQ(FindCloseRule(rules, 4, "Ed", "My Editor"), nullptr);
}

TEST(CloseRules, CloseRequestReachesTheWindowOfTheFirstRuleOnly) {
    TargetWindow kept("Ost Kept Window");
    TargetWindow closed("Ost Closed Window");
    ASSERT_TRUE(kept.hwnd && closed.hwnd);
    Vector<AutoCloseRule> rules;
    rules.Add(Rule("", "Ost Kept Window", 7, 1));   // no action, but decides first
    rules.Add(Rule("OstCloseTarget", "", kCloseActionClose, 1));
    CloseProgramWindows(rules, 2);  // no rule of this phase
    Pump();
    EXPECT_TRUE(IsWindow(closed.hwnd));
    CloseProgramWindows(rules, 1);
    Pump();
    EXPECT_TRUE(IsWindow(kept.hwnd));
    EXPECT_FALSE(IsWindow(closed.hwnd));
}

TEST(LanguageTexts, FormattingTakesOneTextArgumentOnly) {
    EXPECT_STREQ(FormatLanguageText(String("Open %s now? 100%% %d %s"), "C:\\a.log").Text(),
                 "Open C:\\a.log now? 100% %d %s");
    EXPECT_STREQ(FormatLanguageText(String("trailing %"), "x").Text(), "trailing %");
}

}  // namespace
