// The wizard end to end: an interactive installation (no /a) of a product
// with two languages, walked through page by page as a user would, in each
// of the three page styles; cancelling on each page; and the interactive
// uninstall with its progress page and completion box. Every text on screen
// is read back through the UI driver; every language text of the product is
// "<id>:en" or "<id>:de", so each control shows which text, in which
// language, it carries.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include "archive/product_flags.h"
#include "e2e_fixture.h"
#include "installer_spec.h"
#include "wizard_driver_win32.h"

namespace {

using wizard::Dialog;
using wizard::Kind;
using wizard::Session;

const int kOk = 1001;
const int kCancel = 1003;
const int kHeading = 1009;
const int kPicture = 1021;
const int kBanner = 1032;
const int kBannerLine1 = 1034;
const int kBannerLine2 = 1035;
const int kTextView = 1005;
const int kBrowse = 1013;
const int kFolderEdit = 1015;
const int kLanguageList = 1017;
const int kSpaceNeeded = 1036;
const int kSpaceFree = 1037;
const int kBoxFirstDocument = 1023;
const int kBoxRunProgram = 1025;
const int kBoxViewLog = 1027;
const int kBoxSecondDocument = 1029;

const char kBannerTitle[] = "Wizard Banner";
const char kTaskbarText[] = "Wizard Taskbar";
const char kStoredStartMenu[] = "Wizard Stored\\Menu";
const char kAppText[] = "the wizard's program";

// Language text `id` as the product carries it in language `lang`.
std::string T(int id, const std::string& lang) { return std::to_string(id) + ":" + lang; }

std::string Licence(const std::string& lang, const std::string& product) {
    // The German licence is UTF-8 with its byte-order mark; the page shows
    // it as wide text, read back here in the ANSI code page.
    return lang == "en" ? "Licence for " + product + "." : "Lizenz f\xFCr " + product + ".";
}
std::string Readme(const std::string& lang, const std::string& product) {
    return (lang == "en" ? "Read me, " : "Lies mich, ") + product + ".";
}
std::string ScriptReadme(const std::string& product) { return "Also read this: " + product + "."; }

// A text as UTF-16LE with its byte-order mark.
String Utf16(const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return String(bytes.data(), int32_t(bytes.size()));
}

// The look a page kind has in a page style.
enum class Look { Missing, Box, Plain, Picture, Banner };

Look LookOf(Kind kind, int style) {
    switch (kind) {
    case Kind::Language:
    case Kind::Summary: return style == 1 ? Look::Picture : Look::Banner;
    case Kind::Greeting: return style == 0 ? Look::Box : style == 1 ? Look::Picture : Look::Banner;
    case Kind::InstallFolder:
    case Kind::StartMenu: return style == 0 ? Look::Missing : style == 1 ? Look::Picture : Look::Banner;
    default: return style == 0 ? Look::Plain : style == 1 ? Look::Picture : Look::Banner;
    }
}

// The page title: the caption, or in the banner look the second banner line
// under the setup caption, with the script's banner title above it.
void ExpectTitle(const Dialog& page, Look look, int titleId, const std::string& lang) {
    EXPECT_EQ(page.Has(kPicture), look == Look::Picture) << page.Caption();
    EXPECT_EQ(page.Has(kBanner), look == Look::Banner) << page.Caption();
    if (look == Look::Banner) {
        EXPECT_EQ(page.Caption(), T(65, lang));
        EXPECT_EQ(page.Text(kBannerLine1), kBannerTitle);
        EXPECT_EQ(page.Text(kBannerLine2), T(titleId, lang));
    } else {
        EXPECT_EQ(page.Caption(), T(titleId, lang));
    }
}

void ExpectButtons(const Dialog& page, int okId, int cancelId, const std::string& lang) {
    EXPECT_EQ(page.Text(kOk), T(okId, lang)) << page.Caption();
    EXPECT_EQ(page.Text(kCancel), T(cancelId, lang)) << page.Caption();
}

bool NextOf(Session& session, Kind kind, Dialog* dialog, HWND skip = nullptr) {
    if (!session.Next(dialog, 30000, skip)) {
        ADD_FAILURE() << "no " << wizard::KindName(kind) << " appeared";
        return false;
    }
    if (dialog->kind != kind) {
        ADD_FAILURE() << "expected the " << wizard::KindName(kind) << ", got the " << wizard::KindName(dialog->kind)
                      << " \"" << dialog->Caption() << "\": " << dialog->box.text;
        return false;
    }
    return true;
}

// Reads the message box that must come next and answers it.
void ExpectBox(Session& session, const std::string& caption, const std::string& text, int press = IDOK,
               HWND skip = nullptr) {
    Dialog box;
    ASSERT_TRUE(NextOf(session, Kind::Box, &box, skip));
    EXPECT_EQ(box.Caption(), caption);
    EXPECT_EQ(box.box.text, text);
    ASSERT_TRUE(session.Press(box, press));
}

void ExpectNoBoxes(const std::vector<uidriver::SeenBox>& boxes) {
    for (const auto& box : boxes) ADD_FAILURE() << "unexpected box \"" << box.caption << "\": " << box.text;
}

bool KeyExists(const std::string& product) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, e2e::UninstallKeyPath(product).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::string ProgramFilesFolder() {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, path);
    return path;
}

// One product of a case: its installer in a scratch folder of its own, the
// folder the script proposes and the marker its end-of-run program writes.
// The uninstall key goes with the object, whatever the case did.
struct WizardProduct {
    e2e::ScratchFolder scratch{"ost wizard"};
    std::string name;
    std::string installer;
    std::string storedFolder;
    std::string marker;

    WizardProduct(const std::string& what, int style) {
        name = "OstrivaneTest Wizard " + std::to_string(GetCurrentProcessId()) + " " + what;
        installer = scratch.File("setup.exe");
        storedFolder = scratch.File("Stored App");
        marker = scratch.File("program ran.txt");
        ArchiveWriter writer;
        InstallScript& s = writer.script;
        s = e2e::BaseScript(name, storedFolder);
        *s.languages.AddDefault() = "Deutsch";
        s.texts.Clear();
        for (int id = 0; id < s.textCount; ++id)
            for (const char* lang : {"en", "de"}) *s.texts.AddDefault() = T(id, lang).c_str();
        auto setText = [&](int id, int language, const std::string& text) {
            s.texts[id * 2 + language] = String(text.data(), int32_t(text.size()));
        };
        setText(18, 0, "18:en \"%s\"");
        setText(18, 1, "18:de \"%s\"");
        setText(63, 0, "Licence for <product>.");
        setText(63, 1, "\xEF\xBB\xBFLizenz f\xC3\xBCr <product>.");
        setText(64, 0, "Read me, <product>.");
        setText(64, 1, "Lies mich, <product>.");
        *s.readmeTexts.AddDefault() = Utf16("Also read this: <product>.");

        s.SetProductFlag(kFlagNoBackgroundWindow, false);
        s.taskbarText = kTaskbarText;
        s.titlePosition = 1;
        s.titleShadow = 2;
        s.topColour = 0x804000;
        s.bottomColour = 0x200000;
        s.bannerTitle = kBannerTitle;
        for (int& pageStyle : s.pageStyles) pageStyle = style;
        s.SetProductFlag(kFlagInstallFolderPage, true);
        s.SetProductFlag(kFlagStartMenuFolderPage, true);
        s.SetProductFlag(kFlagProgressPage, true);
        s.SetProductFlag(kFlagAlwaysWriteLog, true);
        s.SetProductFlag(kFlagSummaryOffersLog, true);
        s.installOptions |= 1u << kOptionFirstDocumentChecked;
        s.minStepTime = 1200;  // keeps the progress page up long enough to be read
        s.startMenuFolder = kStoredStartMenu;
        s.endTexts[kEndFirstDocument] = "%InstallDir%\\first.txt";
        s.endTexts[kEndSecondDocument] = "%InstallDir%\\second.txt";
        s.endTexts[kEndProgram] = ("cmd.exe /c echo ran>\"" + marker + "\"").c_str();
        // The uninstaller's first batch runs while its progress page is up;
        // two seconds of waiting keep the page there long enough to be read.
        s.batches[kBatchUninstall1] = "ping -n 3 127.0.0.1 >nul\r\n";
        s.SetProductFlag(kFlagHideUninstallBatch1, true);
        writer.AddFile("app.txt", String(kAppText));
        writer.AddFile("first.txt", String("first"));
        writer.AddFile("second.txt", String("second"));
        std::string error;
        if (!e2e::WriteInstaller(writer, installer, error)) ADD_FAILURE() << error;
    }
    ~WizardProduct() { e2e::DeleteUninstallKey(name); }

    std::string Command() const { return "\"" + installer + "\""; }
};

// --- The language page ---

void WalkLanguagePage(Session& session, int style, const std::string& finalLang) {
    Dialog page;
    ASSERT_TRUE(NextOf(session, Kind::Language, &page));
    Look look = LookOf(Kind::Language, style);
    HWND background = session.BackgroundWindow();
    ASSERT_TRUE(background) << "no background window";
    EXPECT_EQ(uidriver::WindowText(background), kTaskbarText);

    EXPECT_EQ(wizard::ListEntries(page.hwnd, kLanguageList), (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_EQ(wizard::ListSelection(page.hwnd, kLanguageList), 0);  // the system's language, English
    EXPECT_EQ(page.Text(kHeading), T(82, "en"));
    ExpectButtons(page, 48, 49, "en");
    ExpectTitle(page, look, 94, "en");
    // Choosing Deutsch relabels the page at once and repaints the
    // background window with the German title; English brings both back.
    uint32_t band = wizard::TopBandChecksum(background, 60);
    for (const char* lang : {"de", "en"}) {
        SCOPED_TRACE(lang);
        ASSERT_TRUE(wizard::Select(page, kLanguageList, lang == std::string("de") ? 1 : 0));
        EXPECT_TRUE(wizard::WaitUntil(5000, [&] { return uidriver::ControlText(page.hwnd, kHeading) == T(82, lang); }));
        uidriver::ReadBox(page.hwnd, &page.box);
        ExpectButtons(page, 48, 49, lang);
        if (look == Look::Banner) {
            EXPECT_EQ(page.Text(kBannerLine2), T(94, lang));
            EXPECT_EQ(page.Text(kBannerLine1), kBannerTitle);
        } else {
            EXPECT_EQ(page.Caption(), T(94, lang));
        }
        uint32_t before = band;
        EXPECT_TRUE(wizard::WaitUntil(5000, [&] { return (band = wizard::TopBandChecksum(background, 60)) != before; }))
            << "the background window's title did not follow the language";
        EXPECT_EQ(uidriver::WindowText(background), kTaskbarText);
    }
    if (finalLang == "de") {
        ASSERT_TRUE(wizard::Select(page, kLanguageList, 1));
    }
    ASSERT_TRUE(wizard::WaitUntil(5000, [&] { return uidriver::ControlText(page.hwnd, kHeading) == T(82, finalLang); }));
    ASSERT_TRUE(session.Press(page, kOk));
}

// --- Greeting, licence and read-me pages ---

void WalkGreeting(Session& session, int style, const std::string& lang) {
    Look look = LookOf(Kind::Greeting, style);
    if (look == Look::Box) {
        Dialog box;
        ASSERT_TRUE(NextOf(session, Kind::Box, &box));
        EXPECT_EQ(box.Caption(), T(65, lang));
        EXPECT_EQ(box.box.text, T(1, lang));
        EXPECT_TRUE(box.Has(IDOK) && box.Has(IDCANCEL));
        ASSERT_TRUE(session.Press(box, IDOK));
        return;
    }
    Dialog page;
    ASSERT_TRUE(NextOf(session, Kind::Greeting, &page));
    EXPECT_EQ(page.Text(kHeading), T(1, lang));
    ExpectButtons(page, 48, 49, lang);
    ExpectTitle(page, look, look == Look::Banner ? 103 : 65, lang);
    ASSERT_TRUE(session.Press(page, kOk));
}

void WalkTextPage(Session& session, int style, const std::string& lang, bool licence, const std::string& text) {
    Dialog page;
    ASSERT_TRUE(NextOf(session, Kind::TextPage, &page));
    EXPECT_EQ(page.Text(kTextView), text);
    EXPECT_EQ(page.Text(kHeading), T(licence ? 47 : 51, lang));
    if (licence)
        ExpectButtons(page, 45, 46, lang);
    else
        ExpectButtons(page, 48, 49, lang);
    ExpectTitle(page, LookOf(Kind::TextPage, style), licence ? 44 : 50, lang);
    ASSERT_TRUE(session.Press(page, kOk));
}

// --- Installation folder and Start-menu folder pages ---

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

void ExpectSpaceLine(const std::string& line, int id, const std::string& lang) {
    EXPECT_TRUE(StartsWith(line, T(id, lang) + " ")) << line;
    EXPECT_NE(line.find_first_of("0123456789", T(id, lang).size()), std::string::npos) << line;
}

// The folder page refuses a drive root and the program-files folder with
// their messages, showing the page again with the typed text, and takes a
// good folder.
void WalkFolderPage(Session& session, int style, const std::string& lang, const std::string& proposal,
                    const std::string& chosen) {
    Dialog page;
    ASSERT_TRUE(NextOf(session, Kind::InstallFolder, &page));
    EXPECT_EQ(page.Text(kFolderEdit), proposal);
    EXPECT_EQ(page.Text(kHeading), T(11, lang));
    ExpectButtons(page, 48, 49, lang);  // "Next": the Start-menu page follows
    EXPECT_EQ(page.Text(kBrowse), T(52, lang));
    ExpectSpaceLine(page.Text(kSpaceNeeded), 92, lang);
    ExpectSpaceLine(page.Text(kSpaceFree), 93, lang);
    ExpectTitle(page, LookOf(Kind::InstallFolder, style), 24, lang);

    struct Refusal {
        std::string typed;
        std::string message;
    } refusals[] = {
        {"C:\\", T(17, lang)},
        {ProgramFilesFolder(), T(18, lang) + " \"" + ProgramFilesFolder() + "\""},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.typed);
        ASSERT_TRUE(wizard::Type(page, kFolderEdit, r.typed));
        EXPECT_TRUE(wizard::WaitUntil(3000, [&] {
            return StartsWith(uidriver::ControlText(page.hwnd, kSpaceFree), T(93, lang) + " ");
        })) << uidriver::ControlText(page.hwnd, kSpaceFree);
        ASSERT_TRUE(session.Press(page, kOk));
        ExpectBox(session, T(21, lang), r.message);
        ASSERT_TRUE(NextOf(session, Kind::InstallFolder, &page));
        EXPECT_EQ(page.Text(kFolderEdit), r.typed);
    }
    ASSERT_TRUE(wizard::Type(page, kFolderEdit, chosen));
    ASSERT_TRUE(session.Press(page, kOk));
}

void WalkStartMenuPage(Session& session, int style, const std::string& lang, const std::string& chosen) {
    Dialog page;
    ASSERT_TRUE(NextOf(session, Kind::StartMenu, &page));
    EXPECT_EQ(page.Text(kFolderEdit), kStoredStartMenu);
    EXPECT_EQ(page.Text(kHeading), T(88, lang));
    ExpectButtons(page, 90, 49, lang);
    EXPECT_EQ(page.Text(kBrowse), T(52, lang));
    EXPECT_FALSE(page.Has(kSpaceNeeded));
    ExpectTitle(page, LookOf(Kind::StartMenu, style), 89, lang);

    struct Name {
        const char* typed;
        bool allowed;
    } names[] = {
        {"Tools\\Backup", true}, {"\\Tools", false}, {"Tools\\\\Backup", false}, {"A:B", false},
        {"", true},              {"A;B", false},     {"A*B", false},             {"A\"B", false},
    };
    for (const Name& n : names) {
        SCOPED_TRACE(n.typed);
        ASSERT_TRUE(wizard::Type(page, kFolderEdit, n.typed));
        EXPECT_TRUE(wizard::WaitUntil(3000, [&] { return wizard::IsEnabled(page.hwnd, kOk) == n.allowed; }));
    }
    ASSERT_TRUE(wizard::Type(page, kFolderEdit, chosen));
    ASSERT_TRUE(wizard::WaitUntil(3000, [&] { return wizard::IsEnabled(page.hwnd, kOk); }));
    ASSERT_TRUE(session.Press(page, kOk));
}

// --- Progress and summary ---

void WalkProgressPage(Session& session, int style, const std::string& lang, Dialog* page) {
    ASSERT_TRUE(NextOf(session, Kind::Progress, page));
    EXPECT_EQ(page->Text(kHeading), T(39, lang));
    EXPECT_EQ(page->Text(kCancel), T(49, lang));
    EXPECT_TRUE(wizard::IsEnabled(page->hwnd, kCancel));
    ExpectTitle(*page, LookOf(Kind::Progress, style), 54, lang);
}

void WalkSummaryPage(Session& session, int style, const std::string& lang, HWND progress, bool keepRunProgram) {
    Dialog page;
    ASSERT_TRUE(NextOf(session, Kind::Summary, &page, progress));
    EXPECT_EQ(page.Text(kHeading), T(42, lang));
    EXPECT_EQ(page.Text(kOk), T(95, lang));
    ExpectTitle(page, LookOf(Kind::Summary, style), 43, lang);
    // Offered one under the other in this order, with their initial states.
    struct Offer {
        int id;
        int textId;
        bool checked;
    } offers[] = {{kBoxRunProgram, 84, true}, {kBoxFirstDocument, 83, true}, {kBoxSecondDocument, 87, false},
                  {kBoxViewLog, 85, false}};
    RECT previous = {};
    for (const Offer& o : offers) {
        SCOPED_TRACE(o.id);
        EXPECT_TRUE(wizard::IsVisible(page.hwnd, o.id));
        EXPECT_EQ(page.Text(o.id), T(o.textId, lang));
        EXPECT_EQ(wizard::IsChecked(page.hwnd, o.id), o.checked);
        RECT r = wizard::ControlRect(page.hwnd, o.id);
        EXPECT_GT(r.bottom - r.top, 0);
        if (o.id != kBoxRunProgram) {
            EXPECT_GE(r.top, previous.bottom) << "the boxes must stand one under the other";
            EXPECT_EQ(r.left, previous.left);
        }
        previous = r;
        if (!(keepRunProgram && o.id == kBoxRunProgram)) {
            EXPECT_TRUE(wizard::SetChecked(page.hwnd, o.id, false));
        }
    }
    ASSERT_TRUE(session.Press(page, kOk));
}

// --- Uninstalling ---

// The registered interactive uninstall: the confirmation, the banner
// progress page with its Cancel disabled, then the completion box, all in
// the language of the installation.
void UninstallInteractively(const std::string& command, const std::string& lang) {
    Session session(command);
    ASSERT_TRUE(session.Started()) << command;
    ExpectBox(session, T(55, lang), T(53, lang), IDYES);
    Dialog progress;
    ASSERT_TRUE(NextOf(session, Kind::Progress, &progress));
    SCOPED_TRACE(progress.Describe());
    EXPECT_EQ(progress.Caption(), T(55, lang));
    EXPECT_EQ(progress.Text(kBannerLine1), kBannerTitle);
    EXPECT_EQ(progress.Text(kBannerLine2), T(55, lang));
    EXPECT_EQ(progress.Text(kHeading), T(71, lang));
    EXPECT_EQ(progress.Text(kCancel), T(49, lang));
    EXPECT_FALSE(wizard::IsEnabled(progress.hwnd, kCancel));
    ExpectBox(session, T(15, lang), T(34, lang), IDOK, progress.hwnd);
    DWORD code = 0;
    std::vector<uidriver::SeenBox> unexpected;
    ASSERT_TRUE(session.Finish(&code, &unexpected));
    EXPECT_EQ(code, 0u);
    ExpectNoBoxes(unexpected);
}

struct WalkCase {
    int style;
    const char* lang;     // the language the installation goes on in
    bool keepRunProgram;  // leave "run the program" checked on the summary page
    bool quietUninstall;  // uninstall with the quiet command, else interactively
};

void WalkInstallation(const WalkCase& c) {
    SCOPED_TRACE("style " + std::to_string(c.style) + ", " + c.lang);
    WizardProduct product("s" + std::to_string(c.style), c.style);
    const std::string lang = c.lang;
    bool folderPages = LookOf(Kind::InstallFolder, c.style) != Look::Missing;
    std::string folder = folderPages ? product.scratch.File("Chosen App") : product.storedFolder;
    std::string startMenu = folderPages ? "Wizard Tools\\Backup" : kStoredStartMenu;

    Session session(product.Command());
    ASSERT_TRUE(session.Started());
    WalkLanguagePage(session, c.style, lang);
    WalkGreeting(session, c.style, lang);
    WalkTextPage(session, c.style, lang, true, Licence(lang, product.name));
    WalkTextPage(session, c.style, lang, false, Readme(lang, product.name));
    WalkTextPage(session, c.style, lang, false, ScriptReadme(product.name));
    if (folderPages) {
        WalkFolderPage(session, c.style, lang, product.storedFolder, folder);
        WalkStartMenuPage(session, c.style, lang, startMenu);
    }
    Dialog progress;
    WalkProgressPage(session, c.style, lang, &progress);
    WalkSummaryPage(session, c.style, lang, progress.hwnd, c.keepRunProgram);
    DWORD code = 0;
    std::vector<uidriver::SeenBox> unexpected;
    ASSERT_TRUE(session.Finish(&code, &unexpected));
    EXPECT_EQ(code, 1u);
    ExpectNoBoxes(unexpected);

    // Installed where the user said, registered with the chosen Start-menu
    // folder, logged; the end-of-run program ran only when left checked.
    EXPECT_EQ(e2e::ReadFileText(folder + "\\app.txt"), kAppText);
    EXPECT_TRUE(e2e::FileExists(folder + "\\Uninstall\\Uninstall.DAT"));
    std::string log = e2e::ReadFileText(folder + "\\Uninstall\\Install.LOG");
    EXPECT_NE(log.find("Install location: " + folder + "\r\n"), std::string::npos) << log;
    EXPECT_EQ(e2e::UninstallValue(product.name, "InstallLocation"), folder);
    EXPECT_EQ(e2e::UninstallValue(product.name, "ProductStartMenu"), startMenu);
    if (folderPages) {
        EXPECT_FALSE(e2e::FolderExists(product.storedFolder));
    }
    if (c.keepRunProgram) {
        EXPECT_TRUE(wizard::WaitUntil(10000, [&] { return e2e::FileExists(product.marker); }));
    } else {
        EXPECT_FALSE(wizard::WaitUntil(1500, [&] { return e2e::FileExists(product.marker); }));
    }

    if (c.quietUninstall) {
        // The quiet uninstall asks nothing; only its progress page shows.
        std::string quiet = e2e::UninstallValue(product.name, "QuietUninstallString");
        ASSERT_FALSE(quiet.empty());
        Session uninstall(quiet);
        ASSERT_TRUE(uninstall.Started()) << quiet;
        std::vector<uidriver::SeenBox> boxes;
        ASSERT_TRUE(uninstall.Finish(&code, &boxes, 60000, true));
        EXPECT_EQ(code, 0u);
        ExpectNoBoxes(boxes);
    } else {
        std::string command = e2e::UninstallValue(product.name, "UninstallString");
        ASSERT_FALSE(command.empty());
        UninstallInteractively(command, lang);
    }
    EXPECT_TRUE(wizard::WaitUntil(15000, [&] { return !e2e::FolderExists(folder); })) << folder;
    EXPECT_FALSE(KeyExists(product.name));
}

TEST(Wizard, InteractiveInstallationInEveryPageStyle) {
    const WalkCase cases[] = {
        {0, "en", false, true},
        {1, "de", true, false},
        {2, "en", false, false},
    };
    for (const WalkCase& c : cases) WalkInstallation(c);
}

// --- Cancelling ---

enum class Step { Language, Greeting, Licence, Readme, ScriptReadme, Folder, StartMenu };

const char* StepName(Step step) {
    switch (step) {
    case Step::Language: return "language";
    case Step::Greeting: return "greeting";
    case Step::Licence: return "licence";
    case Step::Readme: return "read-me";
    case Step::ScriptReadme: return "second read-me";
    case Step::Folder: return "folder";
    case Step::StartMenu: return "Start menu";
    }
    return "?";
}

struct CancelCase {
    Step at;
    int style;
    bool closeWindow;   // the title bar's close button instead of Cancel
    bool cancelBox;     // the run says it was cancelled
};

void CancelAt(const CancelCase& c) {
    SCOPED_TRACE(std::string(StepName(c.at)) + " page, style " + std::to_string(c.style) +
                 (c.closeWindow ? ", closed" : ", cancelled"));
    WizardProduct product("cancel", c.style);
    Session session(product.Command());
    ASSERT_TRUE(session.Started());
    struct Stop {
        Step step;
        Kind kind;
    } stops[] = {{Step::Language, Kind::Language}, {Step::Greeting, Kind::Greeting}, {Step::Licence, Kind::TextPage},
                 {Step::Readme, Kind::TextPage},   {Step::ScriptReadme, Kind::TextPage},
                 {Step::Folder, Kind::InstallFolder}, {Step::StartMenu, Kind::StartMenu}};
    for (const Stop& stop : stops) {
        Look look = LookOf(stop.kind, c.style);
        if (look == Look::Missing) continue;
        Dialog dialog;
        ASSERT_TRUE(NextOf(session, look == Look::Box ? Kind::Box : stop.kind, &dialog)) << StepName(stop.step);
        int cancel = look == Look::Box ? IDCANCEL : kCancel;
        int ok = look == Look::Box ? IDOK : kOk;
        if (stop.step != c.at) {
            ASSERT_TRUE(session.Press(dialog, ok)) << StepName(stop.step);
            continue;
        }
        if (c.closeWindow)
            ASSERT_TRUE(session.Close(dialog));
        else
            ASSERT_TRUE(session.Press(dialog, cancel));
        break;
    }
    if (c.cancelBox) ExpectBox(session, T(65, "en"), T(98, "en"));
    DWORD code = 0;
    std::vector<uidriver::SeenBox> unexpected;
    ASSERT_TRUE(session.Finish(&code, &unexpected, 30000));
    EXPECT_EQ(code, 1u);
    ExpectNoBoxes(unexpected);
    // Also after the folder loop created the chosen folder (a cancel on the
    // Start-menu page): it goes again.
    EXPECT_FALSE(e2e::FolderExists(product.storedFolder));
    EXPECT_FALSE(KeyExists(product.name));
    EXPECT_FALSE(e2e::FileExists(product.marker));
}

TEST(Wizard, CancelOnEveryPageChangesNothing) {
    const CancelCase cases[] = {
        {Step::Language, 1, false, false},  {Step::Language, 2, true, false},
        {Step::Greeting, 0, false, false},  {Step::Greeting, 1, true, false},
        {Step::Greeting, 2, false, false},  {Step::Licence, 1, false, false},
        {Step::Licence, 0, true, false},    {Step::Readme, 2, false, false},
        {Step::Readme, 0, false, false},    {Step::Folder, 1, false, true},
        {Step::Folder, 2, true, true},      {Step::StartMenu, 2, false, true},
        {Step::StartMenu, 1, true, true},
    };
    for (const CancelCase& c : cases) CancelAt(c);
}

}  // namespace
