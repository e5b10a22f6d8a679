// The Start-menu folder page: the folder name relative to the Programs
// folder (all users' or the user's, by the shortcut mode), OK only for a
// name the Start menu can take, and the folder browser rooted there.
#include <windows.h>
#include <shlobj.h>

#include "archive/install_script.h"
#include "ui/folder_browser_win32.h"
#include "ui/page_frame_win32.h"
#include "ui/page_ids.h"
#include "ui/ui_texts.h"
#include "ui/wizard_pages.h"

namespace {

const int kShortcutsForAllUsers = 1;

// `path` relative to `root` ("" for the root itself); false when the path
// lies elsewhere.
bool RelativeToRoot(const String& path, const String& root, String& relative) {
    if (root.IsEmpty() || !path.BeginsWith(root.Text(), true)) return false;
    String rest = path.Substring(root.Length());
    if (!rest.IsEmpty() && !rest.FirstCharIs('\\') && !root.LastCharIs('\\')) return false;
    rest.TrimLeftChar('\\');
    relative = rest;
    return true;
}

class StartMenuPage : public WizardPage {
public:
    explicit StartMenuPage(String& folder) : WizardPage(kPageKindStartMenu), folder_(folder) {}

protected:
    void OnInit() override {
        SendDlgItemMessageW(Window(), kIdFolderEdit, EM_LIMITTEXT, kMaxTypedFolder, 0);
        SetLanguageText(kIdBrowse, kLangBrowse);
        SetText(kIdFolderEdit, folder_);
        UpdateOk();
    }

    bool OnCommand(int id, int notification) override {
        if (id == kIdFolderEdit) {
            if (notification == EN_CHANGE) UpdateOk();
            return true;
        }
        if (id == kIdBrowse) {
            Browse();
            return true;
        }
        if (id == kIdOk) {
            // Enter reaches here even while OK is disabled.
            String name = Text(kIdFolderEdit);
            if (!IsValidStartMenuName(name)) return true;
            folder_ = name;
            End(kPageAccepted);
            return true;
        }
        return false;
    }

private:
    void UpdateOk() { EnableWindow(GetDlgItem(Window(), kIdOk), IsValidStartMenuName(Text(kIdFolderEdit))); }

    void Browse() {
        int root = TheInstallScript().shortcutMode == kShortcutsForAllUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS;
        String rootPath = SpecialFolderPath(root);
        FolderBrowserRequest request;
        request.owner = Window();
        request.title = LanguageText(kLangStartMenuBrowserTitle);
        request.root = root;
        request.selection = rootPath;
        String typed = Text(kIdFolderEdit);
        if (!rootPath.IsEmpty() && !typed.IsEmpty()) {
            request.selection.EnsureTrailingChar('\\');
            request.selection.Append(typed);
        }
        String chosen, relative;
        if (BrowseForFolder(request, chosen) && RelativeToRoot(chosen, rootPath, relative))
            SetText(kIdFolderEdit, relative);
        HWND edit = GetDlgItem(Window(), kIdFolderEdit);
        SendMessageW(Window(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    }

    String& folder_;
};

}  // namespace

bool ShowStartMenuPage(String& folder) {
    StartMenuPage page(folder);
    return page.RunModal() != kPageCancelled;
}
