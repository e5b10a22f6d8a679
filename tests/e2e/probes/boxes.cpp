// Probe program for the message boxes: sets up a script with its own button
// words and shows the box its first argument names, so that tests can read
// the labels and answer through the UI driver. The exit code tells the
// answer (or the box's return value).
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "archive/install_script.h"
#include "core/nr_file.h"
#include "engine/exit_installer.h"
#include "engine/install_log.h"
#include "ui/message_boxes.h"

namespace {

void SetText(int id, const char* text) {
    InstallScript& script = TheInstallScript();
    while (script.textCount <= id) {
        script.texts.Add(String());
        script.textCount++;
    }
    script.texts[id] = text;
}

void SetUpScript(const char* language) {
    InstallScript& script = TheInstallScript();
    script.languages.Add(String(language));
    script.currentLanguage = 0;
    script.productName = "Boxed Product";
    SetText(21, "Fehler");
    SetText(40, "Protokoll %s oeffnen?");
    SetText(41, "Fehler aufgetreten");
    SetText(42, "Fertig.");
    SetText(43, "Installation abgeschlossen");
    SetText(49, "Abbrechen");
    SetText(55, "Deinstallation");
    SetText(65, "Einrichtung");
    SetText(79, "Ja");
    SetText(80, "Nein");
    SetText(98, "Abgebrochen.");
    SetText(99, "Bitte %s schliessen (<product>).");
    SetText(100, "Wiederholen");
}

}  // namespace

int main(int argc, char** argv) {
    SetApplicationName("Boxes Probe");
    SetFatalDisplayHook(FatalError);
    const char* mode = argc > 1 ? argv[1] : "";
    const char* argument = argc > 2 ? argv[2] : "";
    InstallScript& script = TheInstallScript();

    if (!strcmp(mode, "russian")) {
        SetUpScript("Russian");
        SetText(79, "\xC4\xE0");          // "Da" in code page 1251
        SetText(80, "\xCD\xE5\xF2");      // "Net"
        return ShowMessage("\xC2\xEE\xEF\xF0\xEE\xF1", "\xD2\xE5\xF1\xF2", kBoxYesNo, nullptr);
    }
    SetUpScript("English");
    if (!strcmp(mode, "yesno")) return AskYesNo("Weiter?", "Frage") ? 10 : 11;
    if (!strcmp(mode, "yesnocancel")) return ShowMessage("Drei?", "", 0x3, nullptr);
    if (!strcmp(mode, "retrycancel")) return ShowMessage("Nochmal?", "Frage", kBoxRetryCancel, nullptr);
    if (!strcmp(mode, "empty-yes")) {
        SetText(79, "");
        return AskYesNo("Leer?", "Frage") ? 10 : 11;
    }
    if (!strcmp(mode, "two-boxes")) {
        // The second box is relabelled too: the hook is installed afresh.
        ShowMessage("Erste", "Frage", kBoxYesNo, nullptr);
        return ShowMessage("Zweite", "Frage", kBoxYesNo, nullptr);
    }
    if (!strcmp(mode, "error")) {
        script.automatic = !strcmp(argument, "silent") || !strcmp(argument, "silent-bit35");
        if (!strcmp(argument, "silent-bit35")) script.SetProductFlag(35, true);
        ShowError("Etwas ging schief.");
        ShowErrorF("Code %d.", 7);
        return 20;
    }
    if (!strcmp(mode, "fatal-silent")) {
        script.automatic = true;
        Fatal("Fatal text %d", 3);
    }
    if (!strcmp(mode, "cancel")) {
        script.automatic = !strcmp(argument, "silent");
        script.uninstall = !strcmp(argument, "uninstall");
        CancelRun();
    }
    if (!strcmp(mode, "close-ask")) {
        // Asks until the window titled by the argument is gone.
        AutoCloseRule rule;
        rule.windowTitle = argument;
        rule.programName = "Target App";
        rule.action = 2;
        rule.phases = 1;
        script.autoCloseRules.Add(rule);
        CloseProgramWindows(1);
        return 30;
    }
    if (!strcmp(mode, "exit-log")) {
        // Leaves the working file's name behind, then exits the orderly way.
        InstallLog& log = TheInstallLog();
        if (!log.Open()) return 40;
        log.WriteText("body\r\n");
        if (SaveFile(String(argument), log.WorkingPath()) != kFileOk) return 41;
        ExitInstaller(1);
    }
    if (!strcmp(mode, "finish")) {
        // The end of a run into the uninstall folder named by the argument.
        const char* variant = argc > 3 ? argv[3] : "";
        script.productVersion = "1.5";
        script.automatic = !strcmp(variant, "silent");
        if (strcmp(variant, "quiet") != 0) script.SetProductFlag(6, true);
        InstallLog& log = TheInstallLog();
        if (!log.Open()) return 40;
        log.SetRunFolders(String("C:\\Boxed"), String(argument));
        String working = log.WorkingPath();
        log.Action("Installing file", String("C:\\Boxed\\a.txt"));
        log.Ok();
        String failures;
        if (!strcmp(variant, "fail")) failures = "Failed: C:\\Boxed\\b.txt\r\nAccess is denied.\r\n\r\n";
        FinishLog(false, true, failures);
        return FileExists(working) ? 51 : 50;
    }
    return 2;
}
