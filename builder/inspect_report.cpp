// The inspect report.
#include "builder/inspect_report.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "builder/option_names.h"
#include "builder/report_writer.h"
#include "builder/text_encoding.h"

namespace {

const int kReportCodePage = 1252;
const uint32_t kOverwriteMask = 0x1C;
const uint32_t kNamedFileOptions = 0x63;

std::string Utf8(const String& s) { return CodePageToUtf8(std::string(s.Data() ? s.Data() : "", s.Length()), kReportCodePage); }

std::string Hex(uint32_t v)
{
    char buffer[16];
    snprintf(buffer, sizeof buffer, "0x%08X", v);
    return buffer;
}

std::string Colour(uint32_t v)
{
    char buffer[16];
    snprintf(buffer, sizeof buffer, "#%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return buffer;
}

std::string Stamp(const FileStamp& t)
{
    if (t.month == 0)
        return "none";
    char buffer[48];
    if (t.hour < 0)
        snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", t.year, t.month, t.day);
    else
        snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                 t.second);
    return buffer;
}

std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// The firewall text line by line: a port (with its protocols) or a program,
// the exception's name and whether it stays at uninstall. A line without
// its four fields is shown as damaged: the installer stops on it.
void WriteFirewallLines(ReportWriter& w, const String& firewallText)
{
    std::string text = Utf8(firewallText);
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    w.BeginArray("firewall_exceptions");
    for (const std::string& line : SplitAt(text, '\n')) {
        if (line.empty())
            continue;
        std::vector<std::string> fields = SplitAt(line, ';');
        w.BeginObject(nullptr);
        if (fields.size() != 4) {
            w.Text("damaged", line);
            w.EndObject();
            continue;
        }
        bool isPort = !fields[0].empty() && fields[0].find_first_not_of("0123456789") == std::string::npos;
        if (isPort) {
            w.Text("port", fields[0]);
            long protocols = strtol(fields[2].c_str(), nullptr, 10);
            std::vector<std::string> words;
            if (protocols & 1)
                words.push_back("tcp");
            if (protocols & 2)
                words.push_back("udp");
            w.Words("protocols", words);
        } else {
            w.Text("program", fields[0]);
        }
        w.Text("name", fields[1]);
        w.Bool("keep_at_uninstall", fields[3].find('1') != std::string::npos);
        w.EndObject();
    }
    w.EndArray();
}

void WriteHeader(ReportWriter& w, const InstallerContents& c)
{
    w.BeginObject("header");
    w.Real("format_version", c.storedVersion);
    w.Number("script_size", c.header.scriptSize);
    w.Text("script_key", Hex(c.header.scriptKey));
    w.Text("head_checksum", Hex(c.header.headChecksum));
    w.Number("payload_end", c.header.payloadEnd);
    w.Number("file_count", c.header.fileCount);
    w.Number("data_size", c.header.dataSize);
    w.Text("data_checksum", Hex(c.header.dataChecksum));
    w.Number("section_offset", c.location.pointerToRawData);
    w.Number("section_size", c.location.sizeOfRawData);
    w.EndObject();
}

void WriteScript(ReportWriter& w, const InstallScript& s)
{
    w.BeginObject("script");
    w.Words("product_flags", FlagWords(ProductFlagNames(), s.productFlags));
    w.Words("install_options", FlagWords(InstallOptionNames(), s.installOptions));
    w.Text("run_mode", ValueWord(RunModeNames(), s.runMode));
    w.Text("taskbar_text", Utf8(s.taskbarText));
    w.Text("title", Utf8(s.displayTitle));
    w.Real("title_size", s.titleSize);
    w.Number("page_placement", s.pagePlacement);
    w.Number("min_step_time", s.minStepTime);
    w.Bool("shortcuts_for_all_users", s.shortcutMode == 1);
    w.Text("uninstaller_time", Stamp(s.uninstallerTime));
    w.Text("publisher", Utf8(s.publisher));
    w.Text("product_name", Utf8(s.productName));
    w.Text("description", Utf8(s.description));
    w.Text("shared_folder_base", ValueWord(SharedFolderBaseNames(), s.sharedFolderBase));
    w.Text("shared_folder", Utf8(s.sharedFolder));
    w.Text("start_menu_folder", Utf8(s.startMenuFolder));
    w.Text("product_version", Utf8(s.productVersion));
    w.Text("install_folder", Utf8(s.installFolder));
    w.Text("registry_key", Utf8(s.productRegistryKey));
    w.Number("picture_size", s.pictureSize);
    w.Number("stretch_mode", s.stretchMode);
    w.BeginArray("licences");
    for (int32_t i = 0; i < s.licenceTexts.Count(); ++i) {
        const String& t = s.licenceTexts.At(i);
        w.Text(nullptr, StoredDocumentToUtf8(std::string(t.Data() ? t.Data() : "", t.Length()), kReportCodePage));
    }
    w.EndArray();
    w.BeginArray("readmes");
    for (int32_t i = 0; i < s.readmeTexts.Count(); ++i) {
        const String& t = s.readmeTexts.At(i);
        w.Text(nullptr, StoredDocumentToUtf8(std::string(t.Data() ? t.Data() : "", t.Length()), kReportCodePage));
    }
    w.EndArray();
    w.Text("uninstall_subfolder", Utf8(s.uninstallSubdir));
    w.Text("volume_base_name", Utf8(s.volumeBaseName));
    w.Text("uninstaller_file_name", Utf8(s.uninstallerFileName));
    w.Text("uninstall_key_name", Utf8(s.uninstallKeyName));
    w.Text("earlier_folder_location", Utf8(s.earlierFolderLocation));
    w.Text("banner_title", Utf8(s.bannerTitle));
    w.Number("picture_frame", s.pictureFrame);
    w.Text("title_colour", Colour(s.titleColour));
    w.Number("title_shadow", s.titleShadow);
    w.Number("title_position", s.titlePosition);
    w.Text("title_font", Utf8(s.titleFont));
    w.Text("top_colour", Colour(s.topColour));
    w.Text("bottom_colour", Colour(s.bottomColour));
    w.Number("background_picture_bytes", s.backgroundPicture.Length());
    w.Number("transparent_colour", s.transparentColour);
    if (s.secondLine) {
        w.BeginObject("second_line");
        w.Text("colour", Colour(s.secondLineColour));
        w.Real("size", s.secondLineSize);
        w.Text("text", Utf8(s.secondLineText));
        w.Text("font", Utf8(s.secondLineFont));
        w.EndObject();
    }
    if (s.ProductFlag(16)) {
        w.Text("master_product_key", Utf8(s.masterProductKey));
        w.Text("master_missing_message", Utf8(s.masterMissingMessage));
    }
    w.Text("desktop_folder_name", Utf8(s.desktopFolderName));
    w.Number("desktop_folder_icon_bytes", s.desktopFolderIcon.Length());
    static const char* const kBatches[kScriptBatches] = {"pre_installation", "post_installation", "installation_exit",
                                                         "uninstall_1", "uninstall_2", "upgrade", "reinstall"};
    w.BeginObject("batches");
    for (int i = 0; i < kScriptBatches; ++i)
        w.Text(kBatches[i], Utf8(s.batches[i]));
    w.EndObject();
    w.Words("excluded_systems", MaskWords(ExcludedSystemNames(), s.excludedSystems));
    w.Bool("data_in_file", s.dataInFile != 0);
    w.Text("administrator", ValueWord(AdminRequirementNames(), s.adminRequirement));
    static const char* const kEnd[kScriptEndTexts] = {"first_document", "program", "second_document",
                                                      "notice_new_install", "notice_upgrade", "notice_reinstall",
                                                      "notify_url"};
    w.BeginObject("end");
    for (int i = 0; i < kScriptEndTexts; ++i)
        w.Text(kEnd[i], Utf8(s.endTexts[i]));
    w.EndObject();
    w.Number("first_volume_number", s.firstVolumeNumber);
    w.Text("lowest_upgradable_version", Utf8(s.lowestUpgradableVersion));
    w.Text("must_uninstall_version", Utf8(s.mustUninstallVersion));
    w.Text("firewall", Utf8(s.firewallText));
    WriteFirewallLines(w, s.firewallText);
    static const char* const kStyles[kScriptPageStyles] = {"greeting", "language", "licence", "readme",
                                                           "install_folder", "start_menu_folder", "progress",
                                                           "summary"};
    w.BeginObject("page_styles");
    for (int i = 0; i < kScriptPageStyles; ++i)
        w.Number(kStyles[i], s.pageStyles[i]);
    w.EndObject();
    if (s.ProductFlag(2))
        w.Number("uninstaller_icon_bytes", s.uninstallerIcon.Length());

    w.BeginArray("deletions");
    for (int32_t i = 0; i < s.deletions.Count(); ++i) {
        const DeletionEntry& e = s.deletions.At(i);
        w.BeginObject(nullptr);
        w.Text("files", Utf8(e.fileSpec));
        w.Text("condition", ValueWord(DeletionConditionNames(), e.conditionKind));
        w.Text("value", Utf8(e.conditionValue));
        w.Bool("delete_at_restart", (e.options & 2) != 0);
        w.EndObject();
    }
    w.EndArray();
    w.BeginArray("associations");
    for (int32_t i = 0; i < s.associations.Count(); ++i) {
        const AssociationEntry& e = s.associations.At(i);
        w.BeginObject(nullptr);
        w.Text("extension", Utf8(e.extension));
        w.Text("class", Utf8(e.className));
        w.Text("description", Utf8(e.description));
        w.Text("verb", Utf8(e.verb));
        w.Text("verb_caption", Utf8(e.verbCaption));
        w.Text("command", Utf8(e.command));
        w.Text("language", Utf8(e.language));
        w.Text("icon", Utf8(e.icon));
        w.Bool("default_verb", (e.options & 1) != 0);
        w.EndObject();
    }
    w.EndArray();
    w.BeginArray("shortcuts");
    for (int32_t i = 0; i < s.shortcuts.Count(); ++i) {
        const ShortcutEntry& e = s.shortcuts.At(i);
        w.BeginObject(nullptr);
        w.Text("target", Utf8(e.target));
        w.Text("caption", Utf8(e.caption));
        w.Text("icon", Utf8(e.icon));
        w.Text("arguments", Utf8(e.arguments));
        w.Text("working_folder", Utf8(e.workingFolder));
        w.Bool("desktop", e.desktop != 0);
        w.Bool("start_menu", e.startMenu != 0);
        w.Bool("startup", e.startup != 0);
        w.Text("extra_folder", Utf8(e.extraFolder));
        w.Text("show", ValueWord(ShowCommandNames(), e.showCommand));
        w.Bool("permanent", e.permanent != 0);
        w.EndObject();
    }
    w.EndArray();
    w.Text("root_shortcut_target", Utf8(s.rootShortcutTarget));
    w.Text("root_shortcut_caption", Utf8(s.rootShortcutCaption));
    w.BeginArray("uninstall_values");
    for (int32_t i = 0; i < s.uninstallValues.Count(); ++i) {
        const UninstallValue& e = s.uninstallValues.At(i);
        w.BeginObject(nullptr);
        w.Text("name", Utf8(e.name));
        w.Text("kind", ValueWord(UninstallValueKindNames(), e.kind));
        w.Text("data", Utf8(e.data));
        w.EndObject();
    }
    w.EndArray();
    w.BeginArray("close_windows");
    for (int32_t i = 0; i < s.autoCloseRules.Count(); ++i) {
        const AutoCloseRule& e = s.autoCloseRules.At(i);
        w.BeginObject(nullptr);
        w.Text("class", Utf8(e.windowClass));
        w.Text("title", Utf8(e.windowTitle));
        w.Text("program", Utf8(e.programName));
        w.Text("action", ValueWord(CloseActionNames(), e.action));
        w.Number("phases", e.phases);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

void WriteLanguages(ReportWriter& w, const InstallScript& s)
{
    w.Number("text_count", s.textCount);
    w.BeginArray("languages");
    const int languages = s.languages.Count();
    for (int l = 0; l < languages; ++l) {
        w.BeginObject(nullptr);
        w.Text("name", Utf8(s.languages.At(l)));
        w.BeginObject("texts");
        for (int id = 0; id < s.textCount; ++id) {
            int32_t index = id * languages + l;
            if (index >= s.texts.Count())
                break;
            const String& text = s.texts.At(index);
            if (!text.IsEmpty())
                w.Text(std::to_string(id).c_str(), Utf8(text));
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
}

// The one text field of a file record means what its kind makes of it; it
// is shown under the project file's key for that meaning.
const char* FileTextLabel(uint32_t kind)
{
    switch (kind) {
    case 0:
    case 5: return "caption";
    case 4: return "font_name";
    case 12: return "value_name";
    default: return "version";
    }
}

void WriteFiles(ReportWriter& w, const InstallerContents& c)
{
    w.BeginArray("files");
    for (const StoredFile& f : c.files) {
        const FileRecord& r = f.record;
        w.BeginObject(nullptr);
        w.Text("name", Utf8(r.name));
        w.Text("kind", ValueWord(FileKindNames(), static_cast<int>(r.kind)));
        w.Text("overwrite", ValueWord(OverwriteModeNames(), static_cast<int>((r.options & kOverwriteMask) >> 2)));
        std::vector<std::string> options;
        if (r.options & 0x1)
            options.push_back("desktop_shortcut");
        if (r.options & 0x2)
            options.push_back("start_menu_shortcut");
        if (r.options & 0x20)
            options.push_back("permanent");
        if (r.options & 0x40)
            options.push_back("to_uninstall_folder");
        for (int bit = 7; bit < 32; ++bit)
            if ((r.options >> bit) & 1u)
                options.push_back("bit " + std::to_string(bit));
        (void)kNamedFileOptions;
        w.Words("options", options);
        w.Number("size", static_cast<long long>(f.contents.size()));
        w.Text("destination", Utf8(r.destination));
        w.Text(FileTextLabel(r.kind), Utf8(r.version));
        if (r.options & 0x3)
            w.Text("icon", Utf8(r.icon));
        w.Text("arguments", Utf8(r.arguments));
        w.Text("working_folder", Utf8(r.workingFolder));
        if (r.attributes == 0xFFFFFFFFu)
            w.Text("attributes", "unchanged");
        else
            w.Words("attributes", MaskWords(FileAttributeNames(), r.attributes));
        w.Text("time", Stamp(r.time));
        if (r.kind == 11)
            w.Number("package_option", r.packageOption);
        w.Text("checksum", Hex(f.checksum));
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace

std::string InstallerReport(const std::string& path, const InstallerContents& c, bool json)
{
    ReportWriter w(json);
    w.BeginObject(nullptr);
    w.Text("installer", path);
    w.Number("size", c.fileSize);
    w.BeginObject("status");
    w.Number("code", c.code);
    w.Text("meaning", ResultMeaning(c.code));
    w.EndObject();
    if (c.stage != "file" && c.stage != "section") {
        WriteHeader(w, c);
        if (c.scriptRead) {
            WriteScript(w, c.script);
            WriteLanguages(w, c.script);
        }
        WriteFiles(w, c);
        w.Words("volumes", c.volumesRead);
    }
    w.EndObject();
    return w.Result();
}
