// The dialog templates in the built stub: every wizard page template and
// the crash dialog, read from the stub's resources and compared field by
// field with the layout tables below (sizes, styles, font, and each
// control's id, class, style, rectangle and text); the plain folder pages
// that must not exist; and that the system's dialog manager creates every
// template with all its controls.
#include <windows.h>
#include <commctrl.h>
#include <string.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_template.h"
#include "stub_module_win32.h"

namespace {

struct ExpectedControl {
    uint32_t id;
    const char* className;
    uint32_t style;
    int x, y, width, height;
    const char* text;
};

struct ExpectedTemplate {
    std::string name;
    int width, height;
    std::vector<ExpectedControl> controls;
};

typedef std::vector<ExpectedControl> Controls;

Controls Join(std::initializer_list<Controls> parts) {
    Controls all;
    for (const Controls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const uint32_t kPageStyle = 0x90C800C8;

const Controls kPicture = {{1021, "Static", 0x50000000, 4, 4, 94, 188, ""}};
const Controls kSeparator = {{66, "Static", 0x50001000, 4, 196, 272, 1, ""}};
const Controls kBanner = {
    {1032, "Static", 0x50000000, 0, 0, 280, 26, ""},
    {1034, "Static", 0x5002008C, 81, 4, 199, 8, ""},
    {1035, "Static", 0x5002008C, 85, 14, 195, 8, ""},
};
// OK and Cancel at the foot of the full-size pages.
Controls Buttons(uint32_t okStyle) {
    return {{1001, "Button", okStyle, 140, 201, 66, 13, ""}, {1003, "Button", 0x50010000, 210, 201, 66, 13, ""}};
}
const Controls kSummaryBoxes = {
    {1023, "Button", 0x50010003, 0, 0, 0, 0, ""},
    {1025, "Button", 0x50010003, 0, 0, 0, 0, ""},
    {1027, "Button", 0x50010003, 0, 0, 0, 0, ""},
    {1029, "Button", 0x50010003, 0, 0, 0, 0, ""},
};
const Controls kSummaryOk = {{1001, "Button", 0x50010001, 210, 201, 66, 13, "&OK"}};

// Licence and read-me pages differ only in whether OK is the default button.
std::vector<ExpectedTemplate> TextPages(const char* base, uint32_t okStyle) {
    const std::string picture(base), plain = picture + "2", banner = picture + "3";
    return {
        {plain, 280, 218,
         Join({{{1009, "Static", 0x50020080, 4, 4, 272, 16, ""}, {1005, "Edit", 0x50A10804, 4, 24, 272, 168, ""}},
               Buttons(okStyle), kSeparator})},
        {picture, 280, 218,
         Join({kPicture,
               {{1009, "Static", 0x50020080, 102, 4, 174, 24, ""}, {1005, "Edit", 0x50A10804, 102, 32, 174, 160, ""}},
               Buttons(okStyle), kSeparator})},
        {banner, 280, 218,
         Join({{{1009, "Static", 0x50020080, 4, 30, 272, 16, ""}, {1005, "Edit", 0x50A10804, 4, 50, 272, 138, ""}},
               Buttons(okStyle), kSeparator, kBanner})},
    };
}

// The folder pages; the Start-menu ones lack the two space lines.
std::vector<ExpectedTemplate> FolderPages(const char* base, bool spaceLines) {
    const std::string picture(base), banner = picture + "3";
    Controls pictureSpace, bannerSpace;
    if (spaceLines) {
        pictureSpace = {{1036, "Static", 0x50020080, 102, 90, 174, 8, ""},
                        {1037, "Static", 0x50020080, 102, 98, 174, 8, ""}};
        bannerSpace = {{1036, "Static", 0x50020080, 4, 100, 272, 8, ""},
                       {1037, "Static", 0x50020080, 4, 108, 272, 8, ""}};
    }
    return {
        {picture, 280, 218,
         Join({kPicture,
               {{1009, "Static", 0x50020080, 102, 20, 174, 24, ""},
                {1015, "Edit", 0x50810080, 102, 48, 174, 12, ""},
                {1013, "Button", 0x50010000, 210, 64, 66, 13, ""}},
               pictureSpace, Buttons(0x50010001), kSeparator})},
        {banner, 280, 218,
         Join({{{1009, "Static", 0x50020081, 4, 38, 272, 16, ""},
                {1015, "Edit", 0x50810080, 4, 58, 272, 12, ""},
                {1013, "Button", 0x50010000, 210, 74, 66, 13, ""}},
               bannerSpace, Buttons(0x50010001), kSeparator, kBanner})},
    };
}

std::vector<ExpectedTemplate> PageTemplates() {
    std::vector<ExpectedTemplate> all = {
        {"LanguageDlg", 280, 218,
         Join({kPicture,
               {{1009, "Static", 0x50020281, 102, 4, 174, 16, ""}, {1017, "ListBox", 0x50A10001, 102, 24, 174, 168, ""}},
               kSeparator, Buttons(0x50010001)})},
        {"LanguageDlg3", 280, 218,
         Join({{{1009, "Static", 0x50020281, 4, 30, 272, 16, ""}, {1017, "ListBox", 0x50A10001, 54, 50, 172, 138, ""}},
               kSeparator, Buttons(0x50010001), kBanner})},
        {"GreetingDlg", 280, 218,
         Join({kPicture, {{1009, "Static", 0x50020081, 102, 24, 174, 168, ""}}, Buttons(0x50010001), kSeparator})},
        {"GreetingDlg3", 280, 104,
         Join({{{1009, "Static", 0x50020081, 4, 38, 272, 32, ""},
                {1001, "Button", 0x50010001, 140, 87, 66, 13, ""},
                {1003, "Button", 0x50010000, 210, 87, 66, 13, ""},
                {66, "Static", 0x50001000, 4, 82, 272, 1, ""}},
               kBanner})},
        {"ProgressDlg", 280, 218,
         Join({kPicture,
               {{1009, "Static", 0x50020281, 102, 4, 174, 24, ""},
                {1007, "msctls_progress32", 0x50000000, 102, 32, 174, 9, ""},
                {1011, "Static", 0x50020080, 102, 61, 174, 24, ""}},
               kSeparator, {{1003, "Button", 0x50010000, 210, 201, 66, 13, ""}}})},
        {"ProgressDlg2", 195, 73,
         {{1009, "Static", 0x50020080, 5, 4, 185, 8, ""},
          {1007, "msctls_progress32", 0x50000001, 5, 16, 185, 9, ""},
          {1011, "Static", 0x50020080, 5, 30, 185, 16, ""},
          {1003, "Button", 0x50010000, 60, 57, 75, 12, ""}}},
        {"ProgressDlg3", 225, 99,
         Join({{{1009, "Static", 0x50020080, 5, 30, 215, 8, ""},
                {1007, "msctls_progress32", 0x50000001, 5, 42, 215, 9, ""},
                {1011, "Static", 0x50020080, 5, 55, 215, 16, ""},
                {1003, "Button", 0x50010000, 75, 83, 75, 12, ""}},
               kBanner})},
        {"SummaryDlg", 280, 218,
         Join({kPicture, {{1009, "Static", 0x50020281, 102, 4, 174, 24, ""}}, kSummaryBoxes, kSummaryOk, kSeparator})},
        {"SummaryDlg3", 280, 218,
         Join({{{1009, "Static", 0x50020281, 4, 30, 272, 24, ""}}, kSummaryBoxes, kSummaryOk, kSeparator, kBanner})},
        {"MustUninstall", 269, 61,
         {{1009, "Static", 0x50020281, 3, 10, 263, 20, ""},
          {66, "Static", 0x50001000, 3, 40, 263, 1, ""},
          {1001, "Button", 0x50010001, 133, 45, 65, 13, "Uninstall"},
          {1003, "Button", 0x50010000, 201, 45, 65, 13, "Cancel"}}},
    };
    for (auto pages : {TextPages("LicenseDlg", 0x50010000), TextPages("ReadmeDlg", 0x50010001),
                       FolderPages("ChooseDirDlg", true), FolderPages("StartMenuDlg", false)}) {
        all.insert(all.end(), pages.begin(), pages.end());
    }
    return all;
}

bool SameClass(const std::string& actual, const char* expected) { return lstrcmpiA(actual.c_str(), expected) == 0; }

class Templates : public StubModule {
protected:
    // The parsed template of `name`; fails the test when it is missing or
    // malformed.
    static bool Load(const char* name, dialog_template::Dialog& dialog) {
        std::string bytes = Resource(name, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
        EXPECT_FALSE(bytes.empty()) << "no dialog resource " << name;
        if (bytes.empty()) return false;
        std::string error;
        EXPECT_TRUE(dialog_template::Parse(bytes.data(), bytes.size(), dialog, error)) << name << ": " << error;
        return error.empty();
    }

    // Compares the controls of `dialog` with `expected`, whatever their
    // order; `styleMask` limits the style comparison to the given bits.
    static void ExpectControls(const dialog_template::Dialog& dialog, const std::vector<ExpectedControl>& expected,
                               uint32_t styleMask = 0xFFFFFFFF) {
        EXPECT_EQ(dialog.controls.size(), expected.size());
        for (const ExpectedControl& e : expected) {
            SCOPED_TRACE("control " + std::to_string(e.id));
            const dialog_template::Control* found = nullptr;
            int matches = 0;
            for (const dialog_template::Control& c : dialog.controls) {
                if (c.id == e.id) {
                    found = &c;
                    ++matches;
                }
            }
            ASSERT_EQ(matches, 1);
            EXPECT_TRUE(SameClass(found->className, e.className)) << found->className;
            if (styleMask == 0xFFFFFFFF) {
                EXPECT_EQ(found->style, e.style) << std::hex << found->style;
            } else {
                EXPECT_EQ(found->style & e.style, e.style) << std::hex << found->style;
            }
            EXPECT_EQ(found->exStyle, 0u);
            EXPECT_EQ(found->x, e.x);
            EXPECT_EQ(found->y, e.y);
            EXPECT_EQ(found->width, e.width);
            EXPECT_EQ(found->height, e.height);
            EXPECT_EQ(found->text, e.text);
            EXPECT_EQ(found->creationDataSize, 0u);
        }
    }
};

TEST_F(Templates, PageTemplatesMatchTheirTables) {
    std::vector<ExpectedTemplate> pages = PageTemplates();
    ASSERT_EQ(pages.size(), 20u);
    for (const ExpectedTemplate& page : pages) {
        SCOPED_TRACE(page.name);
        dialog_template::Dialog dialog;
        if (!Load(page.name.c_str(), dialog)) continue;
        EXPECT_EQ(dialog.style, kPageStyle) << std::hex << dialog.style;
        EXPECT_EQ(dialog.exStyle, 0u);
        EXPECT_EQ(dialog.width, page.width);
        EXPECT_EQ(dialog.height, page.height);
        EXPECT_TRUE(dialog.hasFont);
        EXPECT_EQ(dialog.typeface, "MS Shell Dlg");
        EXPECT_EQ(dialog.pointSize, 10);
        EXPECT_FALSE(dialog.italic);
        // No visible text of the system is stored in a page template.
        EXPECT_EQ(dialog.caption, "");
        EXPECT_EQ(dialog.menu, "");
        EXPECT_EQ(dialog.className, "");
        ExpectControls(dialog, page.controls);
    }
}

// The banner lines follow the banner area in the template, so that they are
// created above it and drawn after it.
TEST_F(Templates, BannerLinesFollowTheBanner) {
    for (const ExpectedTemplate& page : PageTemplates()) {
        if (page.name.back() != '3') continue;
        SCOPED_TRACE(page.name);
        dialog_template::Dialog dialog;
        if (!Load(page.name.c_str(), dialog)) continue;
        int banner = -1, line1 = -1, line2 = -1;
        for (size_t i = 0; i < dialog.controls.size(); ++i) {
            if (dialog.controls[i].id == 1032) banner = static_cast<int>(i);
            if (dialog.controls[i].id == 1034) line1 = static_cast<int>(i);
            if (dialog.controls[i].id == 1035) line2 = static_cast<int>(i);
        }
        ASSERT_GE(banner, 0);
        EXPECT_GT(line1, banner);
        EXPECT_GT(line2, banner);
    }
}

TEST_F(Templates, NamesAreFoundWithoutRegardToCaseAndPlainFolderPagesAreMissing) {
    const LPCSTR dialogType = MAKEINTRESOURCEA(5);
    EXPECT_NE(FindResourceA(module_, "languagedlg", dialogType), nullptr);
    EXPECT_NE(FindResourceA(module_, "PROGRESSDLG3", dialogType), nullptr);
    EXPECT_NE(FindResourceA(module_, "mustUninstall", dialogType), nullptr);
    for (const char* missing : {"ChooseDirDlg2", "StartMenuDlg2", "GreetingDlg2", "LanguageDlg2", "SummaryDlg2"}) {
        EXPECT_EQ(FindResourceA(module_, missing, dialogType), nullptr) << missing;
    }
}

// The crash dialog: kinds of controls are given by their style bits.
const uint32_t kStatic = 0x50000000;
const uint32_t kReportEdit = 0x50000000 | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY;
const uint32_t kLineEdit = 0x50000000 | ES_AUTOHSCROLL;
const uint32_t kCommentsEdit = 0x50000000 | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN;
const uint32_t kButton = 0x50000000 | WS_TABSTOP;

const std::vector<ExpectedControl> kCrashControls = {
    {2702, "Static", kStatic, 3, 2, 273, 24, ""},
    {2703, "Edit", kReportEdit, 3, 28, 273, 100, ""},
    {2706, "Static", kStatic, 3, 133, 273, 16,
     "Please enter your email address.  This is optional but recommended because reproducing the crash may "
     "require a few questions."},
    {2705, "Edit", kLineEdit, 3, 150, 273, 12, ""},
    {2708, "Static", kStatic, 3, 164, 273, 8, "Comments / steps to reproduce:"},
    {2707, "Edit", kCommentsEdit, 3, 173, 273, 44, ""},
    {66, "Static", kStatic | SS_SUNKEN, 3, 222, 273, 2, ""},
    {2700, "Button", kButton | BS_DEFPUSHBUTTON, 3, 227, 89, 12, "Inform Us"},
    {2704, "Button", kButton, 95, 227, 89, 12, "Copy Report"},
    {2701, "Button", kButton, 188, 227, 89, 12, "Exit"},
};

TEST_F(Templates, CrashDialogMatchesItsLayout) {
    dialog_template::Dialog dialog;
    ASSERT_TRUE(Load("ExceptionDlg", dialog));
    const uint32_t wanted = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    EXPECT_EQ(dialog.style & wanted, wanted) << std::hex << dialog.style;
    EXPECT_EQ(dialog.style & WS_CHILD, 0u);
    EXPECT_EQ(dialog.width, 279);
    EXPECT_EQ(dialog.height, 242);
    EXPECT_EQ(dialog.typeface, "Arial");
    EXPECT_EQ(dialog.pointSize, 10);
    ExpectControls(dialog, kCrashControls, 0);
    // Exactly one default button, and a static style kind (SS_LEFT) for
    // the texts so that they wrap.
    for (const dialog_template::Control& c : dialog.controls) {
        SCOPED_TRACE(c.id);
        if (c.id == 2704 || c.id == 2701) {
            EXPECT_EQ(c.style & 0x0F, static_cast<uint32_t>(BS_PUSHBUTTON));
        }
        if (c.id == 2702 || c.id == 2706 || c.id == 2708) {
            EXPECT_EQ(c.style & SS_TYPEMASK, static_cast<uint32_t>(SS_LEFT));
        }
    }
}

INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

// The dialog manager accepts every template: the window is made, each
// control exists with its class, and the controls keep their styles.
TEST_F(Templates, SystemCreatesEveryTemplate) {
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&classes));
    std::vector<ExpectedTemplate> all = PageTemplates();
    all.push_back({"ExceptionDlg", 279, 242, kCrashControls});
    for (const ExpectedTemplate& page : all) {
        SCOPED_TRACE(page.name);
        // The stored template with only the dialog's WS_VISIBLE cleared:
        // a window that was never shown is destroyed at once under Wine.
        std::string bytes = Resource(page.name.c_str(), MAKEINTRESOURCEA(5));
        ASSERT_GE(bytes.size(), 16u);
        const bool extended = bytes[2] == '\xFF' && bytes[3] == '\xFF';
        uint32_t style;
        memcpy(&style, &bytes[extended ? 12 : 0], 4);
        style &= ~static_cast<uint32_t>(WS_VISIBLE);
        memcpy(&bytes[extended ? 12 : 0], &style, 4);
        std::vector<DWORD> aligned((bytes.size() + 3) / 4);
        memcpy(aligned.data(), bytes.data(), bytes.size());
        HWND window = CreateDialogIndirectParamA(module_, reinterpret_cast<LPCDLGTEMPLATEA>(aligned.data()), nullptr,
                                                 QuietDialogProc, 0);
        ASSERT_NE(window, nullptr) << GetLastError();
        for (const ExpectedControl& e : page.controls) {
            SCOPED_TRACE(e.id);
            HWND control = GetDlgItem(window, e.id);
            ASSERT_NE(control, nullptr);
            char className[64] = "";
            GetClassNameA(control, className, sizeof(className));
            EXPECT_TRUE(SameClass(className, e.className)) << className;
            // The window keeps the template's window style bits, except
            // those the system manages itself: visibility before showing,
            // the border (turned into a client edge) and scroll bars shown
            // only when needed.
            uint32_t style = static_cast<uint32_t>(GetWindowLongA(control, GWL_STYLE));
            uint32_t wanted = e.style & ~static_cast<uint32_t>(WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL);
            EXPECT_EQ(style & wanted & 0xFFFF0000u, wanted & 0xFFFF0000u) << std::hex << style;
        }
        DestroyWindow(window);
    }
}

}  // namespace
