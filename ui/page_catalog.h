// Which dialog template each page uses for a page style, the look that
// template has (plain, left picture or banner), and the language texts that
// fill its controls and title. Portable: the page windows read this table.
#pragma once

enum PageKind {
    kPageKindGreeting,
    kPageKindLanguage,
    kPageKindLicence,
    kPageKindReadme,
    kPageKindInstallFolder,
    kPageKindStartMenu,
    kPageKindProgress,
    kPageKindSummary,
    kPageKindMustUninstall,
    kPageKinds
};

enum PageLook {
    kLookPlain = 0,    // no picture ("...2" templates)
    kLookPicture = 1,  // picture at the left
    kLookBanner = 2    // banner across the top ("...3" templates)
};

// The template name of a page kind in a page style; null when the page has
// no template in that style (the greeting in style 0 is a message box).
// "ChooseDirDlg2" and "StartMenuDlg2" are named although the resources hold
// no such templates: those pages then cannot be created.
const char* PageTemplateName(PageKind kind, int style);
// The look of the template chosen for a style.
PageLook PageTemplateLook(PageKind kind, int style);

// Language text ids of a page; -1: the control keeps its text.
struct PageTextIds {
    int heading;        // control 1009
    int ok;             // control 1001
    int cancel;         // control 1003
    int title;          // caption (plain and picture looks) or second banner line
    int bannerCaption;  // caption of the banner look
};

// The texts of a page; `uninstalling` picks the uninstaller's progress
// texts, `startMenuFollows` the folder page's "Next" label.
PageTextIds PageTexts(PageKind kind, PageLook look, bool uninstalling, bool startMenuFollows);
