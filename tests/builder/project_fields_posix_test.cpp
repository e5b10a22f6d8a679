// Project files and the install-script fields they give, read back through
// the installer's own script reader.
#include <gtest/gtest.h>

#include <functional>

#include "archive/setup_format.h"
#include "builder/project.h"
#include "builder_fixture.h"

using namespace builder_test;

namespace {

const char kMinimal[] = "[product]\nname = \"Widget\"\n";

struct FieldCase {
    const char* name;
    std::string project;
    std::function<void(const InstallScript&)> check;
};

Project Load(const TempFolder& folder, const std::string& text, std::map<std::string, std::string> defines = {})
{
    std::string path = folder.Write("project.toml", text);
    return LoadProject(path, defines);
}

const String& Text(const InstallScript& s, int id, int language)
{
    return s.texts.At(id * s.languages.Count() + language);
}

std::vector<FieldCase> FieldCases()
{
    return {
        {"defaults: compressed, uninstallable, checksummed, English",
         kMinimal,
         [](const InstallScript& s) {
             EXPECT_EQ(Std(s.productName), "Widget");
             EXPECT_TRUE(s.ProductFlag(kFlagCanUninstall));
             EXPECT_TRUE(s.ProductFlag(kFlagCompressedBlocks));
             EXPECT_TRUE(s.ProductFlag(kFlagChecksums));
             EXPECT_TRUE(s.ProductFlag(51));  // progress page
             EXPECT_FALSE(s.ProductFlag(kFlagNoBackgroundWindow));
             EXPECT_TRUE(s.InstallOption(3)); // uninstaller without the payload
             ASSERT_EQ(s.languages.Count(), 1);
             EXPECT_EQ(Std(s.languages.At(0)), "English");
             EXPECT_EQ(Std(s.volumeBaseName), "Widget");
             // The reader's defaults: description and Start-menu folder.
             EXPECT_EQ(Std(s.description), "Widget");
             EXPECT_EQ(Std(s.installFolder), "C:\\Program Files\\Widget");
             EXPECT_NE(Std(Text(s, 13, 0)).find("%d"), std::string::npos);
             EXPECT_EQ(Std(Text(s, 49, 0)), "Cancel");
             // An uninstallable product always gets an uninstaller to register.
             EXPECT_EQ(Std(s.uninstallerFileName), "Uninstall.exe");
         }},
        {"flags by name, on and off",
         std::string(kMinimal) +
             "[flags]\nno_greeting = true\ncompressed = false\nproduct_64bit = true\nrestore_point = true\n"
             "uninstaller_without_payload = false\n",
         [](const InstallScript& s) {
             EXPECT_TRUE(s.ProductFlag(43));
             EXPECT_FALSE(s.ProductFlag(kFlagCompressedBlocks));
             EXPECT_TRUE(s.ProductFlag(kFlag64BitProduct));
             EXPECT_EQ(s.installOptions, 1u << 1);
         }},
        {"product fields",
         std::string("[product]\nname = \"Widget\"\nversion = \"2.5\"\npublisher = \"Acme\"\n"
                     "description = \"The widget\"\ninstall_folder = \"D:\\\\Apps\\\\Widget\"\n"
                     "registry_key = \"Acme\\\\Widget\"\nshared_folder_base = \"common-app-data\"\n"
                     "excluded_systems = [\"windows-95\", \"windows-me\"]\nadministrator = \"recommended\"\n"
                     "master_product_key = \"Base\"\nshortcuts_for_all_users = true\n"
                     "must_uninstall_version = \"1.0\"\nlowest_upgradable_version = \"1.5\"\n"),
         [](const InstallScript& s) {
             EXPECT_EQ(Std(s.productVersion), "2.5");
             EXPECT_EQ(Std(s.publisher), "Acme");
             EXPECT_EQ(Std(s.description), "The widget");
             EXPECT_EQ(Std(s.installFolder), "D:\\Apps\\Widget");
             EXPECT_EQ(Std(s.productRegistryKey), "Acme\\Widget");
             EXPECT_EQ(s.sharedFolderBase, 1);
             EXPECT_EQ(s.excludedSystems, 4u | 16u);
             EXPECT_EQ(s.adminRequirement, 2);
             EXPECT_TRUE(s.ProductFlag(kFlagMasterProduct));
             EXPECT_EQ(Std(s.masterProductKey), "Base");
             EXPECT_EQ(s.shortcutMode, 1);
             EXPECT_EQ(Std(s.mustUninstallVersion), "1.0");
             EXPECT_EQ(Std(s.lowestUpgradableVersion), "1.5");
         }},
        {"installer, window, pages and end texts",
         std::string(kMinimal) +
             "[installer]\nrun_mode = \"interactive\"\nmin_step_time = 250\ndata_in_file = true\n"
             "[window]\ntitle = \"Big title\"\ntitle_size = 36.5\ntitle_colour = \"#FF8000\"\n"
             "top_colour = \"#000080\"\nbottom_colour = \"#000000\"\npicture_size = 40\n"
             "[window.second_line]\ntext = \"Second\"\ncolour = \"#00FF00\"\nsize = 12\n"
             "[pages]\nbanner_title = \"<product> banner\"\npicture_frame = 2\n"
             "[pages.styles]\ngreeting = 2\nsummary = 1\n"
             "[end]\nprogram = \"%InstallDir%\\\\w.exe\"\n[uninstall]\nnotify_url = \"http://example.org/bye\"\n"
             "file_name = \"unw.exe\"\nkey_name = \"WidgetKey\"\ntime = 2024-05-06T07:08:09\n",
         [](const InstallScript& s) {
             EXPECT_EQ(s.runMode, 2);
             EXPECT_EQ(s.minStepTime, 250);
             EXPECT_EQ(s.dataInFile, 1);
             EXPECT_EQ(Std(s.displayTitle), "Big title");
             EXPECT_DOUBLE_EQ(s.titleSize, 36.5);
             EXPECT_EQ(s.titleColour, 0x0080FFu);  // Windows colours keep red lowest
             EXPECT_EQ(s.topColour, 0x800000u);
             EXPECT_EQ(s.pictureSize, 40);
             EXPECT_EQ(s.secondLine, 1);
             EXPECT_EQ(Std(s.secondLineText), "Second");
             EXPECT_EQ(s.secondLineColour, 0x00FF00u);
             EXPECT_EQ(Std(s.bannerTitle), "Widget banner");
             EXPECT_EQ(s.pictureFrame, 2);
             EXPECT_EQ(s.pageStyles[0], 2);
             EXPECT_EQ(s.pageStyles[7], 1);
             EXPECT_EQ(Std(s.endTexts[1]), "%InstallDir%\\w.exe");
             EXPECT_EQ(Std(s.endTexts[6]), "http://example.org/bye");
             EXPECT_EQ(Std(s.uninstallerFileName), "unw.exe");
             EXPECT_EQ(Std(s.uninstallKeyName), "WidgetKey");
             FileStamp expected = {2024, 5, 6, 7, 8, 9};
             EXPECT_TRUE(s.uninstallerTime == expected);
         }},
        {"lists",
         std::string(kMinimal) +
             "[[shortcut]]\ntarget = \"%InstallDir%\\\\w.exe\"\ncaption = \"Widget\"\nstart_menu = true\n"
             "show = \"maximized\"\n"
             "[[association]]\nextension = \".wdg\"\nclass = \"Widget.Document\"\ncommand = \"\\\"%1\\\"\"\n"
             "default_verb = true\n"
             "[[uninstall_value]]\nname = \"HelpLink\"\ndata = \"http://example.org\"\n"
             "[[uninstall_value]]\nname = \"EstimatedSize\"\nkind = \"number\"\ndata = \"120\"\n"
             "[[firewall]]\nport = 8080\nname = \"Widget server\"\nprotocols = [\"tcp\", \"udp\"]\n"
             "[[firewall]]\nprogram = \"w.exe\"\nname = \"Widget\"\nkeep_at_uninstall = true\n"
             "[[deletion]]\nfiles = \"*.tmp /s\"\ncondition = \"size-at-least\"\nvalue = \"1000\"\n"
             "delete_at_restart = true\n"
             "[[close_window]]\nclass = \"WidgetWindow\"\nprogram = \"Widget\"\naction = \"ask\"\n"
             "phases = [\"install\", \"uninstall\"]\n"
             "[root_shortcut]\ntarget = \"%InstallDir%\"\ncaption = \"Widget folder\"\n",
         [](const InstallScript& s) {
             ASSERT_EQ(s.shortcuts.Count(), 1);
             EXPECT_EQ(Std(s.shortcuts.At(0).caption), "Widget");
             EXPECT_EQ(s.shortcuts.At(0).startMenu, 1);
             EXPECT_EQ(s.shortcuts.At(0).desktop, 0);
             EXPECT_EQ(s.shortcuts.At(0).showCommand, 2);
             ASSERT_EQ(s.associations.Count(), 1);
             EXPECT_EQ(Std(s.associations.At(0).command), "\"%1\"");
             EXPECT_EQ(s.associations.At(0).options, 1u);
             ASSERT_EQ(s.uninstallValues.Count(), 2);
             EXPECT_EQ(s.uninstallValues.At(1).kind, 4);
             EXPECT_EQ(Std(s.firewallText), "8080;Widget server;3;0\r\nw.exe;Widget;0;1\r\n");
             ASSERT_EQ(s.deletions.Count(), 1);
             EXPECT_EQ(s.deletions.At(0).conditionKind, 5);
             EXPECT_EQ(s.deletions.At(0).options, 2u);
             ASSERT_EQ(s.autoCloseRules.Count(), 1);
             EXPECT_EQ(s.autoCloseRules.At(0).action, 2);
             EXPECT_EQ(s.autoCloseRules.At(0).phases, 3);
             EXPECT_EQ(Std(s.rootShortcutCaption), "Widget folder");
         }},
        {"registry entries: an association with the extension's own class, values in both roots, PATH",
         std::string(kMinimal) +
             "[flags]\npath_in_autoexec = true\n"
             "[[association]]\nextension = \"txt\"\nverb = \"hello\"\ncommand = \"h.exe \\\"%1\\\"\"\n"
             "[[association]]\nextension = \".wdg\"\nclass = \"!Widget.Document\"\nverb = \"open\"\n"
             "[[uninstall_value]]\nname = \"\\\\HKLM\\\\Software\\\\Widget\\\\Path\"\nkind = \"expandable\"\n"
             "data = \"%InstallDir%\"\n"
             "[[uninstall_value]]\nname = \"\\\\hkcu\\\\Software\\\\Widget\\\\Mode\"\nkind = \"number\"\ndata = \"3\"\n",
         [](const InstallScript& s) {
             EXPECT_TRUE(s.ProductFlag(12));
             ASSERT_EQ(s.associations.Count(), 2);
             EXPECT_EQ(Std(s.associations.At(0).className), "");
             EXPECT_EQ(Std(s.associations.At(0).extension), "txt");
             EXPECT_EQ(Std(s.associations.At(1).className), "!Widget.Document");
             ASSERT_EQ(s.uninstallValues.Count(), 2);
             EXPECT_EQ(Std(s.uninstallValues.At(0).name), "\\HKLM\\Software\\Widget\\Path");
             EXPECT_EQ(s.uninstallValues.At(0).kind, 2);
             EXPECT_EQ(Std(s.uninstallValues.At(1).name), "\\hkcu\\Software\\Widget\\Mode");
             EXPECT_EQ(s.uninstallValues.At(1).kind, 4);
         }},
        {"two languages with overrides, German in code page 1252",
         std::string(kMinimal) +
             "[languages]\norder = [\"Deutsch\", \"English\"]\n"
             "[languages.English.texts]\n42 = \"Done.\"\n120 = \"Extra\"\n",
         [](const InstallScript& s) {
             ASSERT_EQ(s.languages.Count(), 2);
             EXPECT_EQ(Std(s.languages.At(0)), "Deutsch");
             EXPECT_EQ(s.currentLanguage, 1);  // "English" is the default language
             EXPECT_EQ(s.textCount, 121);
             EXPECT_EQ(Std(Text(s, 42, 1)), "Done.");
             EXPECT_EQ(Std(Text(s, 120, 1)), "Extra");
             EXPECT_EQ(Std(Text(s, 120, 0)), "");
             EXPECT_EQ(Std(Text(s, 49, 0)), "Abbrechen");
             EXPECT_NE(Std(Text(s, 28, 0)).find("M\xF6" "chten"), std::string::npos);
         }},
        {"defines fill texts; the command line wins",
         "[defines]\nwho = \"Acme\"\nv = \"1\"\n[product]\nname = \"W ${v}\"\npublisher = \"${who}\"\n"
         "description = \"$${literal}\"\n",
         [](const InstallScript& s) {
             EXPECT_EQ(Std(s.productName), "W 9");
             EXPECT_EQ(Std(s.publisher), "Acme");
             EXPECT_EQ(Std(s.description), "${literal}");
         }},
        {"signed installers leave the head checksum off",
         std::string(kMinimal) + "[installer]\nsigned = true\n",
         [](const InstallScript& s) { EXPECT_FALSE(s.ProductFlag(kFlagChecksums)); }},
    };
}

}  // namespace

TEST(ProjectFields, ReadBackThroughTheScriptReader)
{
    for (const FieldCase& c : FieldCases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Project project = Load(folder, c.project, {{"v", "9"}});
        c.check(ReadBackScript(project));
    }
}

TEST(ProjectFields, SignedWithChecksumsAskedWarns)
{
    TempFolder folder;
    Project project = Load(folder, std::string(kMinimal) + "[installer]\nsigned = true\n[flags]\nchecksums = true\n");
    EXPECT_FALSE(project.script.ProductFlag(kFlagChecksums));
    ASSERT_EQ(project.warnings.size(), 1u);
    EXPECT_NE(project.warnings[0].find("signed"), std::string::npos);
}

TEST(ProjectFields, DocumentsAndBatchesFromFiles)
{
    TempFolder folder;
    folder.Write("licence.txt", "Plain licence\nline two\n");
    // UTF-16BE with its mark: stored as UTF-16LE with the mark FF FE.
    folder.Write("readme.txt", std::string("\xFE\xFF\x00H\x00\xE9\x00\n", 8));
    folder.Write("de.txt", "Lizenz f\xC3\xBCr alle\n");
    folder.Write("pre.bat", "@echo off\necho pre\n");
    Project project = Load(folder, std::string(kMinimal) +
                                       "[pages]\nlicences = [\"licence.txt\"]\nreadmes = [\"readme.txt\"]\n"
                                       "[batches]\npre_installation = { file = \"pre.bat\" }\n"
                                       "uninstall_1 = \"del x\"\n"
                                       "[languages]\norder = [\"English\", \"Deutsch\"]\n"
                                       "[languages.Deutsch]\nlicence = \"de.txt\"\n");
    InstallScript s = ReadBackScript(project);
    ASSERT_EQ(s.licenceTexts.Count(), 1);
    EXPECT_EQ(Std(s.licenceTexts.At(0)), "Plain licence\r\nline two\r\n");
    ASSERT_EQ(s.readmeTexts.Count(), 1);
    EXPECT_EQ(Std(s.readmeTexts.At(0)), std::string("\xFF\xFEH\0\xE9\0\r\0\n\0", 10));
    EXPECT_EQ(Std(s.batches[0]), "@echo off\r\necho pre\r\n");
    EXPECT_EQ(Std(s.batches[3]), "del x");
    EXPECT_EQ(Std(Text(s, 63, 1)), "Lizenz f\xFCr alle\r\n");
    EXPECT_EQ(Std(Text(s, 63, 0)), "");
}

TEST(ProjectFiles, KindsOptionsAndSortedGlobs)
{
    TempFolder folder;
    folder.Write("bin/app.exe", "app");
    folder.Write("docs/b.txt", "b");
    folder.Write("docs/a.txt", "a");
    folder.Write("docs/sub/c.txt", "c");
    folder.Write("docs/skip.md", "md");
    folder.Write("docs/.hidden.txt", "hidden");
    folder.Write("docs/.git/d.txt", "hidden");
    Project project = Load(folder, std::string(kMinimal) +
                                       "[installer]\nfile_times = \"none\"\n"
                                       "[[file]]\nsource = \"bin/app.exe\"\nkind = \"versioned\"\nversion = \"1.2.3\"\n"
                                       "overwrite = \"unless-newer\"\npermanent = true\nattributes = [\"read-only\"]\n"
                                       "time = 2023-01-02T03:04:05\n"
                                       "[[file]]\nsource = \"bin/app.exe\"\nname = \"tool.exe\"\n"
                                       "desktop_shortcut = true\ncaption = \"Tool\"\nicon = \"tool.ico\"\n"
                                       "arguments = \"/x\"\nworking_folder = \"%InstallDir%\"\n"
                                       "[[file]]\nsource = \"docs/**/*.txt\"\ndestination = \"Docs\"\n");
    ASSERT_EQ(project.files.size(), 5u);
    const FileRecord& app = project.files[0].record;
    EXPECT_EQ(Std(app.name), "app.exe");
    EXPECT_EQ(app.kind, 9u);
    EXPECT_EQ(Std(app.version), "1.2.3");
    EXPECT_EQ(app.options, (4u << 2) | 0x20u);
    EXPECT_EQ(app.attributes, 1u);
    EXPECT_EQ(app.time.year, 2023);
    EXPECT_EQ(app.time.second, 5);
    const FileRecord& tool = project.files[1].record;
    EXPECT_EQ(Std(tool.name), "tool.exe");
    EXPECT_EQ(tool.options, 1u);
    EXPECT_EQ(Std(tool.icon), "tool.ico");
    EXPECT_EQ(Std(tool.arguments), "/x");
    EXPECT_EQ(tool.attributes, 0xFFFFFFFFu);
    EXPECT_EQ(tool.time.month, 0);  // file_times = "none"
    // The glob, in path order, keeping the folders below its fixed part.
    std::vector<std::pair<std::string, std::string>> docs;
    for (size_t i = 2; i < project.files.size(); ++i)
        docs.emplace_back(Std(project.files[i].record.name), Std(project.files[i].record.destination));
    std::vector<std::pair<std::string, std::string>> expected = {
        {"a.txt", "Docs\\"}, {"b.txt", "Docs\\"}, {"c.txt", "Docs\\sub\\"}};
    EXPECT_EQ(docs, expected);
}

TEST(ProjectFiles, SourceTimesAreCappedBySourceDateEpoch)
{
    TempFolder folder;
    folder.Write("a.txt", "a");
    std::string path = folder.Write("project.toml", std::string(kMinimal) + "[[file]]\nsource = \"a.txt\"\n");
    Project project = LoadProject(path, {}, 86400 + 3661);  // 1970-01-02 01:01:01 UTC
    ASSERT_EQ(project.files.size(), 1u);
    FileStamp expected = {1970, 1, 2, 1, 1, 1};
    EXPECT_TRUE(project.files[0].record.time == expected);
}
