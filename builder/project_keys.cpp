// The tables and keys of the project file.  docs/project-file.md explains
// each in full; the meanings here are the one-line forms editors show.
#include "builder/project_keys.h"

#include "archive/install_script.h"
#include "archive/setup_format.h"

namespace {

const int64_t kUint32Max = 0xFFFFFFFFll;

ProjectKey Key(const char* name, KeyKind kind, const char* meaning)
{
    return ProjectKey{name, kind, meaning, false, 0, 0, nullptr, nullptr, nullptr};
}
ProjectKey Text(const char* name, const char* meaning) { return Key(name, KeyKind::kText, meaning); }
ProjectKey Bool(const char* name, const char* meaning) { return Key(name, KeyKind::kBool, meaning); }
ProjectKey Number(const char* name, const char* meaning) { return Key(name, KeyKind::kNumber, meaning); }
ProjectKey Colour(const char* name, const char* meaning) { return Key(name, KeyKind::kColour, meaning); }
ProjectKey Date(const char* name, const char* meaning) { return Key(name, KeyKind::kDate, meaning); }
ProjectKey File(const char* name, const char* meaning) { return Key(name, KeyKind::kFile, meaning); }
ProjectKey TextList(const char* name, const char* meaning) { return Key(name, KeyKind::kTextList, meaning); }
ProjectKey Int(const char* name, int64_t lo, int64_t hi, const char* meaning)
{
    ProjectKey k = Key(name, KeyKind::kInteger, meaning);
    k.lo = lo;
    k.hi = hi;
    return k;
}
ProjectKey Word(const char* name, const OptionTable& (*words)(), const char* meaning)
{
    ProjectKey k = Key(name, KeyKind::kWord, meaning);
    k.words = words;
    return k;
}
ProjectKey Words(const char* name, const OptionTable& (*words)(), const char* meaning)
{
    ProjectKey k = Key(name, KeyKind::kWords, meaning);
    k.words = words;
    return k;
}
ProjectKey Table(const char* name, KeyKind kind, const KeySection& section, const char* meaning)
{
    ProjectKey k = Key(name, kind, meaning);
    k.section = &section;
    return k;
}
ProjectKey Required(ProjectKey k)
{
    k.required = true;
    return k;
}
// Every name of `words`, each of `kind`.
ProjectKey EachOf(const OptionTable& (*words)(), KeyKind kind)
{
    ProjectKey k = Key("*", kind, "");
    k.words = words;
    return k;
}
// Any name matching `pattern` (null: any name).
ProjectKey Any(KeyKind kind, const char* pattern, const char* meaning)
{
    ProjectKey k = Key("*", kind, meaning);
    k.pattern = pattern;
    return k;
}

#define SECTION(name, array) const KeySection name = {array, static_cast<int>(sizeof(array) / sizeof(array[0]))}

const ProjectKey kDefines[] = {
    Any(KeyKind::kText, nullptr, "a text that ${name} stands for; -D name=value wins"),
};
SECTION(kDefinesSection, kDefines);

const ProjectKey kProduct[] = {
    Required(Text("name", "the product name")),
    Text("version", "the product version"),
    Text("publisher", "the publisher"),
    Text("description", "the description (<description>); empty: the name"),
    Text("registry_key", "the product's own key below Software\\, deleted by the uninstaller"),
    Text("install_folder", "the default installation folder; relative: below Program Files"),
    Text("start_menu_folder", "the Start-menu folder; empty: publisher\\name"),
    Text("shared_folder", "the folder for shared files; empty: the publisher (or the name)"),
    Word("shared_folder_base", SharedFolderBaseNames, "what a relative shared folder lies below"),
    Text("earlier_folder_location", "a registry value path where an earlier installation's folder is found"),
    Text("lowest_upgradable_version", "see flags.ask_before_upgrading_old_version"),
    Text("must_uninstall_version", "see flags.must_uninstall_older"),
    Words("excluded_systems", ExcludedSystemNames, "systems the installer refuses"),
    Word("administrator", AdminRequirementNames, "whether the installation needs administrator rights"),
    Text("master_product_key", "a master product that must be installed first"),
    Text("master_missing_message", "the message shown when the master product is missing"),
    Bool("shortcuts_for_all_users", "shortcuts for all users instead of the current user"),
};
SECTION(kProductSection, kProduct);

const ProjectKey kInstaller[] = {
    Text("output", "the installer to write, relative to the project"),
    File("stub", "the installer stub (default: the one that comes with ostrivane)"),
    Bool("signed", "the installer will be signed after building (turns the checksums flag off)"),
    Int("compression_level", 1, 9, "effort of the block compressor (default 7)"),
    Int("block_size", 4096, 64 << 20, "bytes per data block before compression (default 1 MiB)"),
    Word("run_mode", RunModeNames, "how the installer runs"),
    Int("min_step_time", 0, kMaxStepTimeMs, "the least time in ms each progress step stays visible"),
    Int("page_placement", 0, kUint32Max, "where the progress page sits (default 27, centred)"),
    Bool("data_in_file", "the installer reads its data from its file rather than from memory"),
    Word("file_times", FileTimeNames, "the times stored for the files"),
};
SECTION(kInstallerSection, kInstaller);

const ProjectKey kIdentity[] = {
    File("icon", "the installer's icon: an .ico file with all its sizes (default: the stub's icon)"),
    Text("product_name", "ProductName of the version block (default: product.name)"),
    Text("company_name", "CompanyName (default: product.publisher)"),
    Text("file_description", "FileDescription (default: product.name and \" Setup\")"),
    Text("file_version", "FileVersion, also as the version numbers (default: product.version)"),
    Text("product_version", "ProductVersion, also as the version numbers (default: product.version)"),
    Text("legal_copyright", "LegalCopyright (default: \"Copyright (C) \" and product.publisher)"),
    Text("original_filename", "OriginalFilename (default: the installer's file name)"),
};
SECTION(kIdentitySection, kIdentity);

const ProjectKey kFlags[] = {
    EachOf(ProductFlagNames, KeyKind::kBool),
    EachOf(InstallOptionNames, KeyKind::kBool),
};
SECTION(kFlagsSection, kFlags);

const ProjectKey kVolumes[] = {
    Text("base_name", "volume files are named BASE2.SEA, BASE3.SEA, ... (default: the product name)"),
    Int("first_number", 0, kUint32Max, "the identifier of the first volume file"),
    Int("size", 4096, kMaxStoredFileSize, "bytes of data per volume file; setting it splits the data"),
    Int("executable_size", 0, kMaxStoredFileSize, "bytes of data kept in the installer itself (default: size)"),
};
SECTION(kVolumesSection, kVolumes);

const ProjectKey kSecondLine[] = {
    Text("text", "the second title line"),
    Text("font", "its font"),
    Colour("colour", "its colour"),
    Number("size", "its size"),
};
SECTION(kSecondLineSection, kSecondLine);

const ProjectKey kWindow[] = {
    Text("taskbar_text", "the installer's text in the taskbar"),
    Text("title", "the title of the background window"),
    Number("title_size", "the title's size"),
    Colour("title_colour", "the title's colour"),
    Int("title_shadow", 0, 255, "the title's shadow"),
    Int("title_position", 0, 255, "where the title sits"),
    Text("title_font", "the title's font"),
    Colour("top_colour", "the background's colour at the top"),
    Colour("bottom_colour", "the background's colour at the bottom (equal to the top: plain)"),
    File("picture", "a .bmp picture on the background"),
    Int("transparent_colour", -1, 0x7FFFFFFF, "the picture's transparent colour index"),
    Int("picture_size", 0, kMaxPictureSize, "the picture's size in per cent"),
    Int("stretch_mode", 0, kUint32Max, "how the picture is stretched"),
    Table("second_line", KeyKind::kTable, kSecondLineSection, "a second title line"),
};
SECTION(kWindowSection, kWindow);

const ProjectKey kPageStyles[] = {
    Int("greeting", 0, 2, "0 plain, 1 picture, 2 banner"),
    Int("language", 0, 2, "0 plain, 1 picture, 2 banner"),
    Int("licence", 0, 2, "0 plain, 1 picture, 2 banner"),
    Int("readme", 0, 2, "0 plain, 1 picture, 2 banner"),
    Int("install_folder", 0, 2, "0 plain, 1 picture, 2 banner"),
    Int("start_menu_folder", 0, 2, "0 plain, 1 picture, 2 banner"),
    Int("progress", 0, 2, "0 plain, 1 picture, 2 banner"),
    Int("summary", 0, 2, "0 plain, 1 picture, 2 banner"),
};
SECTION(kPageStylesSection, kPageStyles);

const ProjectKey kPages[] = {
    Text("banner_title", "the first banner line of the style-2 pages"),
    Int("picture_frame", 0, 255, "1 (default) a sunken frame around the page picture, 2 a thin border"),
    Table("styles", KeyKind::kTable, kPageStylesSection, "the look of each page"),
    TextList("licences", "files: licence pages shown after the language's own licence"),
    TextList("readmes", "files: read-me pages shown after the language's own read-me"),
};
SECTION(kPagesSection, kPages);

const ProjectKey kUninstall[] = {
    Text("subfolder", "the uninstall data folder below the installation folder"),
    Text("file_name", "the uninstaller's file name (default \"Uninstall.exe\")"),
    Text("key_name", "the name in the list of installed programs (default: the product name)"),
    Text("notify_url", "an address fetched after an uninstall"),
    Date("time", "the date of the uninstaller copy"),
    File("icon", "an .ico file for the uninstaller"),
};
SECTION(kUninstallSection, kUninstall);

const ProjectKey kCrashReport[] = {
    Text("endpoint", "the http: address of the support form that receives crash reports"),
    Text("mailbox", "the support mailbox, the reports' sender; without it none is sent"),
    Text("organisation", "who the crash dialog asks the user to inform"),
};
SECTION(kCrashReportSection, kCrashReport);

const ProjectKey kEnd[] = {
    Text("first_document", "a document offered for opening at the end"),
    Text("program", "a program offered for running at the end"),
    Text("second_document", "a second document offered for opening at the end"),
    Text("notice_new_install", "an address fetched after a new installation"),
    Text("notice_upgrade", "an address fetched after an upgrade"),
    Text("notice_reinstall", "an address fetched after a reinstallation"),
};
SECTION(kEndSection, kEnd);

const ProjectKey kBatchFile[] = {
    Required(File("file", "the batch file")),
};
SECTION(kBatchFileSection, kBatchFile);

const ProjectKey kBatches[] = {
    Table("pre_installation", KeyKind::kTextOrTable, kBatchFileSection, "the batch's lines, or { file = ... }"),
    Table("post_installation", KeyKind::kTextOrTable, kBatchFileSection, "the batch's lines, or { file = ... }"),
    Table("installation_exit", KeyKind::kTextOrTable, kBatchFileSection, "the batch's lines, or { file = ... }"),
    Table("uninstall_1", KeyKind::kTextOrTable, kBatchFileSection, "the batch's lines, or { file = ... }"),
    Table("uninstall_2", KeyKind::kTextOrTable, kBatchFileSection, "the batch's lines, or { file = ... }"),
    Table("upgrade", KeyKind::kTextOrTable, kBatchFileSection, "the batch's lines, or { file = ... }"),
    Table("reinstall", KeyKind::kTextOrTable, kBatchFileSection, "the batch's lines, or { file = ... }"),
};
SECTION(kBatchesSection, kBatches);

const ProjectKey kDesktopFolder[] = {
    Text("name", "the desktop folder's name"),
    File("icon", "an .ico file for it"),
};
SECTION(kDesktopFolderSection, kDesktopFolder);

const ProjectKey kLanguageTexts[] = {
    Any(KeyKind::kText, "^[0-9]+$", "the text of this number"),
};
SECTION(kLanguageTextsSection, kLanguageTexts);

const ProjectKey kLanguage[] = {
    Text("base", "the built-in table to start from (en, de); default by the language's name"),
    Int("code_page", 1, 65535, "the language's code page (1252)"),
    File("licence", "the language's own licence page"),
    File("readme", "the language's own read-me page"),
    Table("texts", KeyKind::kTable, kLanguageTextsSection, "texts replaced by their number"),
};
SECTION(kLanguageSection, kLanguage);

const ProjectKey kLanguages[] = {
    Required(TextList("order", "the language names; the first gives the code page of all other texts")),
    Table("*", KeyKind::kTable, kLanguageSection, "a language named in order"),
};
SECTION(kLanguagesSection, kLanguages);

const ProjectKey kFile[] = {
    Required(Text("source", "a file, or a glob (* and ? within a name, ** across folders)")),
    Text("name", "store the file under another name (one file only)"),
    Text("destination", "empty (the kind's folder), a new name, or a folder (ending in \\) or path"),
    Bool("outside_install_folder", "the destination is meant to lie outside the installation folder"),
    Word("kind", FileKindNames, "the kind of file (default normal)"),
    Word("overwrite", OverwriteModeNames, "when an existing file is replaced"),
    Bool("permanent", "never removed by the uninstaller"),
    Bool("to_uninstall_folder", "goes to the uninstall data folder"),
    Bool("desktop_shortcut", "a desktop shortcut (normal and startup files)"),
    Bool("start_menu_shortcut", "a Start-menu shortcut (normal and startup files)"),
    Text("caption", "the shortcut caption (normal, startup)"),
    Text("version", "the file's version (system, self-registering, type-library, versioned)"),
    Text("font_name", "the font's name (font)"),
    Text("value_name", "the control-panel entry's value name (control-panel)"),
    Text("icon", "the shortcut's icon"),
    Text("arguments", "the shortcut's arguments"),
    Text("working_folder", "the shortcut's working folder"),
    Int("package_option", INT32_MIN, kUint32Max, "passed to the package installation (package)"),
    Words("attributes", FileAttributeNames, "the file's attributes; not given: left alone"),
    Date("time", "the file's time (default: see installer.file_times)"),
};
SECTION(kFileSection, kFile);

const ProjectKey kShortcut[] = {
    Required(Text("target", "what the shortcut starts")),
    Text("caption", "the link's name (may hold a subfolder)"),
    Text("icon", "the icon, relative to the uninstall data folder"),
    Text("arguments", "the arguments"),
    Text("working_folder", "the working folder (default: the installation folder)"),
    Bool("desktop", "a link on the desktop"),
    Bool("start_menu", "a link in the Start-menu folder"),
    Bool("startup", "a link in the Startup folder"),
    Text("extra_folder", "a link in this folder too"),
    Word("show", ShowCommandNames, "how the program's window opens"),
    Bool("permanent", "never removed by the uninstaller"),
};
SECTION(kShortcutSection, kShortcut);

const ProjectKey kRootShortcut[] = {
    Required(Text("target", "what the shortcut starts")),
    Text("caption", "the link's name at the root of the drive"),
};
SECTION(kRootShortcutSection, kRootShortcut);

const ProjectKey kAssociation[] = {
    Required(Text("extension", "the file extension (the dot may be left out)")),
    Text("class", "the class key under HKEY_CLASSES_ROOT; \"!Name\" adds to an existing class"),
    Text("description", "the class's name in Explorer"),
    Text("verb", "the key below shell\\"),
    Text("verb_caption", "the menu text"),
    Text("command", "the command line of the verb"),
    Text("language", "made only when the installation runs in this language"),
    Text("icon", "the icon of the class"),
    Bool("default_verb", "the verb is the class's default action"),
};
SECTION(kAssociationSection, kAssociation);

const ProjectKey kUninstallValue[] = {
    Required(Text("name", "a value name of the uninstall key, or a registry path \\HKLM\\...\\name")),
    Word("kind", UninstallValueKindNames, "the value's type"),
    Required(Text("data", "the value; empty deletes it")),
};
SECTION(kUninstallValueSection, kUninstallValue);

const ProjectKey kFirewall[] = {
    Required(Text("name", "the exception's name")),
    Int("port", 1, 65535, "a port to open"),
    Text("program", "a program to let through, relative to the installation folder"),
    Words("protocols", FirewallProtocolNames, "the port's protocols (default tcp)"),
    Bool("keep_at_uninstall", "the uninstaller leaves the exception"),
};
SECTION(kFirewallSection, kFirewall);

const ProjectKey kDeletion[] = {
    Required(Text("files", "file specifications, ;-separated, \" /s\" for subfolders, wildcards")),
    Word("condition", DeletionConditionNames, "which files are deleted"),
    Text("value", "the condition's date or size in bytes"),
    Bool("delete_at_restart", "a file that can't be deleted is deleted at the next restart"),
};
SECTION(kDeletionSection, kDeletion);

const ProjectKey kCloseWindow[] = {
    Text("class", "the window class"),
    Text("title", "the window title (*text: the title contains text)"),
    Text("program", "the name shown to the user"),
    Word("action", CloseActionNames, "how the program is asked to end"),
    Words("phases", ClosePhaseNames, "when the rule applies (default install)"),
};
SECTION(kCloseWindowSection, kCloseWindow);

const ProjectKey kRoot[] = {
    Table("defines", KeyKind::kTable, kDefinesSection, "texts that ${name} stands for"),
    Required(Table("product", KeyKind::kTable, kProductSection, "the product")),
    Table("installer", KeyKind::kTable, kInstallerSection, "how the installer is built and runs"),
    Table("identity", KeyKind::kTable, kIdentitySection, "the installer's icon and version block"),
    Table("flags", KeyKind::kTable, kFlagsSection, "named booleans; a flag not given keeps its default"),
    Table("volumes", KeyKind::kTable, kVolumesSection, "the data split over volume files"),
    Table("window", KeyKind::kTable, kWindowSection, "the background window"),
    Table("pages", KeyKind::kTable, kPagesSection, "the wizard pages"),
    Table("uninstall", KeyKind::kTable, kUninstallSection, "the uninstaller"),
    Table("crash_report", KeyKind::kTable, kCrashReportSection, "where crash reports are sent"),
    Table("end", KeyKind::kTable, kEndSection, "documents, program and addresses at the end"),
    Table("batches", KeyKind::kTable, kBatchesSection, "batch files run at each stage"),
    Table("desktop_folder", KeyKind::kTable, kDesktopFolderSection, "a desktop folder for the shortcuts"),
    Table("languages", KeyKind::kTable, kLanguagesSection, "the languages and their texts"),
    Table("file", KeyKind::kTableArray, kFileSection, "a payload file or glob"),
    Table("shortcut", KeyKind::kTableArray, kShortcutSection, "a shortcut"),
    Table("root_shortcut", KeyKind::kTable, kRootShortcutSection, "a link at the root of a removable drive"),
    Table("association", KeyKind::kTableArray, kAssociationSection, "a file type opened by the product"),
    Table("uninstall_value", KeyKind::kTableArray, kUninstallValueSection, "an extra registry value"),
    Table("firewall", KeyKind::kTableArray, kFirewallSection, "a Windows Firewall exception"),
    Table("deletion", KeyKind::kTableArray, kDeletionSection, "files removed before installing"),
    Table("close_window", KeyKind::kTableArray, kCloseWindowSection, "a program that must not be running"),
};
SECTION(kRootSection, kRoot);

}  // namespace

const KeySection& ProjectKeys() { return kRootSection; }

const ProjectKey* FindProjectKey(const KeySection& section, const std::string& name)
{
    for (int i = 0; i < section.count; ++i)
        if (name == section.keys[i].name)
            return &section.keys[i];
    for (int i = 0; i < section.count; ++i) {
        const ProjectKey& k = section.keys[i];
        if (std::string(k.name) != "*")
            continue;
        if (k.words ? k.words().Find(name) != nullptr : true)
            return &k;
    }
    return nullptr;
}
