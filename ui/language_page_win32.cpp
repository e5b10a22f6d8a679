// The language page: the script's languages in a list, the user's own one
// pre-selected; every change of the selection makes that language current
// at once and relabels the page (and the background window's title) in it.
#include <windows.h>

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "ui/background_window.h"
#include "ui/language_choice.h"
#include "ui/page_frame_win32.h"
#include "ui/page_ids.h"
#include "ui/ui_texts.h"
#include "ui/wizard_pages.h"

namespace {

const int kNativeNameCapacity = 128;

// The native name of the user's default locale language in the ANSI code
// page, the script's names being 8-bit texts.
String UserLanguageName() {
    wchar_t wide[kNativeNameCapacity] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNATIVELANGNAME, wide, kNativeNameCapacity) > 0) {
        char name[kNativeNameCapacity * 2] = {};
        if (WideCharToMultiByte(CP_ACP, 0, wide, -1, name, sizeof name, nullptr, nullptr) > 0) return String(name);
    }
    char name[kNativeNameCapacity] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SNATIVELANGNAME, name, sizeof name) > 0) return String(name);
    return String();
}

class LanguagePage : public WizardPage {
public:
    LanguagePage() : WizardPage(kPageKindLanguage) {}

protected:
    void OnInit() override {
        InstallScript& script = TheInstallScript();
        HWND list = List();
        for (int32_t i = 0; i < script.languages.Count(); ++i)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(script.languages[i].Text()));
        if (script.LanguageCount() == 0) return;
        int index = PreselectedLanguage(script.languages, UserLanguageName());
        SendMessageA(list, LB_SETCURSEL, WPARAM(index), 0);
        script.currentLanguage = index;
        Relabel();
        RetitleBackground();
    }

    bool OnCommand(int id, int notification) override {
        if (id == kIdLanguageList && notification == LBN_SELCHANGE) {
            ChangeLanguage();
            return true;
        }
        if (id == kIdLanguageList && notification == LBN_DBLCLK) id = kIdOk;
        if (id == kIdOk) {
            InstallScript& script = TheInstallScript();
            if (script.LanguageCount() > 0) {
                int selected = int(SendMessageA(List(), LB_GETCURSEL, 0, 0));
                script.currentLanguage = ClampLanguageIndex(selected, script.LanguageCount());
            }
            End(kPageAccepted);
            return true;
        }
        return false;
    }

private:
    HWND List() const { return GetDlgItem(Window(), kIdLanguageList); }

    void Relabel() {
        FillTableTexts();
        ApplyTitle();
    }

    void ChangeLanguage() {
        InstallScript& script = TheInstallScript();
        int selected = int(SendMessageA(List(), LB_GETCURSEL, 0, 0));
        if (selected < 0 || selected >= script.LanguageCount()) return;
        script.currentLanguage = selected;
        Relabel();
        RetitleBackground();
    }

    // The background's title in the language shown, unless the script keeps
    // the title it started with.
    void RetitleBackground() {
        if (!TheInstallScript().ProductFlag(kFlagKeepTitleOnLanguageChange))
            SetBackgroundDefaultTitle(LanguageText(kLangPageBackgroundTitle));
        RepaintBackgroundWindow();
    }
};

}  // namespace

int ShowLanguagePage() {
    LanguagePage page;
    return page.RunModal();
}
