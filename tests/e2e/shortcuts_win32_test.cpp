// Shortcuts end to end: an installer written over the real stub makes its
// links with /a; each link is read back through the shell's link object
// (target, arguments, working folder, icon, show command), the log and the
// uninstall record are checked, then the registered quiet uninstall must
// take every link and its folders away, but no folder that holds anything
// else. Every link and folder a case makes is removed afterwards, also when
// the case fails.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "archive/product_flags.h"
#include "e2e_fixture.h"
#include "installer_spec.h"

namespace {

// The places of one case: {programs}, {desktop}, {startup} (of the case's
// shortcut mode), {folder} (the installation folder), {group} (the case's
// Start-menu folder), {tag} (unique to the case).
struct Places {
    std::string programs, desktop, startup, folder, group, tag;

    std::string Fill(std::string text) const {
        const std::pair<const char*, const std::string*> names[] = {
            {"{programs}", &programs}, {"{desktop}", &desktop}, {"{startup}", &startup},
            {"{folder}", &folder},     {"{group}", &group},     {"{tag}", &tag}};
        for (const auto& n : names) {
            std::string key = n.first;
            for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), *n.second);
        }
        return text;
    }
};

struct PayloadFile {
    const char* name;
    uint32_t kind;
    uint32_t options;  // bit 0 desktop, bit 1 Start menu
    const char* caption;
    const char* arguments;
    const char* workingFolder;
    const char* icon;
    const char* destination;
};

// A link that must exist after the installation. Texts may hold the
// placeholders of Places::Fill.
struct ExpectedLink {
    std::string path;
    std::string target;
    std::string arguments;
    std::string workingFolder;
    std::string icon;  // empty: the target's own
    int show;
    bool permanent;    // stays after the uninstall
};

struct LinkCase {
    const char* what;
    bool allUsers;
    std::function<void(InstallScript&)> adjust;  // texts already filled
    std::vector<PayloadFile> files;
    std::vector<ExpectedLink> links;
    std::vector<std::string> absent;           // paths that must not exist
    std::vector<std::string> recordLines;      // lines of Uninstall.DAT
    std::vector<std::string> logLines;
    std::vector<std::string> foreignFiles;     // put there before the uninstall; they stay
    std::vector<std::string> goneAfterUninstall;
    std::function<void(const Places&)> afterInstall;  // further checks of the machine
};

std::string ShellFolder(int csidl) {
    char path[MAX_PATH] = {};
    SHGetSpecialFolderPathA(nullptr, path, csidl, TRUE);
    return path;
}

void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
}

// Removes what a case may have left: its links, foreign files and the
// folders named after the case (whole), and its uninstall key.
struct CaseCleanup {
    std::vector<std::string> files;
    std::vector<std::string> trees;
    std::string product;
    ~CaseCleanup() {
        for (const std::string& f : files) {
            SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(f.c_str());
        }
        for (const std::string& t : trees) RemoveTree(t);
        e2e::DeleteUninstallKey(product);
    }
};

struct LinkFacts {
    bool loaded = false;
    std::string target, arguments, workingFolder, icon;
    int iconIndex = -1;
    int show = 0;
};

LinkFacts ReadLink(const std::string& path) {
    LinkFacts facts;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return facts;
    IPersistFile* file = nullptr;
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(wide, STGM_READ))) {
        char text[1024] = {};
        facts.loaded = true;
        link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH);
        facts.target = text;
        text[0] = 0;
        link->GetArguments(text, sizeof text);
        facts.arguments = text;
        text[0] = 0;
        link->GetWorkingDirectory(text, sizeof text);
        facts.workingFolder = text;
        text[0] = 0;
        link->GetIconLocation(text, sizeof text, &facts.iconIndex);
        facts.icon = text;
    }
    if (file) file->Release();
    link->Release();
    // The show command as the file stores it (the 32-bit field at offset 60
    // of the link header): Wine's link object does not load it back.
    std::string bytes = e2e::ReadFileText(path);
    if (bytes.size() >= 64) memcpy(&facts.show, bytes.data() + 60, 4);
    return facts;
}

bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

// Wine hands every saved link to its menu builder, which would copy the
// test links into the menus and desktop of the host session. The builder is
// switched off in the machine's own settings while the cases run (the
// environment of a started program does not reach Wine's loader); on
// Windows the value means nothing.
class MenuBuilderOff {
public:
    MenuBuilderOff() {
        if (RegCreateKeyA(HKEY_CURRENT_USER, kKey, &key_) != ERROR_SUCCESS) return;
        added_ = RegQueryValueExA(key_, kName, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS &&
                 RegSetValueExA(key_, kName, 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1) == ERROR_SUCCESS;
    }
    ~MenuBuilderOff() {
        if (added_) RegDeleteValueA(key_, kName);
        if (key_) RegCloseKey(key_);
    }

private:
    static constexpr const char* kKey = "Software\\Wine\\DllOverrides";
    static constexpr const char* kName = "winemenubuilder.exe";
    HKEY key_ = nullptr;
    bool added_ = false;
};

void RunCase(const LinkCase& c, int index) {
    SCOPED_TRACE(c.what);
    e2e::ScratchFolder scratch;
    std::string pid = std::to_string(GetCurrentProcessId());
    Places places;
    places.programs = ShellFolder(c.allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS);
    places.desktop = ShellFolder(c.allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY);
    places.startup = ShellFolder(c.allUsers ? CSIDL_COMMON_STARTUP : CSIDL_STARTUP);
    places.folder = scratch.Path() + "\\App";
    places.tag = pid + "-" + std::to_string(index);
    places.group = "OstrivaneTest Lnk " + places.tag;
    std::string product = "OstrivaneTest Lnk " + places.tag;

    CaseCleanup cleanup;
    cleanup.product = product;
    cleanup.trees.push_back(places.programs + "\\" + places.group);
    cleanup.trees.push_back(places.desktop + "\\Lnk Desk " + places.tag);
    cleanup.trees.push_back(places.startup + "\\Lnk Tool " + places.tag);
    for (const ExpectedLink& l : c.links) cleanup.files.push_back(places.Fill(l.path));
    for (const std::string& a : c.absent) cleanup.files.push_back(places.Fill(a));
    for (const std::string& f : c.foreignFiles) cleanup.files.push_back(places.Fill(f));

    ArchiveWriter writer;
    writer.script = e2e::BaseScript(product, places.folder);
    InstallScript& s = writer.script;
    s.startMenuFolder = places.group.c_str();
    s.shortcutMode = c.allUsers ? 1 : 0;
    s.SetProductFlag(kFlagAlwaysWriteLog, true);
    s.SetProductFlag(kFlagDetailedLog, true);
    s.texts[31] = "Could not write";
    s.texts[33] = "Uninstall Lnk";
    s.texts[38] = "Start %s";
    s.texts[86] = "Lnk Log";
    if (c.adjust) c.adjust(s);
    s.desktopFolderName = places.Fill(s.desktopFolderName.Text()).c_str();
    s.rootShortcutCaption = places.Fill(s.rootShortcutCaption.Text()).c_str();
    for (int32_t i = 0; i < s.shortcuts.Count(); ++i) {
        ShortcutEntry& e = s.shortcuts[i];
        e.caption = places.Fill(e.caption.Text()).c_str();
        e.extraFolder = places.Fill(e.extraFolder.Text()).c_str();
    }
    for (const PayloadFile& f : c.files) {
        ArchiveFile& file = writer.AddFile(f.name, String(f.name));
        file.record.kind = f.kind;
        file.record.options = f.options;
        file.record.version = places.Fill(f.caption).c_str();
        file.record.arguments = f.arguments;
        file.record.workingFolder = f.workingFolder;
        file.record.icon = f.icon;
        file.record.destination = f.destination;
    }
    std::string installer = scratch.File("setup.exe");
    std::string error;
    ASSERT_TRUE(e2e::WriteInstaller(writer, installer, error)) << error;

    e2e::Outcome run = e2e::Run("\"" + installer + "\" /a", 0, 60000);
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(run.boxes.empty());
    std::string log = e2e::ReadFileText(places.folder + "\\Uninstall\\Install.LOG");
    std::string record = e2e::ReadFileText(places.folder + "\\Uninstall\\Uninstall.DAT");

    for (const PayloadFile& f : c.files) {
        std::string path = places.folder + "\\" + (*f.destination ? f.destination : "") + f.name;
        EXPECT_EQ(e2e::ReadFileText(path), f.name) << path;
    }
    for (const ExpectedLink& l : c.links) {
        std::string path = places.Fill(l.path);
        SCOPED_TRACE(path);
        LinkFacts facts = ReadLink(path);
        ASSERT_TRUE(facts.loaded) << log;
        EXPECT_TRUE(SamePath(facts.target, places.Fill(l.target))) << facts.target;
        EXPECT_EQ(facts.arguments, places.Fill(l.arguments));
        EXPECT_TRUE(SamePath(facts.workingFolder, places.Fill(l.workingFolder))) << facts.workingFolder;
        std::string icon = places.Fill(l.icon.empty() ? l.target : l.icon);
        EXPECT_TRUE(SamePath(facts.icon, icon)) << facts.icon;
        EXPECT_EQ(facts.iconIndex, 0);
        EXPECT_EQ(facts.show, l.show);
        // A permanent link is never recorded for removal.
        EXPECT_EQ(record.find(path + "\r\n") == std::string::npos, l.permanent) << record;
    }
    for (const std::string& a : c.absent) EXPECT_FALSE(e2e::FileExists(places.Fill(a))) << places.Fill(a);
    for (const std::string& line : c.recordLines)
        EXPECT_NE(record.find(places.Fill(line)), std::string::npos) << "missing record: " << places.Fill(line) << "\n" << record;
    for (const std::string& line : c.logLines)
        EXPECT_NE(log.find(places.Fill(line)), std::string::npos) << "missing log line: " << places.Fill(line) << "\n" << log;

    if (c.afterInstall) c.afterInstall(places);

    for (const std::string& f : c.foreignFiles) {
        std::string path = places.Fill(f);
        CreateDirectoryA(path.substr(0, path.rfind('\\')).c_str(), nullptr);
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE) << path;
        CloseHandle(h);
    }

    std::string quiet = e2e::UninstallValue(product, "QuietUninstallString");
    ASSERT_FALSE(quiet.empty());
    e2e::Outcome uninstall = e2e::Run(quiet, 0, 60000);
    EXPECT_FALSE(uninstall.timedOut);
    EXPECT_EQ(uninstall.exitCode, 0u);
    EXPECT_TRUE(uninstall.boxes.empty());
    // The uninstaller's self-deleting batch takes the last folders a few
    // seconds after it ended.
    for (int i = 0; i < 300 && e2e::FolderExists(places.folder); ++i) Sleep(100);
    EXPECT_FALSE(e2e::FolderExists(places.folder));

    for (const ExpectedLink& l : c.links)
        EXPECT_EQ(e2e::FileExists(places.Fill(l.path)), l.permanent) << places.Fill(l.path);
    for (const std::string& g : c.goneAfterUninstall)
        EXPECT_FALSE(e2e::FolderExists(places.Fill(g))) << places.Fill(g);
    for (const std::string& f : c.foreignFiles) {
        std::string path = places.Fill(f);
        EXPECT_TRUE(e2e::FileExists(path)) << path;
        EXPECT_TRUE(e2e::FolderExists(path.substr(0, path.rfind('\\')))) << path;
    }
    // The system's own folders stay, however empty the removal left them.
    for (const std::string& own : {places.programs, places.desktop, places.startup})
        EXPECT_TRUE(e2e::FolderExists(own)) << own;
}

ShortcutEntry Listed(const char* caption, const char* target, bool startMenu) {
    ShortcutEntry e;
    e.caption = caption;
    e.target = target;
    e.startMenu = startMenu ? 1 : 0;
    return e;
}

TEST(Shortcuts, MadeReadBackAndRemoved) {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    MenuBuilderOff menuBuilderOff;
    const char kApp[] = "{folder}\\app.exe";
    const char kUninstaller[] = "{folder}\\Uninstall\\uninstall.exe";
    const std::string kUninstallArgs = "/u:\"OstrivaneTest Lnk {tag}\"";
    const LinkCase cases[] = {
        {"the shortcuts of file entries",
         false,
         nullptr,
         {{"guide.txt", 0, 0, "", "", "", "", "Docs\\"},
          {"app.exe", 0, 3, "Lnk App {tag}", "-x \"a b\"", "", "icons\\app.ico", ""},
          {"tool.exe", 5, 0, "Lnk Tool {tag}\\Tool", "", "%InstallDir%\\Docs", "", ""}},
         {{"{programs}\\{group}\\Lnk App {tag}.LNK", kApp, "-x \"a b\"", "{folder}", "{folder}\\Uninstall\\icons\\app.ico", SW_SHOWNORMAL, false},
          {"{desktop}\\Lnk App {tag}.LNK", kApp, "-x \"a b\"", "{folder}", "{folder}\\Uninstall\\icons\\app.ico", SW_SHOWNORMAL, false},
          {"{startup}\\Lnk Tool {tag}\\Tool.LNK", "{folder}\\tool.exe", "", "{folder}\\Docs", "", SW_SHOWNORMAL, false}},
         {},
         {},
         // After the files' lines an empty line, then each entry's links in
         // the order desktop, Start menu, Startup.
         {"\r\n\r\nDesktop Shortcut(Lnk App {tag}) >>> {desktop}\\Lnk App {tag}.LNK\r\n"
          "Start Menu Shortcut(Lnk App {tag}) >>> {programs}\\{group}\\Lnk App {tag}.LNK\r\n"
          "Startup Shortcut(Lnk Tool {tag}\\Tool) >>> {startup}\\Lnk Tool {tag}\\Tool.LNK\r\n"},
         {},
         {"{programs}\\{group}", "{startup}\\Lnk Tool {tag}"},
         nullptr},
        {"the script's list: subfolder, extension, tilde, working folders, extra folder",
         false,
         [](InstallScript& s) {
             ShortcutEntry editor = Listed("Tools\\Editor", "%InstallDir%\\app.exe", true);
             editor.showCommand = 2;
             editor.workingFolder = " \" %InstallDir%\\Docs\\ \" ";
             ShortcutEntry tilde = Listed("Tilde", "unused.exe", true);
             tilde.arguments = "~\"%InstallDir%\\prog.exe\" -x";
             ShortcutEntry already = Listed("Already.lnk", "app.exe", true);
             already.showCommand = 1;
             ShortcutEntry extra = Listed("Extra", "%InstallDir%\\app.exe", false);
             extra.extraFolder = "%InstallDir%\\Links";
             extra.workingFolder = "C:\\no\\such\\folder";
             for (const ShortcutEntry& e : {editor, tilde, already, extra, Listed("", "%InstallDir%\\app.exe", true)})
                 s.shortcuts.Add(e);
         },
         {{"guide.txt", 0, 0, "", "", "", "", "Docs\\"}, {"app.exe", 0, 0, "", "", "", "", ""}},
         {{"{programs}\\{group}\\Tools\\Editor.LNK", kApp, "", "{folder}\\Docs", "", SW_SHOWMAXIMIZED, false},
          {"{programs}\\{group}\\Tilde.LNK", "{folder}\\prog.exe", "-x", "{folder}", "", SW_SHOWNORMAL, false},
          {"{programs}\\{group}\\Already.lnk", kApp, "", "{folder}", "", SW_SHOWMINNOACTIVE, false},
          {"{folder}\\Links\\Extra.LNK", kApp, "", "{folder}", "", SW_SHOWNORMAL, false},
          {"{programs}\\{group}\\Start app.exe.LNK", kApp, "", "{folder}", "", SW_SHOWNORMAL, false}},
         {"{programs}\\{group}\\Already.lnk.LNK"},
         {"~{programs}\\{group}\\Tools\r\n", "~{folder}\\Links\r\n"},
         {"Start Menu Shortcut(Tools\\Editor) >>> {programs}\\{group}\\Tools\\Editor.LNK\r\n",
          "Shortcut(Extra) >>> {folder}\\Links\\Extra.LNK\r\n"},
         {"{programs}\\{group}\\foreign.txt"},
         {"{programs}\\{group}\\Tools"},
         nullptr},
        {"uninstaller and log shortcuts, a desktop folder with its icon",
         false,
         [](InstallScript& s) {
             s.SetProductFlag(kFlagUninstallerStartMenuShortcut, true);
             s.SetProductFlag(kFlagUninstallerDesktopShortcut, true);
             s.SetProductFlag(kFlagUninstallerShortcutInDataFolder, true);
             s.SetProductFlag(kFlagStartMenuLogShortcut, true);
             s.desktopFolderName = "Lnk Desk {tag}";
             s.desktopFolderIcon = "icon bytes";
         },
         {{"a.txt", 0, 0, "", "", "", "", ""}},
         {{"{programs}\\{group}\\Uninstall Lnk.LNK", kUninstaller, kUninstallArgs, "", "", SW_SHOWNORMAL, false},
          {"{desktop}\\Lnk Desk {tag}\\Uninstall Lnk.LNK", kUninstaller, kUninstallArgs, "{folder}", "", SW_SHOWNORMAL, false},
          {"{folder}\\Uninstall\\Uninstall Lnk.LNK", kUninstaller, kUninstallArgs, "", "", SW_SHOWNORMAL, false},
          {"{programs}\\{group}\\Lnk Log.LNK", "{folder}\\Uninstall\\Install.LOG", "", "{folder}", "", SW_SHOWNORMAL, false}},
         {},
         {"{desktop}\\Lnk Desk {tag}\\Desktop.ini\r\n~{desktop}\\Lnk Desk {tag}\r\n", "{folder}\\Uninstall\\Desktop Icon.ico\r\n"},
         {"Desktop Folder Shortcut(Uninstall Lnk) >>> {desktop}\\Lnk Desk {tag}\\Uninstall Lnk.LNK\r\n",
          "Uninstaller Shortcut >>> {programs}\\{group}\\Uninstall Lnk.LNK\r\n",
          "Uninstaller Shortcut >>> {folder}\\Uninstall\\Uninstall Lnk.LNK\r\n"},
         {},
         {"{programs}\\{group}", "{desktop}\\Lnk Desk {tag}"},
         [](const Places& p) {
             std::string folder = p.Fill("{desktop}\\Lnk Desk {tag}"), ini = folder + "\\Desktop.ini";
             EXPECT_EQ(e2e::ReadFileText(ini), p.Fill("[.ShellClassInfo]\r\nIconFile={folder}\\Uninstall\\Desktop Icon.ico\r\n"
                                                     "IconIndex=0\r\n"));
             EXPECT_EQ(GetFileAttributesA(ini.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
                       DWORD(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
             EXPECT_NE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_SYSTEM, 0u);
             EXPECT_EQ(e2e::ReadFileText(p.Fill("{folder}\\Uninstall\\Desktop Icon.ico")), "icon bytes");
         }},
        {"shortcuts for all users",
         true,
         [](InstallScript& s) {
             ShortcutEntry e = Listed("Lnk All {tag}", "%InstallDir%\\app.exe", true);
             e.desktop = e.startup = 1;
             s.shortcuts.Add(e);
             // Not a removable drive: no link at the drive's root.
             s.rootShortcutTarget = "%InstallDir%\\app.exe";
             s.rootShortcutCaption = "Lnk Root {tag}";
         },
         {{"app.exe", 0, 0, "", "", "", "", ""}},
         {{"{programs}\\{group}\\Lnk All {tag}.LNK", kApp, "", "{folder}", "", SW_SHOWNORMAL, false},
          {"{desktop}\\Lnk All {tag}.LNK", kApp, "", "{folder}", "", SW_SHOWNORMAL, false},
          {"{startup}\\Lnk All {tag}.LNK", kApp, "", "{folder}", "", SW_SHOWNORMAL, false}},
         {"C:\\Lnk Root {tag}.lnk", "{folder}\\Lnk Root {tag}.lnk"},
         {},
         {},
         {},
         {"{programs}\\{group}"},
         nullptr},
        {"bad input: a missing target and icon, a link that can't be made",
         false,
         [](InstallScript& s) {
             ShortcutEntry missing = Listed("Missing", "%InstallDir%\\missing.exe", true);
             missing.icon = "C:\\no\\such\\icon.ico";
             ShortcutEntry blocked = Listed("Blocked", "%InstallDir%\\app.exe", false);
             blocked.extraFolder = "%InstallDir%\\app.exe";
             for (const ShortcutEntry& e : {missing, blocked, Listed("After", "%InstallDir%\\app.exe", true)})
                 s.shortcuts.Add(e);
         },
         {{"app.exe", 0, 0, "", "", "", "", ""}},
         {{"{programs}\\{group}\\Missing.LNK", "{folder}\\missing.exe", "", "{folder}", "C:\\no\\such\\icon.ico", SW_SHOWNORMAL, false},
          {"{programs}\\{group}\\After.LNK", kApp, "", "{folder}", "", SW_SHOWNORMAL, false}},
         {"{folder}\\app.exe\\Blocked.LNK"},
         {},
         {"Start Menu Shortcut(Missing) >>> {programs}\\{group}\\Missing.LNK\r\n",
          "Start Menu Shortcut(After) >>> {programs}\\{group}\\After.LNK\r\n",
          "*** FAILURE SUMMARY ***\r\nCould not write {folder}\\app.exe\\Blocked.LNK\r\n"},
         {},
         {"{programs}\\{group}"},
         nullptr},
        {"documents in the installation folder and a permanent shortcut",
         false,
         [](InstallScript& s) {
             s.SetProductFlag(kFlagSaveReadmeFiles, true);
             s.SetProductFlag(kFlagSaveLicenceFiles, true);
             s.readmeTexts.Add(String("Read me"));
             for (const char* t : {"L1", "", "L3"}) s.licenceTexts.Add(String(t));
             ShortcutEntry keep = Listed("Keep", "%InstallDir%\\app.exe", true);
             keep.permanent = 1;
             s.shortcuts.Add(keep);
         },
         {{"app.exe", 0, 0, "", "", "", "", ""}},
         {{"{programs}\\{group}\\Keep.LNK", kApp, "", "{folder}", "", SW_SHOWNORMAL, true}},
         {"{folder}\\eula.txt", "{folder}\\eula3.txt"},
         {"{folder}\\readme.txt\r\n", "{folder}\\eula1.txt\r\n", "{folder}\\eula2.txt\r\n"},
         {},
         {},
         {},
         [](const Places& p) {
             EXPECT_EQ(e2e::ReadFileText(p.Fill("{folder}\\readme.txt")), "Read me");
             EXPECT_EQ(e2e::ReadFileText(p.Fill("{folder}\\eula1.txt")), "L1");
             EXPECT_EQ(e2e::ReadFileText(p.Fill("{folder}\\eula2.txt")), "L3");
         }},
    };
    int index = 0;
    for (const LinkCase& c : cases) RunCase(c, ++index);
    CoUninitialize();
}

}  // namespace
