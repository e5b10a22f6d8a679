// Reading a project file: the top-level tables that fill the install
// script's single fields, the flags and the writer settings.  The payload
// files, the lists and the languages have files of their own.
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/setup_format.h"
#include "builder/option_names.h"
#include "builder/project_parts.h"
#include "builder/text_encoding.h"

namespace {

// Messages of this file ("{}" takes the arguments in turn).
const char kErrNoProduct[] = "the project needs a [product] table with at least its name";
const char kErrNoProductName[] = "[product] needs a non-empty 'name'";
const char kErrUnknownFlag[] = "unknown flag '{}' (docs/project-file.md lists every flag)";
const char kErrMasterFlagOff[] = "master_product_key is set, so master_product_required can't be false";
const char kErrEmptyVolumeBase[] = "'base_name' can't be empty";
const char kErrVolumeBaseNotName[] = "'base_name' must be a plain file name";
const char kErrExecutableSizeAlone[] = "'executable_size' needs 'size' (the bytes of each volume file)";
const char kErrNotBitmap[] = "'picture' must be a Windows bitmap (.bmp) file";
const char kErrTransparentAlone[] = "'transparent_colour' needs a 'picture'";
const char kErrTooManyDocuments[] = "'{}' can name at most {} files";
const char kErrDocument[] = "{}: {}";
const char kErrIconNeedsUninstall[] = "'icon' needs flags.can_uninstall";
const char kErrBatchNeedsFile[] = "[batches.{}] needs 'file'";
const char kErrCantRead[] = "can't read {}";
const char kErrCantReadProject[] = "can't read the project file";
const char kDefaultVolumeBase[] = "setup";
const char kWarnSignedChecksums[] =
    "flags.checksums is turned off because installer.signed is set: signing changes the executable's "
    "head, which the head checksum covers, so a signed installer would fail its own check";

void SetBit(uint64_t& word, int bit, bool on)
{
    uint64_t mask = uint64_t(1) << bit;
    word = on ? (word | mask) : (word & ~mask);
}

void ReadProduct(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    std::unique_ptr<TomlSection> product;
    if (!root.Table("product", product))
        root.Fail(kErrNoProduct);
    TomlSection& p = *product;
    if (!ScriptText(r, p, "name", s.productName) || s.productName.IsEmpty())
        p.Fail(kErrNoProductName);
    ScriptText(r, p, "version", s.productVersion);
    ScriptText(r, p, "publisher", s.publisher);
    ScriptText(r, p, "description", s.description);
    ScriptText(r, p, "registry_key", s.productRegistryKey);
    ScriptText(r, p, "install_folder", s.installFolder);
    ScriptText(r, p, "start_menu_folder", s.startMenuFolder);
    ScriptText(r, p, "shared_folder", s.sharedFolder);
    int word = 0;
    if (p.Word("shared_folder_base", SharedFolderBaseNames(), word))
        s.sharedFolderBase = static_cast<uint8_t>(word);
    ScriptText(r, p, "earlier_folder_location", s.earlierFolderLocation);
    ScriptText(r, p, "lowest_upgradable_version", s.lowestUpgradableVersion);
    ScriptText(r, p, "must_uninstall_version", s.mustUninstallVersion);
    p.Mask("excluded_systems", ExcludedSystemNames(), s.excludedSystems);
    if (p.Word("administrator", AdminRequirementNames(), word))
        s.adminRequirement = static_cast<uint8_t>(word);
    bool master = ScriptText(r, p, "master_product_key", s.masterProductKey);
    master = ScriptText(r, p, "master_missing_message", s.masterMissingMessage) || master;
    if (master)
        SetBit(s.productFlags, kFlagMasterProduct, true);
    bool allUsers = false;
    if (p.Bool("shortcuts_for_all_users", allUsers))
        s.shortcutMode = allUsers ? 1 : 0;
    p.Finish();
}

void ReadFlags(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    const OptionTable& product = ProductFlagNames();
    const OptionTable& options = InstallOptionNames();
    for (int i = 0; i < product.count; ++i)
        SetBit(s.productFlags, product.entries[i].value, product.entries[i].defaultOn);
    for (int i = 0; i < options.count; ++i)
        if (options.entries[i].defaultOn)
            s.installOptions |= 1u << options.entries[i].value;
    // The master product's fields imply their flag.
    if (!s.masterProductKey.IsEmpty() || !s.masterMissingMessage.IsEmpty())
        SetBit(s.productFlags, kFlagMasterProduct, true);

    std::unique_ptr<TomlSection> flags;
    if (root.Table("flags", flags)) {
        for (const std::string& key : flags->Keys()) {
            bool on = false;
            if (const OptionName* entry = product.Find(key)) {
                flags->Bool(key.c_str(), on);
                SetBit(s.productFlags, entry->value, on);
            } else if (const OptionName* option = options.Find(key)) {
                flags->Bool(key.c_str(), on);
                uint32_t mask = 1u << option->value;
                s.installOptions = on ? (s.installOptions | mask) : (s.installOptions & ~mask);
            } else {
                flags->Fail(key.c_str(), Fill(kErrUnknownFlag, {key}));
            }
        }
        flags->Finish();
    }

    bool checksumsAsked = flags && flags->Has("checksums") && s.ProductFlag(kFlagChecksums);
    if (r.project->signedLater) {
        if (checksumsAsked)
            r.project->warnings.push_back(kWarnSignedChecksums);
        SetBit(s.productFlags, kFlagChecksums, false);
    }
    if ((!s.masterProductKey.IsEmpty() || !s.masterMissingMessage.IsEmpty()) &&
        !s.ProductFlag(kFlagMasterProduct))
        root.Fail("flags", kErrMasterFlagOff);
}

void ReadInstaller(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    ArchiveWriterSettings& w = r.project->settings;
    std::unique_ptr<TomlSection> installer;
    if (!root.Table("installer", installer))
        return;
    TomlSection& i = *installer;
    i.Text("output", r.project->output);
    i.FilePath("stub", r.project->stubPath);
    i.Bool("signed", r.project->signedLater);
    int64_t n = 0;
    if (i.Int("compression_level", n, 1, 9))
        w.compressionLevel = static_cast<int>(n);
    if (i.Int("block_size", n, 4096, 64 << 20))
        w.blockSize = static_cast<int32_t>(n);
    int word = 0;
    if (i.Word("run_mode", RunModeNames(), word))
        s.runMode = static_cast<uint8_t>(word);
    if (i.Int("min_step_time", n, 0, kMaxStepTimeMs))
        s.minStepTime = static_cast<uint16_t>(n);
    if (i.Int("page_placement", n, 0, 0xFFFFFFFFll))
        s.pagePlacement = static_cast<uint32_t>(n);
    bool flag = false;
    if (i.Bool("data_in_file", flag))
        s.dataInFile = flag ? 1 : 0;
    if (i.Word("file_times", FileTimeNames(), word))
        r.fileTimesFromSource = word != 0;
    i.Finish();
}

void ReadVolumes(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    ArchiveWriterSettings& w = r.project->settings;
    // The base name is stored even without volume files: the reader needs it.
    std::string base;
    for (char c : std::string(s.productName.Text()))
        if (isalnum(static_cast<unsigned char>(c)))
            base.push_back(c);
    s.volumeBaseName = base.empty() ? kDefaultVolumeBase : base.c_str();
    std::unique_ptr<TomlSection> volumes;
    if (!root.Table("volumes", volumes))
        return;
    TomlSection& v = *volumes;
    if (ScriptText(r, v, "base_name", s.volumeBaseName) && s.volumeBaseName.IsEmpty())
        v.Fail("base_name", kErrEmptyVolumeBase);
    if (s.volumeBaseName.Text()[strcspn(s.volumeBaseName.Text(), "\\/:*?\"<>|")] != '\0')
        v.Fail("base_name", kErrVolumeBaseNotName);
    int64_t n = 0;
    if (v.Int("first_number", n, 0, 0xFFFFFFFFll))
        s.firstVolumeNumber = static_cast<uint32_t>(n);
    int64_t size = 0, inExecutable = -1;
    if (v.Int("size", size, 4096, kMaxStoredFileSize)) {
        w.volumeDataSize = static_cast<int32_t>(size);
        w.dataInExecutable = static_cast<int32_t>(size);
    }
    if (v.Int("executable_size", inExecutable, 0, kMaxStoredFileSize)) {
        if (size == 0)
            v.Fail("executable_size", kErrExecutableSizeAlone);
        w.dataInExecutable = static_cast<int32_t>(inExecutable);
    }
    v.Finish();
}

void ReadWindow(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    std::unique_ptr<TomlSection> window;
    if (!root.Table("window", window))
        return;
    TomlSection& w = *window;
    ScriptText(r, w, "taskbar_text", s.taskbarText);
    ScriptText(r, w, "title", s.displayTitle);
    w.Real("title_size", s.titleSize);
    w.Colour("title_colour", s.titleColour);
    int64_t n = 0;
    if (w.Int("title_shadow", n, 0, 255))
        s.titleShadow = static_cast<uint8_t>(n);
    if (w.Int("title_position", n, 0, 255))
        s.titlePosition = static_cast<uint8_t>(n);
    ScriptText(r, w, "title_font", s.titleFont);
    w.Colour("top_colour", s.topColour);
    w.Colour("bottom_colour", s.bottomColour);
    std::string picture;
    if (w.FilePath("picture", picture)) {
        std::string bytes = ReadWholeFile(picture, r.context, w.LineOf("picture"));
        // A .bmp file is a 14-byte file header and the packed bitmap.
        if (bytes.size() <= 54 || bytes.compare(0, 2, "BM") != 0)
            w.Fail("picture", kErrNotBitmap);
        bytes.erase(0, 14);
        s.backgroundPicture = String(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    if (w.Int("transparent_colour", n, -1, 0x7FFFFFFF)) {
        if (picture.empty())
            w.Fail("transparent_colour", kErrTransparentAlone);
        s.transparentColour = static_cast<int32_t>(n);
    }
    if (w.Int("picture_size", n, 0, kMaxPictureSize))
        s.pictureSize = static_cast<int32_t>(n);
    if (w.Int("stretch_mode", n, 0, 0xFFFFFFFFll))
        s.stretchMode = static_cast<uint32_t>(n);
    std::unique_ptr<TomlSection> second;
    if (w.Table("second_line", second)) {
        s.secondLine = 1;
        second->Colour("colour", s.secondLineColour);
        second->Real("size", s.secondLineSize);
        ScriptText(r, *second, "text", s.secondLineText);
        ScriptText(r, *second, "font", s.secondLineFont);
        second->Finish();
    }
    w.Finish();
}

void ReadPages(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    std::unique_ptr<TomlSection> pages;
    if (!root.Table("pages", pages))
        return;
    TomlSection& p = *pages;
    ScriptText(r, p, "banner_title", s.bannerTitle);
    int64_t n = 0;
    if (p.Int("picture_frame", n, 0, 255))
        s.pictureFrame = static_cast<uint8_t>(n);
    std::unique_ptr<TomlSection> styles;
    if (p.Table("styles", styles)) {
        static const char* const kStyleKeys[kScriptPageStyles] = {
            "greeting", "language", "licence", "readme", "install_folder", "start_menu_folder", "progress",
            "summary"};
        for (int i = 0; i < kScriptPageStyles; ++i)
            if (styles->Int(kStyleKeys[i], n, 0, 2))
                s.pageStyles[i] = static_cast<int32_t>(n);
        styles->Finish();
    }
    struct {
        const char* key;
        Vector<String>* list;
        int max;
    } documents[] = {{"licences", &s.licenceTexts, kMaxLicenceTexts}, {"readmes", &s.readmeTexts, kMaxReadmeTexts}};
    for (auto& d : documents) {
        std::vector<std::string> names;
        if (!p.TextList(d.key, names))
            continue;
        if (static_cast<int>(names.size()) > d.max)
            p.Fail(d.key, Fill(kErrTooManyDocuments, {d.key, std::to_string(d.max)}));
        for (const std::string& name : names) {
            std::string path = p.ResolveFile(name, p.LineOf(d.key));
            std::string stored, problem;
            if (!StoredDocumentText(ReadWholeFile(path, r.context, p.LineOf(d.key)), stored, problem))
                p.Fail(d.key, Fill(kErrDocument, {name, problem}));
            *d.list->AddDefault() = String(stored.data(), static_cast<int32_t>(stored.size()));
        }
    }
    p.Finish();
}

const char kDefaultUninstallerFileName[] = "Uninstall.exe";

void ReadUninstall(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    std::unique_ptr<TomlSection> uninstall;
    if (!root.Table("uninstall", uninstall))
        return;
    TomlSection& u = *uninstall;
    ScriptText(r, u, "subfolder", s.uninstallSubdir);
    ScriptText(r, u, "file_name", s.uninstallerFileName);
    ScriptText(r, u, "key_name", s.uninstallKeyName);
    ScriptText(r, u, "notify_url", s.endTexts[kEndNotifyUrl]);
    u.Stamp("time", s.uninstallerTime);
    std::string icon;
    if (u.FilePath("icon", icon)) {
        if (!s.ProductFlag(kFlagCanUninstall))
            u.Fail("icon", kErrIconNeedsUninstall);
        std::string bytes = ReadWholeFile(icon, r.context, u.LineOf("icon"));
        s.uninstallerIcon = String(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    u.Finish();
}

void ReadEnd(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    std::unique_ptr<TomlSection> end;
    if (!root.Table("end", end))
        return;
    static const char* const kKeys[] = {"first_document", "program", "second_document", "notice_new_install",
                                        "notice_upgrade", "notice_reinstall"};
    for (int i = 0; i < 6; ++i)
        ScriptText(r, *end, kKeys[i], s.endTexts[i]);
    end->Finish();
}

void ReadBatches(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    std::unique_ptr<TomlSection> batches;
    if (!root.Table("batches", batches))
        return;
    static const char* const kKeys[kScriptBatches] = {"pre_installation", "post_installation",
                                                      "installation_exit", "uninstall_1", "uninstall_2",
                                                      "upgrade", "reinstall"};
    for (int i = 0; i < kScriptBatches; ++i) {
        const char* key = kKeys[i];
        if (!batches->Has(key))
            continue;
        std::string text;
        std::unique_ptr<TomlSection> from;
        const toml::node* node = batches->Node(key);
        if (node->is_table()) {
            batches->Table(key, from);
            std::string path;
            if (!from->FilePath("file", path))
                from->Fail(Fill(kErrBatchNeedsFile, {key}));
            from->Finish();
            text = ReadWholeFile(path, r.context, from->Line());
        } else {
            batches->Text(key, text);
        }
        // Batch files run through the command interpreter: CR LF lines.
        s.batches[i] = ScriptString(r, CrLfLineEnds(text), batches->LineOf(key));
    }
    batches->Finish();
}

void ReadDesktopFolder(ProjectReading& r, TomlSection& root)
{
    InstallScript& s = r.project->script;
    std::unique_ptr<TomlSection> desktop;
    if (!root.Table("desktop_folder", desktop))
        return;
    ScriptText(r, *desktop, "name", s.desktopFolderName);
    std::string icon;
    if (desktop->FilePath("icon", icon)) {
        std::string bytes = ReadWholeFile(icon, r.context, desktop->LineOf("icon"));
        s.desktopFolderIcon = String(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    desktop->Finish();
}

void ReadDefines(TomlSection& root, ProjectContext& context)
{
    std::unique_ptr<TomlSection> defines;
    if (!root.Table("defines", defines))
        return;
    for (const std::string& key : defines->Keys()) {
        std::string value;
        defines->Text(key.c_str(), value);
        // Command-line defines win over the project's own.
        context.defines.emplace(key, value);
    }
    defines->Finish();
}

}  // namespace

std::string ReadWholeFile(const std::string& path, const ProjectContext& context, int line)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ProjectError(context.file, line, Fill(kErrCantRead, {path}));
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

String ScriptString(const ProjectReading& reading, const std::string& text, int line)
{
    std::string bytes, problem;
    if (!Utf8ToCodePage(text, reading.codePage, bytes, problem))
        throw ProjectError(reading.context.file, line, problem);
    return String(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool ScriptText(const ProjectReading& reading, TomlSection& section, const char* key, String& out)
{
    std::string text;
    if (!section.Text(key, text))
        return false;
    out = ScriptString(reading, text, section.LineOf(key));
    return true;
}

Project LoadProject(const std::string& path, const std::map<std::string, std::string>& defines,
                    long long sourceDateEpoch)
{
    namespace fs = std::filesystem;
    Project project;
    project.path = path;
    project.folder = fs::path(path).parent_path().string();
    if (project.folder.empty())
        project.folder = ".";

    ProjectReading reading;
    reading.context.file = path;
    reading.context.folder = project.folder;
    reading.context.defines = defines;
    reading.sourceDateEpoch = sourceDateEpoch;
    reading.project = &project;

    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ProjectError(path, 0, kErrCantReadProject);
    std::ostringstream text;
    text << in.rdbuf();
    toml::table document;
    try {
        document = toml::parse(text.str(), path);
    } catch (const toml::parse_error& error) {
        throw ProjectError(path, static_cast<int>(error.source().begin.line), std::string(error.description()));
    }

    InstallScript& s = project.script;
    s.unusedBytes = String(std::string(kScriptUnusedBytes, '\0').data(), kScriptUnusedBytes);
    s.pictureFrame = 1;
    s.pagePlacement = 27;  // the progress page centred
    // The background window's look when the project says nothing: what the
    // installer itself starts from.
    s.titleSize = 1.0;
    s.titleColour = 0xFFFEF7;
    s.titleShadow = 1;
    s.titleFont = "Cambria Bold Italic, Times New Roman Bold Italic";
    s.stretchMode = 2;
    s.transparentColour = -1;
    s.secondLineSize = 1.0;
    s.secondLineColour = 0xFEFCEC;
    s.secondLineFont = "Calibri Bold Italic, Verdana Bold Italic, Arial Bold Italic";

    TomlSection root(document, reading.context, "", ProjectKeys());
    ReadDefines(root, reading.context);
    ReadLanguages(reading, root);
    ReadProduct(reading, root);
    ReadIdentity(reading, root);
    ReadInstaller(reading, root);
    ReadFlags(reading, root);
    ReadVolumes(reading, root);
    ReadWindow(reading, root);
    ReadPages(reading, root);
    ReadUninstall(reading, root);
    ReadCrashReport(reading, root);
    // An uninstallable product needs an uninstaller to register; without a
    // name the uninstall command would name the folder itself.
    if (s.ProductFlag(kFlagCanUninstall) && s.uninstallerFileName.IsEmpty())
        s.uninstallerFileName = kDefaultUninstallerFileName;
    ReadEnd(reading, root);
    ReadBatches(reading, root);
    ReadDesktopFolder(reading, root);
    ReadScriptLists(reading, root);
    ReadPayloadFiles(reading, root);
    root.Finish();
    return project;
}
