// File associations: the extension's key and the class key under
// HKEY_CLASSES_ROOT with the class's description, icon, verb and command.
// A default value an association replaces is kept in the backup value (the
// product name and " Backup") of the same key, which the uninstaller puts
// back; every key the installation creates is recorded as a class key, which
// the uninstaller deletes with everything below it.
#include <windows.h>
#include <shlobj.h>

#include "archive/install_script.h"
#include "core/nr_registry.h"
#include "engine/component_registration.h"
#include "engine/path_variables.h"
#include "engine/registry_entries.h"
#include "engine/registry_texts.h"
#include "uninstall/uninstall_record.h"

namespace {

const char kDefaultValue[] = "";
// The uninstaller refuses to record a path of three characters or fewer (a
// drive root); "\name" names the same key below the root to its deletion.
const int32_t kShortestRecordedPath = 4;

typedef void(WINAPI* ShChangeNotifyFunction)(LONG, UINT, LPCVOID, LPCVOID);

struct AssociationRun {
    const InstallScript& script;
    UninstallRecord& record;
    String& failureText;
    String backupName;
    String languageName;
};

void AppendFailure(String& failureText, const char* format, const String& extension) {
    failureText.AppendFormat(format, extension.Text());
}

void RecordCreatedKey(UninstallRecord& record, const String& path) {
    String recorded = path.Length() < kShortestRecordedPath ? String("\\", path) : path;
    record.AddPath(recorded, kPathKindClassKey);
}

// Opens or creates a subkey; a created one is recorded under `recordAs`
// unless an enclosing key of this run was created (and recorded) already.
bool OpenOrCreate(RegistryKey& key, HKEY parent, const String& name, AssociationRun& run,
                  const String& recordAs, bool& created) {
    int result = key.Open(parent, name.Text(), 0, kRegAccessReadWrite);
    if (result == kRegOpenFailed) return false;
    if (result == kRegCreated && !created) {
        RecordCreatedKey(run.record, recordAs);
        created = true;
    }
    return true;
}

// Keeps the default in the backup value before it is replaced by `text`:
// only a default that holds something else, and only while no backup is
// kept, so that a later installation of the product never replaces the
// first one's backup with the product's own text. True when `text` was
// written.
bool SetDefaultKeepingBackup(RegistryKey& key, const String& text, const String& backupName) {
    String old = key.ReadText(kDefaultValue);
    if (!old.IsEmpty() && old != text && key.ReadText(backupName.Text()).IsEmpty())
        key.WriteText(backupName.Text(), old);
    return key.WriteText(kDefaultValue, text);
}

// The class's description, icon, verb and command. True when the command
// was written: the association is made then.
bool WriteClass(const AssociationEntry& entry, const String& className, bool existingClass,
                AssociationRun& run) {
    RegistryKey classKey;
    bool classCreated = false;
    if (!OpenOrCreate(classKey, HKEY_CLASSES_ROOT, className, run, className, classCreated)) return false;
    if (!existingClass && !entry.description.IsEmpty())
        SetDefaultKeepingBackup(classKey, entry.description, run.backupName);
    if (!entry.icon.IsEmpty()) {
        RegistryKey icon;
        bool created = classCreated;
        String recordAs = className + "\\" + kDefaultIconKey;
        if (OpenOrCreate(icon, classKey.Handle(), String(kDefaultIconKey), run, recordAs, created)) {
            String path = entry.icon;
            ExpandPathVariables(path);
            SetDefaultKeepingBackup(icon, path, run.backupName);
        }
    }
    // Without a verb there is no key for the command; writing it to "shell"
    // itself would damage the class.
    if (entry.verb.IsBlank()) return false;
    RegistryKey shell;
    bool shellCreated = classCreated;
    String shellPath = className + "\\" + kShellKey;
    if (!OpenOrCreate(shell, classKey.Handle(), String(kShellKey), run, shellPath, shellCreated)) return false;
    if (entry.options & 1) SetDefaultKeepingBackup(shell, entry.verb, run.backupName);
    RegistryKey verb;
    bool verbCreated = shellCreated;
    if (!OpenOrCreate(verb, shell.Handle(), entry.verb, run, shellPath + "\\" + entry.verb, verbCreated))
        return false;
    verb.WriteText(kDefaultValue, entry.verbCaption);
    RegistryKey command;
    bool commandCreated = verbCreated;
    String commandPath = shellPath + "\\" + entry.verb + "\\" + kCommandKey;
    if (!OpenOrCreate(command, verb.Handle(), String(kCommandKey), run, commandPath, commandCreated))
        return false;
    String line = entry.command;
    ExpandPathVariables(line);
    return SetDefaultKeepingBackup(command, line, run.backupName);
}

void InstallAssociation(const AssociationEntry& entry, AssociationRun& run) {
    if (!AssociationApplies(entry, run.languageName)) return;
    String className = entry.className;
    bool existingClass = UsesExistingClass(className);
    String extension = DottedExtension(entry.extension);

    RegistryKey extensionKey;
    bool extensionCreated = false;
    bool opened;
    if (className.IsEmpty()) {
        opened = extensionKey.Open(HKEY_CLASSES_ROOT, extension.Text(), kRegOpenOnly, kRegAccessReadWrite) !=
                 kRegOpenFailed;
    } else {
        opened = OpenOrCreate(extensionKey, HKEY_CLASSES_ROOT, extension, run, extension, extensionCreated);
    }
    if (opened && existingClass) {
        String current = extensionKey.ReadText(kDefaultValue);
        if (!current.IsEmpty()) {
            className = current;
        } else if (className.FirstCharIs(kExistingClassMark) && !className.Substring(1).IsBlank()) {
            className = className.Substring(1);
            existingClass = false;
        } else {
            AppendFailure(run.failureText, kTextAssociationNoLabel, extension);
            return;
        }
    }
    // A blank class would name HKEY_CLASSES_ROOT itself.
    if (!existingClass && className.IsBlank()) {
        AppendFailure(run.failureText, kTextAssociationFailed, extension);
        return;
    }
    if (opened && !existingClass) SetDefaultKeepingBackup(extensionKey, className, run.backupName);
    if (!opened && existingClass) {
        AppendFailure(run.failureText, kTextAssociationInaccessible, extension);
        return;
    }
    extensionKey.CloseAll();

    bool made = WriteClass(entry, className, existingClass, run);
    run.record.AddAssociation(extension, className, entry.verb);
    if (!made) AppendFailure(run.failureText, kTextAssociationFailed, extension);
}

void InstallAllAssociations(void* context) {
    AssociationRun& run = *static_cast<AssociationRun*>(context);
    const Vector<AssociationEntry>& entries = run.script.associations;
    for (int32_t i = 0; i < entries.Count(); ++i) InstallAssociation(entries[i], run);
}

void NotifyAssociationsChanged() {
    HMODULE shell = GetModuleHandleA(kShellLibrary);
    if (shell == nullptr) shell = LoadLibraryA(kShellLibrary);
    if (shell == nullptr) return;
    ShChangeNotifyFunction notify = reinterpret_cast<ShChangeNotifyFunction>(
        reinterpret_cast<void*>(GetProcAddress(shell, kShChangeNotify)));
    if (notify != nullptr) notify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace

void InstallAssociations(const InstallScript& script, UninstallRecord& record, String& failureText) {
    if (script.associations.Count() == 0) return;
    AssociationRun run{script, record, failureText, AssociationBackupName(script.productName), String()};
    if (script.currentLanguage >= 0 && script.currentLanguage < script.languages.Count())
        run.languageName = script.languages[script.currentLanguage];
    if (!CallGuarded(InstallAllAssociations, &run)) {
        failureText.Append(kTextAssociationsCrashed);
        return;
    }
    NotifyAssociationsChanged();
}
