// Registry steps of the uninstall run: associations put back from their
// backup values (and their keys removed once nothing else is left in them),
// the recorded registry values, and the product's own key below "Software\".
#include <windows.h>
#include <shlobj.h>

#include "core/nr_registry.h"
#include "uninstall/uninstall_progress.h"
#include "uninstall/uninstall_run_lists.h"
#include "uninstall/uninstall_run_state.h"
#include "uninstall/uninstall_texts.h"

namespace {

const char kDefaultValue[] = "";
// The product key and up to this many of its parents, when they are empty.
const int kProductRegistryParentLimit = 19;

// Puts the key's default value back from its backup value; true when there
// was a backup to restore.
bool RestoreDefault(RegistryKey& key, const String& backupName) {
    String backup = key.ReadText(backupName.Text());
    if (backup.IsEmpty()) return false;
    key.WriteText(kDefaultValue, backup);
    key.DeleteValue(backupName.Text());
    return true;
}

bool OpenExisting(RegistryKey& key, HKEY parent, const String& subkey) {
    if (subkey.IsBlank()) return false;
    return key.Open(parent, subkey.Text(), kRegOpenOnly, kRegAccessDelete) != kRegOpenFailed;
}

// The "shell" part of a class: its default, the verb's command, and the
// verb key unless its command was put back.
void RestoreShell(RegistryKey& classKey, const FileAssociation& association,
                  const String& backupName) {
    RegistryKey shell;
    if (!OpenExisting(shell, classKey.Handle(), String(kShellKey))) return;
    RestoreDefault(shell, backupName);
    if (!association.verb.IsBlank()) {
        bool commandRestored = false;
        RegistryKey verb;
        if (verb.Open(shell.Handle(), association.verb.Text(), 0, kRegAccessDelete) !=
            kRegOpenFailed) {
            RegistryKey command;
            if (OpenExisting(command, verb.Handle(), String(kCommandKey))) {
                commandRestored = RestoreDefault(command, backupName);
                command.Close();
            }
            verb.Close();
        }
        if (!commandRestored) shell.DeleteKey(association.verb.Text());
    }
    if (shell.IsEmpty()) {
        shell.Close();
        classKey.DeleteKey(kShellKey);
    }
}

void RestoreAssociation(const FileAssociation& association, const String& backupName) {
    bool extensionRestored = false;
    RegistryKey extension;
    if (OpenExisting(extension, HKEY_CLASSES_ROOT, association.extension)) {
        extensionRestored = RestoreDefault(extension, backupName);
        extension.Close();
    }
    RegistryKey classKey;
    if (!OpenExisting(classKey, HKEY_CLASSES_ROOT, association.className)) return;
    RestoreDefault(classKey, backupName);
    RegistryKey icon;
    if (OpenExisting(icon, classKey.Handle(), String(kDefaultIconKey))) {
        RestoreDefault(icon, backupName);
        icon.Close();
    }
    RestoreShell(classKey, association, backupName);
    if (!classKey.IsEmpty()) return;
    classKey.Close();
    RegistryKey::DeleteKeyAt(HKEY_CLASSES_ROOT, association.className.Text());
    if (!extensionRestored && !association.extension.IsBlank())
        RegistryKey::DeleteKeyAt(HKEY_CLASSES_ROOT, association.extension.Text());
}

}  // namespace

void RestoreAssociations(UninstallRun& run) {
    const Vector<FileAssociation>& associations = run.data.associations;
    if (associations.Count() == 0) return;
    String backupName = BackupValueName(run.displayName);
    for (int32_t i = 0; i < associations.Count(); ++i) RestoreAssociation(associations[i], backupName);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    WaitStatusMinimum();
}

void RemoveRegistryValues(UninstallRun& run) {
    const Vector<String>& lines = run.data.registryValueLines;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        String keyPath;
        String valueName;
        if (!SplitRegistryValueLine(lines[i], keyPath, valueName)) continue;
        RegistryKey key;
        if (key.OpenPath(keyPath.Text(), kRegOpenOnly, kRegAccessReadWrite) == kRegOpenFailed)
            continue;
        key.DeleteValue(valueName.Text());
    }
}

void RemoveProductRegistry(UninstallRun& run) {
    String product = run.productKey.ReadText(kValueProductRegistry);
    if (product.IsEmpty()) return;
    HKEY roots[] = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER};
    for (HKEY root : roots) {
        String path(kProductRegistryBase);
        path.Append(product);
        RegistryKey::DeleteKeyAt(root, path.Text());
        for (int n = 0; n < kProductRegistryParentLimit; ++n) {
            path = ParentPath(path);
            if (path.IsEmpty()) break;
            if (RegistryKey::DeleteKeyAt(root, path.Text(), kRegOnlyIfEmpty) != kRegDeleted) break;
        }
    }
    run.productKey.DeleteValue(kValueProductRegistry);
}
