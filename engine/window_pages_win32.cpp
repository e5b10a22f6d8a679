// The wizard's real windows behind the run sequence's page interface: each
// call goes to the UI library's page of that kind; the background window's
// title follows the chosen language. Registered by start-up for every run:
// the run itself decides which pages an unattended run shows.
#include "engine/window_pages.h"

#include "archive/install_script.h"
#include "engine/install_log.h"
#include "engine/installer_pages.h"
#include "engine/installer_process.h"
#include "engine/run_checks.h"
#include "engine/run_state.h"
#include "engine/run_texts.h"
#include "ui/background_window.h"
#include "ui/wizard_pages.h"

namespace {

class WindowPages : public InstallerPages {
public:
    int ShowLanguagePage(int currentLanguage) override {
        int result = ::ShowLanguagePage();
        if (result == kPageCancelled) return kPageCancelled;
        return TheInstallScript().currentLanguage;
    }
    bool ShowGreeting(const String& text, const String& caption, int style) override {
        (void)caption;
        (void)style;
        return ::ShowGreeting(text);
    }
    int ShowTextPage(const String& text, bool licence) override { return ::ShowTextPage(licence, text); }
    // Without a folder page in the script's style the proposal is taken as
    // it is; when the run rejects it nobody can type another, so the second
    // call ends the run instead of showing the rejection for ever.
    bool ShowInstallFolderPage(String& folder) override {
        if (!PageIsAvailable(kPageKindInstallFolder)) return InstallerPages::ShowInstallFolderPage(folder);
        return ::ShowInstallFolderPage(folder, RequiredInstallSize);
    }
    bool ShowStartMenuPage(String& folder) override { return ::ShowStartMenuPage(folder); }
    void ShowProgressPage() override { ::ShowProgressPage(); }
    void SetProgress(int position) override { ::SetProgress(position); }
    void SetStatusLine(const String& text) override { ::SetStatus(text); }
    void ClearFileLine() override { ::SetStatus(String()); }
    void CloseProgressPage() override { ::CloseProgressPage(); }
    void ShowMustUninstall(const String& uninstallCommand) override {
        ::ShowMustUninstall(uninstallCommand, TheInstallerProcess().commandLine);
    }
    // The chosen language's title on the background window, brought to the
    // front (also after the close-window rules may have raised others).
    void RefreshBackground() override {
        SetBackgroundDefaultTitle(LanguageText(kLangBackgroundTitle));
        ActivateBackgroundWindow();
    }
};

WindowPages g_windowPages;

void ShowSummary() {
    SummaryAnswers answers;
    ShowSummaryPage(answers);
    RunState& state = TheRunState();
    state.runProgram = answers.runProgram;
    state.openFirstDocument = answers.openFirstDocument;
    state.viewLog = answers.viewLog;
    state.openSecondDocument = answers.openSecondDocument;
}

}  // namespace

void UseWindowPages() {
    SetInstallerPages(&g_windowPages);
    SetSummaryPageFunction(ShowSummary);
}
