// The installation folder page: the folder edit with its space lines (what
// the installation needs and what the typed path's drive has free, renewed
// on every change) and the folder browser.
#include <windows.h>
#include <shlobj.h>

#include "archive/install_script.h"
#include "archive/product_flags.h"
#include "core/nr_drive.h"
#include "ui/folder_browser_win32.h"
#include "ui/page_frame_win32.h"
#include "ui/page_ids.h"
#include "ui/page_rules.h"
#include "ui/ui_texts.h"
#include "ui/wizard_pages.h"

namespace {

class InstallFolderPage : public WizardPage {
public:
    InstallFolderPage(String& folder, RequiredSizeFunction requiredSize)
        : WizardPage(kPageKindInstallFolder), folder_(folder), requiredSize_(requiredSize) {
        SetTextOptions(false, TheInstallScript().ProductFlag(kFlagStartMenuFolderPage));
    }

protected:
    void OnInit() override {
        SendDlgItemMessageW(Window(), kIdFolderEdit, EM_LIMITTEXT, kMaxTypedFolder, 0);
        SetLanguageText(kIdBrowse, kLangBrowse);
        SetText(kIdFolderEdit, folder_);
        RefreshSpaceLines();
    }

    bool OnCommand(int id, int notification) override {
        if (id == kIdFolderEdit) {
            if (notification == EN_CHANGE) RefreshSpaceLines();
            return true;
        }
        if (id == kIdBrowse) {
            Browse();
            return true;
        }
        if (id == kIdOk) {
            folder_ = Text(kIdFolderEdit);
            End(kPageAccepted);
            return true;
        }
        return false;
    }

private:
    void RefreshSpaceLines() {
        String path = Text(kIdFolderEdit);
        // A typed letter of an empty floppy or card drive must not bring up
        // the system's "no disk" box on every key: such a drive just has no
        // free-space line.
        UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS);
        int64_t needed = requiredSize_ ? requiredSize_(path) : 0;
        char drive = TypedPathDrive(path);
        int64_t freeBytes = -1;
        if (drive) {
            char root[4] = {drive, ':', '\\', 0};
            freeBytes = DiskFreeBytes(root);
        }
        SetErrorMode(errorMode);
        SetText(kIdSpaceNeeded, SpaceLine(LanguageText(kLangSpaceNeeded), needed));
        SetText(kIdSpaceFree, freeBytes >= 0 ? SpaceLine(LanguageText(kLangSpaceFree), freeBytes) : String());
    }

    void Browse() {
        // Products that refuse network folders browse from the desktop
        // without the shared folders; the others from the drives.
        bool refuseNetwork = TheInstallScript().ProductFlag(kFlagRefuseNetworkFolders);
        FolderBrowserRequest request;
        request.owner = Window();
        request.title = LanguageText(kLangFolderBrowserTitle);
        request.root = refuseNetwork ? kBrowseRootDesktop : CSIDL_DRIVES;
        request.showShared = !refuseNetwork;
        request.selection = Text(kIdFolderEdit);
        String chosen;
        if (BrowseForFolder(request, chosen)) SetText(kIdFolderEdit, chosen);
        HWND edit = GetDlgItem(Window(), kIdFolderEdit);
        SendMessageW(Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    }

    String& folder_;
    RequiredSizeFunction requiredSize_;
};

}  // namespace

bool ShowInstallFolderPage(String& folder, RequiredSizeFunction requiredSize) {
    InstallFolderPage page(folder, requiredSize);
    return page.RunModal() != kPageCancelled;
}
