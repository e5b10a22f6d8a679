#include "uninstall/uninstall_windows.h"

#include "archive/install_script.h"
#include "ui/background_window.h"
#include "ui/ui_session.h"
#include "ui/wizard_pages.h"
#include "uninstall/uninstall_progress.h"

namespace {

const uint32_t kDefaultPagePlacement = 27;

class UninstallWindows : public UninstallProgress {
public:
    void ShowBackground(const UninstallAppearance& appearance) override {
        BackgroundSettings& settings = TheBackgroundSettings();
        settings.displayTitle = appearance.displayTitle;
        settings.titleSize = appearance.titleSize;
        settings.titleColour = appearance.titleColour;
        settings.titleShadow = appearance.titleShadow;
        settings.hasTopColour = true;
        settings.topColour = appearance.topColour;
        settings.bottomColour = appearance.bottomColour;
        settings.plainColour = appearance.monoColour;
        settings.titlePosition = appearance.titlePosition;
        if (!appearance.titleFont.IsEmpty()) settings.titleFont = appearance.titleFont;
        settings.taskbarText = appearance.taskbarText;
        settings.fullScreen = appearance.fullScreen;
        if (!appearance.picturePath.IsEmpty() && LoadBackgroundPictureFile(appearance.picturePath, settings)) {
            settings.transparentIndex = appearance.transparentColour;
            settings.stretchMode = appearance.stretchMode;
            settings.pictureSize = appearance.pictureSize;
        }
        CreateBackgroundWindow(TheUiSession().instance);
    }
    void ShowPage(const UninstallPageTexts& texts) override {
        // The page takes its texts from the uninstall data's language; only
        // the banner title comes from the record.
        TheUiSession().bannerTitle = texts.bannerTitle;
        // No script tells the uninstaller where its page goes: centred, as
        // an installer's page is by default.
        TheInstallScript().pagePlacement = kDefaultPagePlacement;
        ShowProgressPage();
    }
    void SetStatus(const String& text) override { ::SetStatus(text); }
    void SetPosition(int position) override { SetProgress(position); }
    void ClosePage() override { CloseProgressPage(); }
};

UninstallWindows g_windows;

}  // namespace

void UseUninstallWindows() { SetUninstallProgress(&g_windows); }
