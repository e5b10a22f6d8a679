// Reading the list tables of a project: shortcuts, the root shortcut,
// associations, extra uninstall values, firewall exceptions, deletion rules
// and close-window rules.
#include "archive/setup_format.h"
#include "core/nr_registry.h"
#include "builder/option_names.h"
#include "builder/project_parts.h"

namespace {

// Messages of this file ("{}" takes the arguments in turn).
const char kErrTooMany[] = "at most {} [[{}]] entries are allowed";
const char kErrShortcutTarget[] = "a [[shortcut]] needs a non-empty 'target'";
const char kErrShortcutNowhere[] = "a [[shortcut]] must go somewhere: set desktop, start_menu, startup or extra_folder";
const char kErrRootTarget[] = "[root_shortcut] needs a non-empty 'target'";
const char kErrAssociationExtension[] = "an [[association]] needs a non-empty 'extension'";
const char kErrValueName[] = "an [[uninstall_value]] needs a non-empty 'name'";
const char kErrValueData[] = "an [[uninstall_value]] needs 'data'";
const char kErrValueNumber[] = "a number value needs decimal digits as its 'data'";
const char kErrValueRoot[] =
    "a registry path must begin with \\HKLM\\, \\HKCU\\, \\HKCR\\, \\HKU\\, \\HKCC\\ or \\HKDD\\";
const char kErrFirewallField[] = "'{}' of a firewall exception can't hold \";\" or a line end";
const char kErrFirewallName[] = "a [[firewall]] exception needs a non-empty 'name'";
const char kErrFirewallWhat[] = "a [[firewall]] exception names either a 'port' or a 'program'";
const char kErrFirewallProtocols[] = "'protocols' belong to a port exception";
const char kErrDeletionFiles[] = "a [[deletion]] needs non-empty 'files'";
const char kErrDeletionSentinel[] = "this file specification ends the stored list and can't be used";
const char kErrConditionValue[] = "a condition needs its 'value'";
const char kErrValueCondition[] = "'value' needs a 'condition'";
const char kErrSizeValue[] = "a size condition needs a decimal byte count as its 'value'";
const char kErrCloseWhat[] = "a [[close_window]] rule needs a 'class' or a 'title'";
const char kErrCloseSentinel[] = "this window class ends the stored list and can't be used";

// Fields of a firewall line are separated by ";" and lines by line ends,
// so neither may occur inside a field.
const char kFirewallForbidden[] = ";\r\n";

void CheckCount(TomlSection& root, const char* key, size_t count, int max)
{
    if (static_cast<int64_t>(count) > max)
        root.Fail(key, Fill(kErrTooMany, {std::to_string(max), key}));
}

uint8_t ReadFlagByte(TomlSection& t, const char* key)
{
    bool on = false;
    t.Bool(key, on);
    return on ? 1 : 0;
}

void ReadShortcuts(ProjectReading& r, TomlSection& root)
{
    std::vector<TomlSection> tables;
    if (!root.TableArray("shortcut", tables))
        return;
    CheckCount(root, "shortcut", tables.size(), kMaxScriptListCount);
    for (TomlSection& t : tables) {
        ShortcutEntry& e = *r.project->script.shortcuts.AddDefault();
        if (!ScriptText(r, t, "target", e.target) || e.target.IsEmpty())
            t.Fail(kErrShortcutTarget);
        ScriptText(r, t, "caption", e.caption);
        ScriptText(r, t, "icon", e.icon);
        ScriptText(r, t, "arguments", e.arguments);
        ScriptText(r, t, "working_folder", e.workingFolder);
        e.desktop = ReadFlagByte(t, "desktop");
        e.startMenu = ReadFlagByte(t, "start_menu");
        e.startup = ReadFlagByte(t, "startup");
        ScriptText(r, t, "extra_folder", e.extraFolder);
        int show = 0;
        t.Word("show", ShowCommandNames(), show);
        e.showCommand = static_cast<uint8_t>(show);
        e.permanent = ReadFlagByte(t, "permanent");
        if (!e.desktop && !e.startMenu && !e.startup && e.extraFolder.IsEmpty())
            t.Fail(kErrShortcutNowhere);
        t.Finish();
    }
}

void ReadRootShortcut(ProjectReading& r, TomlSection& root)
{
    std::unique_ptr<TomlSection> t;
    if (!root.Table("root_shortcut", t))
        return;
    InstallScript& s = r.project->script;
    if (!ScriptText(r, *t, "target", s.rootShortcutTarget) || s.rootShortcutTarget.IsEmpty())
        t->Fail(kErrRootTarget);
    ScriptText(r, *t, "caption", s.rootShortcutCaption);
    t->Finish();
}

void ReadAssociations(ProjectReading& r, TomlSection& root)
{
    std::vector<TomlSection> tables;
    if (!root.TableArray("association", tables))
        return;
    CheckCount(root, "association", tables.size(), kMaxScriptListCount);
    for (TomlSection& t : tables) {
        AssociationEntry& e = *r.project->script.associations.AddDefault();
        if (!ScriptText(r, t, "extension", e.extension) || e.extension.IsEmpty())
            t.Fail(kErrAssociationExtension);
        // Empty: the class the extension already has.
        ScriptText(r, t, "class", e.className);
        ScriptText(r, t, "description", e.description);
        ScriptText(r, t, "verb", e.verb);
        ScriptText(r, t, "verb_caption", e.verbCaption);
        ScriptText(r, t, "command", e.command);
        ScriptText(r, t, "language", e.language);
        ScriptText(r, t, "icon", e.icon);
        bool isDefault = false;
        t.Bool("default_verb", isDefault);
        e.options = isDefault ? 1 : 0;
        t.Finish();
    }
}

void ReadUninstallValues(ProjectReading& r, TomlSection& root)
{
    std::vector<TomlSection> tables;
    if (!root.TableArray("uninstall_value", tables))
        return;
    CheckCount(root, "uninstall_value", tables.size(), kMaxScriptListCount);
    for (TomlSection& t : tables) {
        UninstallValue& e = *r.project->script.uninstallValues.AddDefault();
        if (!ScriptText(r, t, "name", e.name) || e.name.IsEmpty())
            t.Fail(kErrValueName);
        // A name with a backslash is a registry path; the installer could
        // not open a key below anything but a known root.
        RegistryRootId valueRoot;
        String keyPath;
        if (e.name.FindChar('\\') >= 0 && !ParseBracketedRoot(e.name.Text(), &valueRoot, &keyPath))
            t.Fail("name", kErrValueRoot);
        int kind = 1;
        t.Word("kind", UninstallValueKindNames(), kind);
        e.kind = static_cast<uint8_t>(kind);
        if (!ScriptText(r, t, "data", e.data))
            t.Fail(kErrValueData);
        if (kind == 4) {
            const char* p = e.data.Text();
            bool digits = *p != '\0';
            for (; *p; ++p)
                digits = digits && isdigit(static_cast<unsigned char>(*p));
            if (!digits)
                t.Fail("data", kErrValueNumber);
        }
        t.Finish();
    }
}

std::string FirewallField(TomlSection& t, const char* key, const std::string& value)
{
    if (value.find_first_of(kFirewallForbidden) != std::string::npos)
        t.Fail(key, Fill(kErrFirewallField, {key}));
    return value;
}

void ReadFirewall(ProjectReading& r, TomlSection& root)
{
    std::vector<TomlSection> tables;
    if (!root.TableArray("firewall", tables))
        return;
    std::string text;
    for (TomlSection& t : tables) {
        std::string name, program;
        if (!t.Text("name", name) || name.empty())
            t.Fail(kErrFirewallName);
        int64_t port = 0;
        bool hasPort = t.Int("port", port, 1, 65535);
        bool hasProgram = t.Text("program", program);
        if (hasPort == hasProgram)
            t.Fail(kErrFirewallWhat);
        uint32_t protocols = 0;
        if (t.Mask("protocols", FirewallProtocolNames(), protocols) && !hasPort)
            t.Fail("protocols", kErrFirewallProtocols);
        if (hasPort && protocols == 0)
            protocols = 1;
        bool keep = false;
        t.Bool("keep_at_uninstall", keep);
        std::string line = hasPort ? std::to_string(port) : FirewallField(t, "program", program);
        line += ";" + FirewallField(t, "name", name) + ";" + std::to_string(protocols) + ";" + (keep ? "1" : "0");
        text += line + "\r\n";
        t.Finish();
    }
    r.project->script.firewallText = ScriptString(r, text, root.LineOf("firewall"));
}

void ReadDeletions(ProjectReading& r, TomlSection& root)
{
    std::vector<TomlSection> tables;
    if (!root.TableArray("deletion", tables))
        return;
    CheckCount(root, "deletion", tables.size(), kMaxDeletionEntries);
    for (TomlSection& t : tables) {
        DeletionEntry& e = *r.project->script.deletions.AddDefault();
        if (!ScriptText(r, t, "files", e.fileSpec) || e.fileSpec.IsEmpty())
            t.Fail(kErrDeletionFiles);
        if (e.fileSpec == kDeletionListEnd)
            t.Fail("files", kErrDeletionSentinel);
        int condition = 0;
        t.Word("condition", DeletionConditionNames(), condition);
        e.conditionKind = static_cast<uint8_t>(condition);
        bool hasValue = ScriptText(r, t, "value", e.conditionValue);
        if ((condition != 0) != hasValue)
            t.Fail(condition != 0 ? kErrConditionValue : kErrValueCondition);
        if (condition >= 4) {
            const char* p = e.conditionValue.Text();
            bool digits = *p != '\0';
            for (; *p; ++p)
                digits = digits && isdigit(static_cast<unsigned char>(*p));
            if (!digits)
                t.Fail("value", kErrSizeValue);
        }
        bool retry = false;
        t.Bool("delete_at_restart", retry);
        e.options = retry ? 2 : 0;
        t.Finish();
    }
}

void ReadCloseWindows(ProjectReading& r, TomlSection& root)
{
    std::vector<TomlSection> tables;
    if (!root.TableArray("close_window", tables))
        return;
    CheckCount(root, "close_window", tables.size(), kMaxAutoCloseRules);
    for (TomlSection& t : tables) {
        AutoCloseRule& e = *r.project->script.autoCloseRules.AddDefault();
        ScriptText(r, t, "class", e.windowClass);
        ScriptText(r, t, "title", e.windowTitle);
        ScriptText(r, t, "program", e.programName);
        if (e.windowClass.IsEmpty() && e.windowTitle.IsEmpty())
            t.Fail(kErrCloseWhat);
        if (e.windowClass == kAutoCloseListEnd)
            t.Fail("class", kErrCloseSentinel);
        int action = 0;
        t.Word("action", CloseActionNames(), action);
        e.action = action;
        uint32_t phases = 1;
        t.Mask("phases", ClosePhaseNames(), phases);
        e.phases = static_cast<uint8_t>(phases);
        t.Finish();
    }
}

}  // namespace

void ReadScriptLists(ProjectReading& reading, TomlSection& root)
{
    ReadShortcuts(reading, root);
    ReadRootShortcut(reading, root);
    ReadAssociations(reading, root);
    ReadUninstallValues(reading, root);
    ReadFirewall(reading, root);
    ReadDeletions(reading, root);
    ReadCloseWindows(reading, root);
}
