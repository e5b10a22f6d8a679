// The wizard pages as the run sequence sees them. The run talks to pages
// only through this interface; the window implementation registers itself
// with SetInstallerPages. Until one is registered every page is answered the
// way an unattended run would go: the stored defaults are accepted, and a
// folder the run rejects ends the run (nobody could type another).
#pragma once

#include "core/nr_string.h"
#include "ui/wizard_pages.h"

class InstallerPages {
public:
    virtual ~InstallerPages() {}
    // Returns the chosen language index, or kPageCancelled.
    virtual int ShowLanguagePage(int currentLanguage) { return currentLanguage; }
    virtual bool ShowGreeting(const String& text, const String& caption, int style) { return true; }
    // A licence or read-me text; kPageCancelled when the user cancels.
    virtual int ShowTextPage(const String& text, bool licence) { return 0; }
    // The folder page; `folder` holds the proposal and receives the answer.
    virtual bool ShowInstallFolderPage(String& folder) { return !folderPageShown_ && (folderPageShown_ = true); }
    virtual bool ShowStartMenuPage(String& folder) { return true; }
    virtual void ShowProgressPage() {}
    virtual void SetProgress(int position) {}
    // Shows a status line on the progress page.
    virtual void SetStatusLine(const String& text) {}
    // The status line of language text `id`.
    void SetStatusText(int id);
    virtual void ClearFileLine() {}
    virtual void CloseProgressPage() {}
    // The page that asks for the earlier version to be removed first.
    virtual void ShowMustUninstall(const String& uninstallCommand) {}
    // Repaints the background window after a language change.
    virtual void RefreshBackground() {}

private:
    bool folderPageShown_ = false;
};

InstallerPages& ThePages();
void SetInstallerPages(InstallerPages* pages);
