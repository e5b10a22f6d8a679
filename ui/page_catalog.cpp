#include "ui/page_catalog.h"

namespace {

struct PageNames {
    const char* plain;    // style 0
    const char* picture;  // style 1
    const char* banner;   // any other style
};

// In style order of the script's page kinds. The language and summary pages
// have no plain template: every style but 1 gives the banner one.
const PageNames kPageNames[kPageKinds] = {
    {nullptr, "GreetingDlg", "GreetingDlg3"},
    {"LanguageDlg3", "LanguageDlg", "LanguageDlg3"},
    {"LicenseDlg2", "LicenseDlg", "LicenseDlg3"},
    {"ReadmeDlg2", "ReadmeDlg", "ReadmeDlg3"},
    {"ChooseDirDlg2", "ChooseDirDlg", "ChooseDirDlg3"},
    {"StartMenuDlg2", "StartMenuDlg", "StartMenuDlg3"},
    {"ProgressDlg2", "ProgressDlg", "ProgressDlg3"},
    {"SummaryDlg3", "SummaryDlg", "SummaryDlg3"},
    {"MustUninstall", "MustUninstall", "MustUninstall"},
};

const PageTextIds kPageTextIds[kPageKinds] = {
    {1, 48, 49, 65, 65},     // greeting (banner title 103, below)
    {82, 48, 49, 94, 65},    // language
    {47, 45, 46, 44, 65},    // licence
    {51, 48, 49, 50, 65},    // read-me
    {11, 90, 49, 24, 65},    // installation folder ("Next" 48 when the Start-menu page follows)
    {88, 90, 49, 89, 65},    // Start-menu folder
    {39, -1, 49, 54, 65},    // progress
    {42, 95, -1, 43, 65},    // summary
    {9, 104, 49, 21, -1},    // must uninstall
};

const int kGreetingBannerTitle = 103;
const int kInstallFolderNext = 48;
const int kUninstallProgressHeading = 71;
const int kUninstallProgressTitle = 55;

}  // namespace

const char* PageTemplateName(PageKind kind, int style) {
    if (kind < 0 || kind >= kPageKinds) return nullptr;
    const PageNames& names = kPageNames[kind];
    return style == 0 ? names.plain : style == 1 ? names.picture : names.banner;
}

PageLook PageTemplateLook(PageKind kind, int style) {
    if (kind == kPageKindMustUninstall) return kLookPlain;
    const char* name = PageTemplateName(kind, style);
    if (!name) return kLookPlain;
    const char* end = name;
    while (*end) ++end;
    char last = end[-1];
    return last == '3' ? kLookBanner : last == '2' ? kLookPlain : kLookPicture;
}

PageTextIds PageTexts(PageKind kind, PageLook look, bool uninstalling, bool startMenuFollows) {
    PageTextIds ids = {-1, -1, -1, -1, -1};
    if (kind < 0 || kind >= kPageKinds) return ids;
    ids = kPageTextIds[kind];
    if (kind == kPageKindGreeting && look == kLookBanner) ids.title = kGreetingBannerTitle;
    if (kind == kPageKindInstallFolder && startMenuFollows) ids.ok = kInstallFolderNext;
    if (kind == kPageKindProgress && uninstalling) {
        ids.heading = kUninstallProgressHeading;
        ids.title = kUninstallProgressTitle;
        ids.bannerCaption = kUninstallProgressTitle;
    }
    return ids;
}
