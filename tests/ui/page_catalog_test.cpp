// Which template each page style picks, and the texts that fill it.
#include <gtest/gtest.h>

#include <string>

#include "ui/page_catalog.h"

namespace {

struct TemplateCase {
    PageKind kind;
    const char* style0;
    const char* style1;
    const char* style2;
};

TEST(PageCatalog, TemplateNamesPerStyle) {
    const TemplateCase cases[] = {
        {kPageKindGreeting, nullptr, "GreetingDlg", "GreetingDlg3"},
        {kPageKindLanguage, "LanguageDlg3", "LanguageDlg", "LanguageDlg3"},
        {kPageKindLicence, "LicenseDlg2", "LicenseDlg", "LicenseDlg3"},
        {kPageKindReadme, "ReadmeDlg2", "ReadmeDlg", "ReadmeDlg3"},
        {kPageKindInstallFolder, "ChooseDirDlg2", "ChooseDirDlg", "ChooseDirDlg3"},
        {kPageKindStartMenu, "StartMenuDlg2", "StartMenuDlg", "StartMenuDlg3"},
        {kPageKindProgress, "ProgressDlg2", "ProgressDlg", "ProgressDlg3"},
        {kPageKindSummary, "SummaryDlg3", "SummaryDlg", "SummaryDlg3"},
        {kPageKindMustUninstall, "MustUninstall", "MustUninstall", "MustUninstall"},
    };
    auto name = [](const char* n) { return std::string(n ? n : "(none)"); };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(name(PageTemplateName(c.kind, 0)), name(c.style0));
        EXPECT_EQ(name(PageTemplateName(c.kind, 1)), name(c.style1));
        EXPECT_EQ(name(PageTemplateName(c.kind, 2)), name(c.style2));
        // Any style number but 0 and 1 is the banner style.
        EXPECT_EQ(name(PageTemplateName(c.kind, 7)), name(c.style2));
        EXPECT_EQ(name(PageTemplateName(c.kind, -1)), name(c.style2));
    }
    EXPECT_EQ(PageTemplateName(kPageKinds, 1), nullptr);
}

TEST(PageCatalog, LooksFollowTheTemplate) {
    EXPECT_EQ(PageTemplateLook(kPageKindLicence, 0), kLookPlain);
    EXPECT_EQ(PageTemplateLook(kPageKindLicence, 1), kLookPicture);
    EXPECT_EQ(PageTemplateLook(kPageKindLicence, 2), kLookBanner);
    // The language page has no plain template: style 0 shows the banner one.
    EXPECT_EQ(PageTemplateLook(kPageKindLanguage, 0), kLookBanner);
    EXPECT_EQ(PageTemplateLook(kPageKindMustUninstall, 2), kLookPlain);
}

TEST(PageCatalog, TextsOfThePages) {
    PageTextIds licence = PageTexts(kPageKindLicence, kLookPicture, false, false);
    EXPECT_EQ(licence.heading, 47);
    EXPECT_EQ(licence.ok, 45);
    EXPECT_EQ(licence.cancel, 46);
    EXPECT_EQ(licence.title, 44);
    EXPECT_EQ(licence.bannerCaption, 65);
    // The greeting's banner line is its own text; the folder page says
    // "Next" when the Start-menu page follows; the uninstaller's progress
    // page has texts of its own.
    EXPECT_EQ(PageTexts(kPageKindGreeting, kLookPicture, false, false).title, 65);
    EXPECT_EQ(PageTexts(kPageKindGreeting, kLookBanner, false, false).title, 103);
    EXPECT_EQ(PageTexts(kPageKindInstallFolder, kLookPicture, false, false).ok, 90);
    EXPECT_EQ(PageTexts(kPageKindInstallFolder, kLookPicture, false, true).ok, 48);
    PageTextIds progress = PageTexts(kPageKindProgress, kLookBanner, true, false);
    EXPECT_EQ(progress.heading, 71);
    EXPECT_EQ(progress.title, 55);
    EXPECT_EQ(progress.bannerCaption, 55);
    EXPECT_EQ(PageTexts(kPageKindProgress, kLookBanner, false, false).heading, 39);
    EXPECT_EQ(PageTexts(kPageKindSummary, kLookPicture, false, false).cancel, -1);
    EXPECT_EQ(PageTexts(kPageKindMustUninstall, kLookPlain, false, false).title, 21);
}

}  // namespace
