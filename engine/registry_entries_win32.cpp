// The registry-entries step of the run sequence: the product's own keys, the
// associations, the firewall exceptions and the PATH line, and what the
// uninstaller needs to take back the values and keys the installation made.
#include <windows.h>

#include "archive/archive_report.h"
#include "archive/product_flags.h"
#include "archive/setup_format.h"
#include "core/nr_file.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "engine/install_log.h"
#include "engine/path_variables.h"
#include "engine/registry_entries.h"
#include "engine/registry_texts.h"
#include "engine/uninstall_key_values.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_record.h"

namespace {

const char kClassKeyLineMark = '!';

bool ExpandVariables(String& text) { return ExpandPathVariables(text); }

bool ExistingFile(const String& path) { return FileExists(path); }

// True when the record's registry value lines hold `line` (ASCII case
// ignored).
bool RegistryLineRecorded(const UninstallRecord& record, const String& line) {
    Vector<String> lines;
    SplitScriptLines(record.registryValueLines, lines);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        String recorded = lines[i];
        recorded.TrimRightSet("\r\n");
        if (recorded.CompareNoCase(line) == 0) return true;
    }
    return false;
}

// A reinstallation writes "Uninstall.DAT" afresh, and the keys and values
// the earlier installation created look like anybody's now. The earlier
// record's class keys and registry values therefore stay in the record.
void CarryOverEarlierRecord(const RunState& state, UninstallRecord& record) {
    if (!state.reinstall || state.uninstallFolder.IsEmpty()) return;
    UninstallData earlier;
    UninstallRecord scratchRecord;
    InstallScript scratchScript;
    if (LoadUninstallData(UninstallDataPath(state.uninstallFolder), earlier, scratchRecord, scratchScript) !=
        kFileOk)
        return;
    for (int32_t i = 0; i < earlier.fileLines.Count(); ++i) {
        const String& line = earlier.fileLines[i];
        if (line.FirstCharIs(kClassKeyLineMark)) record.AddPath(line.Substring(1), kPathKindClassKey);
    }
    for (int32_t i = 0; i < earlier.registryValueLines.Count(); ++i) {
        const String& line = earlier.registryValueLines[i];
        if (line.IsBlank() || RegistryLineRecorded(record, line)) continue;
        record.registryValueLines.AppendTexts(line.Text(), "\r\n", nullptr);
    }
}

// True for a key at or below the product's own key, which the uninstaller
// deletes whole (`rest` is the path after the root, ending in a backslash).
bool InProductKey(RegistryRootId root, const String& rest, const String& productKey) {
    if (productKey.IsBlank() || (root != kRootLocalMachine && root != kRootCurrentUser)) return false;
    String own = String(kProductKeyBase) + productKey;
    own.TrimRightChar('\\');
    own.Append("\\");
    return rest.BeginsWith(own.Text(), true);
}

// An extra uninstall-key value that goes into a key of its own (a registry
// path text) is recorded for the uninstaller when it does not exist yet; a
// value that exists already is someone else's and stays at uninstall.
void RecordNewExtraValues(const InstallScript& script, UninstallRecord& record) {
    UninstallKeyFacts facts;
    facts.expandPathVariables = ExpandVariables;
    for (int32_t i = 0; i < script.uninstallValues.Count(); ++i) {
        UninstallKeyValue row = ExtraUninstallValue(script.uninstallValues[i], facts);
        if (row.keyPath.IsEmpty() || row.Deletes()) continue;
        RegistryRootId root;
        String rest;
        if (!ParseBracketedRoot(row.keyPath.Text(), &root, &rest)) continue;
        if (InProductKey(root, rest, script.productRegistryKey)) continue;
        RegistryKey key;
        if (key.OpenPath(row.keyPath.Text(), kRegOpenOnly, kRegAccessRead) != kRegOpenFailed &&
            key.ValueExists(row.name.Text()))
            continue;
        String keyPath = row.keyPath;
        keyPath.TrimRightChar('\\');
        if (!RegistryLineRecorded(record, keyPath + "\\" + row.name)) record.AddRegistryValue(keyPath, row.name);
    }
}

struct FirewallStep {
    const InstallScript* script;
    FirewallStepContext context;
    bool sound;
};

void RunFirewallStep(void* context) {
    FirewallStep& step = *static_cast<FirewallStep*>(context);
    step.sound = AddFirewallExceptions(step.script->firewallText, SystemFirewall(), step.context, TheInstallLog(),
                                       TheUninstallRecord());
}

void AddFirewall(const InstallScript& script, const RunState& state) {
    if (script.firewallText.IsEmpty()) return;
    FirewallStep step;
    step.script = &script;
    step.context.installFolder = state.installFolder;
    step.context.expandPathVariables = ExpandVariables;
    step.context.fileExists = ExistingFile;
    step.sound = true;
    // An exception in this step ends it silently.
    CallGuarded(RunFirewallStep, &step);
    if (!step.sound) ReportCorruptArchive(kCorruptFirewallLine);
}

}  // namespace

void CreateProductKeys(const String& productRegistryKey, String& failureText) {
    if (productRegistryKey.IsEmpty()) return;
    String path = String(kProductKeyBase) + productRegistryKey;
    HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    bool failed = false;
    uint32_t error = 0;
    for (HKEY root : roots) {
        RegistryKey key;
        if (key.Open(root, path.Text(), 0, kRegAccessReadWrite) == kRegOpenFailed) {
            failed = true;
            error = GetLastError();
        }
        key.CloseAll();
    }
    if (failed)
        failureText.AppendFormat(kTextProductKeysFailed, productRegistryKey.Text(), static_cast<int>(error),
                                 SystemErrorText(error).Text());
}

void InstallRegistryEntries(InstallScript& script, RunState& state) {
    UninstallRecord& record = TheUninstallRecord();
    CarryOverEarlierRecord(state, record);
    RecordNewExtraValues(script, record);
    CreateProductKeys(script.productRegistryKey, FailureText());
    InstallAssociations(script, record, FailureText());
    AddFirewall(script, state);
    if (script.ProductFlag(kFlagPathInAutoexec)) FailureText().Append(UpdateAutoexecPath(state.installFolder, true));
}
