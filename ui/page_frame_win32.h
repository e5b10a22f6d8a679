// What every wizard page has in common: the template chosen by the page
// style, creation through the wide dialog calls (8-bit when the system
// lacks them), the common set-up (Close in the system menu, small icon,
// centring and shrinking, the table's texts, caption or banner lines, the
// left picture or banner painted stretched), texts through the language's
// code page, and the modal or modeless life of the window. A page kind
// derives from WizardPage and adds its own controls and commands.
#pragma once

#include <windows.h>

#include "core/nr_string.h"
#include "ui/page_catalog.h"

class WizardPage {
public:
    explicit WizardPage(PageKind kind);
    virtual ~WizardPage();
    WizardPage(const WizardPage&) = delete;
    WizardPage& operator=(const WizardPage&) = delete;

    // Shows the page modally: 1001, 1003 (also for closing the window) or
    // kPageNotCreated when the template is missing or the dialog call fails.
    int RunModal();
    // Creates the page modeless (owned by the background window); false
    // when it cannot be created.
    bool CreateModeless();
    void Destroy();

    HWND Window() const { return window_; }
    PageKind Kind() const { return kind_; }
    int Style() const { return style_; }
    PageLook Look() const { return look_; }

    // A text of the current language on a control (wide through the
    // language's code page, 8-bit when that fails or is missing).
    void SetText(int id, const String& text);
    void SetLanguageText(int id, int languageId);
    // A control's text in the language's code page.
    String Text(int id) const;
    // The page title: the caption, or in the banner look the second banner
    // line with the banner caption; repaints the window.
    void ApplyTitle();
    // Fills 1009, 1001, 1003 and the title from the page's text table.
    void FillTableTexts();

protected:
    // The page style (the script's number for this kind) and options the
    // text table depends on; called before creation.
    void SetStyle(int style);
    void SetTextOptions(bool uninstalling, bool startMenuFollows);
    // Ends a modal page with `result` (a modeless page ignores it).
    void End(int result);

    // After the common set-up.
    virtual void OnInit() {}
    // A command from a control; true when the page handled it (the common
    // buttons 1001 and 1003 end the page unless handled here).
    virtual bool OnCommand(int id, int notification) { return false; }
    // Any other message; `handled` set when the page answered it.
    virtual INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) { return 0; }
    // Whether the system menu's Close is enabled (not on every page).
    virtual bool HasCloseCommand() const { return true; }
    // Whether the page is centred on the screen (the progress page places
    // itself).
    virtual bool IsCentred() const { return true; }

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void SetUp();
    void AttachPictures();

    PageKind kind_;
    int style_ = 1;
    PageLook look_ = kLookPicture;
    PageTextIds texts_;
    bool uninstalling_ = false;
    bool startMenuFollows_ = false;
    bool modal_ = false;
    HWND window_ = nullptr;
};

// Where the pages' texts are converted: true when the system has the wide
// window calls.
bool PagesUseWideCalls();
// Centres a window on the screen; a window larger than the screen is shrunk
// to it and put at the top left corner.
void CentreOnScreen(HWND window);
// The area pages are placed in: the whole screen with ProductFlags bit 40,
// else the work area (the whole screen when it cannot be read).
RECT PlacementArea();
