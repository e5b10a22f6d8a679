// Placing the uninstaller and writing the product's uninstall key.
#include "engine/uninstall_registration.h"

#include <windows.h>

#include "archive/pe_writer.h"
#include "archive/product_flags.h"
#include "archive/setup_archive.h"
#include "core/nr_datetime.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/file_rules.h"
#include "engine/file_rules_texts.h"
#include "engine/install_log.h"
#include "engine/installer_process.h"
#include "engine/path_variables.h"
#include "engine/reboot_operations.h"
#include "engine/uninstall_registration_texts.h"
#include "engine/uninstaller_icon.h"
#include "uninstall/uninstall_record.h"

namespace {

// The uninstaller's attributes from the image are cleared: read-only,
// hidden, system, archive, temporary and offline.
const uint32_t kClearedAttributes = kEntryAttributeMask;

String ErrorText(uint32_t error) { return SystemErrorText(error); }

// --- Placing ---

void ReplaceIcon(const InstallScript& script, const String& path, OutputStream& log) {
    IconResources resources;
    // An icon file whose images do not lie inside it is not offered to the
    // system at all; the uninstaller keeps the program's icon.
    if (!ParseIconFile(script.uninstallerIcon, resources)) {
        log.WriteText(kTextIconReplaceFailed);
        return;
    }
    IconReplacement result = ReplaceExecutableIcon(path, resources);
    if (result == kIconOpenFailed) log.WriteText(kTextIconOpenFailed);
    if (result == kIconUpdateFailed) log.WriteText(kTextIconReplaceFailed);
}

// A signature of the installer does not cover an uninstaller made from it:
// the file loses the certificate entry and gets its checksum anew, so that
// it is a well-formed executable that can be signed in turn.
void MakeUnsignedFile(const String& path) {
    String bytes;
    if (LoadFile(path, bytes) != kFileOk) return;
    bool changed = false;
    if (PeMakeUnsignedCopy(bytes, &changed) && changed) SaveFile(path, bytes);
}

void WriteImage(InstallScript& script, const String& path, const String& signedImage, OutputStream& log,
                String& failureText) {
    String image(signedImage);
    PeMakeUnsignedCopy(image);
    FileRulesFolders folders;
    folders.uninstallFolder = PathFolderPart(path);
    FileRulesHost host;
    InstalledFileLists lists;
    FileRules rules(script, folders, log, failureText, TheUninstallRecord(), host, lists);
    bool scheduled = false;
    // An uninstaller that is running now is replaced at the next restart.
    bool written = rules.WriteFileData(path, reinterpret_cast<const uint8_t*>(image.Data()), image.Length(),
                                       script.uninstallerTime, true, scheduled);
    if (!written) return;
    SetFileAttributesMasked(path, 0, kClearedAttributes);
    if (script.uninstallerIcon.IsEmpty()) return;
    ReplaceIcon(script, path, log);
    // Updating the resources leaves the checksum as it was.
    MakeUnsignedFile(path);
}

void CopyOwnFile(const String& path, const String& ownPath, OutputStream& log, String& failureText) {
    if (CopyDiskFile(ownPath, path)) {
        MakeUnsignedFile(path);
        return;
    }
    String temporary = MakeReplacementFile(path);
    if (temporary.IsEmpty() || !CopyDiskFile(ownPath, temporary)) {
        uint32_t error = GetLastError();
        if (!temporary.IsEmpty()) DeleteDiskFile(temporary);
        failureText.AppendFormat(kTextUninstallerNoTemporaryFile, path.Text(), ErrorText(error).Text());
        return;
    }
    MakeUnsignedFile(temporary);
    if (ScheduleReplacement(temporary, path)) {
        String line;
        line.Format(kTextUninstallerReplacementRegistered, path.Text(), temporary.Text());
        log.WriteString(line);
        return;
    }
    // The scheduling has deleted the temporary file already.
    uint32_t error = GetLastError();
    failureText.AppendFormat(kTextUninstallerReplacementFailed, path.Text(), temporary.Text(),
                             ErrorText(error).Text());
}

// --- The key ---

// Opens (creating) the key of an extra value named by a path text.
bool OpenValueKey(RegistryKey& key, const String& keyPath) {
    RegistryRootId root;
    String rest;
    if (!ParseBracketedRoot(keyPath.Text(), &root, &rest)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    if (rest.LastCharIs('\\')) rest.EraseLast(1);
    return key.Open(RegistryRootHandle(root), rest.Text(), 0, kRegAccessReadWrite) != kRegOpenFailed;
}

bool WriteRow(RegistryKey& productKey, const UninstallKeyValue& value) {
    RegistryKey other;
    RegistryKey* key = &productKey;
    if (!value.keyPath.IsEmpty()) {
        if (!OpenValueKey(other, value.keyPath)) return false;
        key = &other;
    }
    const char* name = value.name.Text();
    if (value.Deletes()) return key->DeleteValue(name) != kRegDeleteFailed;
    switch (value.kind) {
    case kUninstallValueNumber:
        return key->WriteInt(name, static_cast<int32_t>(value.number));
    case kUninstallValueExpandText:
        return key->WriteText(name, value.text, kRegExpandable);
    default:
        return key->WriteText(name, value.text);
    }
}

// Writes every row; true when "UninstallString" reads back as written.
bool WriteRows(RegistryKey& key, const Vector<UninstallKeyValue>& values, String& systemError,
               String& failureText) {
    const UninstallKeyValue* command = nullptr;
    for (int32_t i = 0; i < values.Count(); ++i) {
        const UninstallKeyValue& value = values[i];
        if (value.readBack) command = &value;
        if (WriteRow(key, value)) continue;
        uint32_t error = GetLastError();
        if (value.group == kUninstallGroupExtra)
            failureText.AppendFormat(kTextExtraValueFailed, value.scriptName.Text(), ErrorText(error).Text());
        else if (value.readBack)
            systemError = ErrorText(error);
    }
    RegistryValue back;
    if (command == nullptr || !key.Read(command->name.Text(), back)) return false;
    return back.kind == kRegValueText && back.text == command->text;
}

UninstallKeyFacts RunFacts(const InstallScript& script, const RunState& state, const String& uninstallerPath,
                           const UninstallComponentTexts& texts) {
    UninstallKeyFacts facts;
    facts.uninstallerPath = uninstallerPath;
    facts.installSource = TheInstallerProcess().ownPath;
    facts.installFolder = state.installFolder;
    facts.requiredSize = state.requiredSize;
    facts.fontsText = texts.fonts;
    facts.sharedFilesText = texts.sharedFiles;
    facts.defaultTitle = LanguageText(script, 0);
    facts.installDate = DateTime::FormatNow(kDefaultDateTimePattern);
    facts.expandPathVariables = static_cast<bool (*)(String&)>(ExpandPathVariables);
    return facts;
}

}  // namespace

void PlaceUninstaller(InstallScript& script, const String& path, const UninstallerSource& source,
                      OutputStream& log, String& failureText) {
    if (source.image != nullptr)
        WriteImage(script, path, *source.image, log, failureText);
    else
        CopyOwnFile(path, source.ownPath, log, failureText);
}

bool WriteUninstallKey(const InstallScript& script, const UninstallKeyFacts& facts, String& failureText) {
    String systemError;
    bool registered = false;
    RegistryKey key;
    // Without a name the values would land in the list of programs itself.
    if (script.uninstallKeyName.IsBlank()) {
        systemError = ErrorText(ERROR_INVALID_NAME);
    } else if (key.Open(RegistryRootHandle(kRootLocalMachine), UninstallKeyPath(script.uninstallKeyName).Text(), 0,
                        kRegAccessReadWrite) == kRegOpenFailed) {
        systemError = ErrorText(GetLastError());
    } else {
        Vector<UninstallKeyValue> values;
        BuildUninstallKeyValues(script, facts, values);
        registered = WriteRows(key, values, systemError, failureText);
        key.CloseAll();
    }

    if (!script.earlierFolderLocation.IsEmpty())
        RegistryKey::WriteAtPath(script.earlierFolderLocation.Text(), facts.installFolder);

    if (registered) return true;
    if (!systemError.IsEmpty()) {
        systemError.Trim();
        failureText.AppendTexts(kTextSystemErrorLead, systemError.Text(), kTextSystemErrorEnd, nullptr);
    }
    failureText.Append(kTextRegistrationFailed);
    return false;
}

void RegisterUninstaller(InstallScript& script, RunState& state, const UninstallComponentTexts& texts) {
    if (!script.ProductFlag(kFlagCanUninstall)) return;
    String path = UninstallerPath(script, state);
    UninstallerSource source;
    source.ownPath = TheInstallerProcess().ownPath;
    SetupArchive& archive = TheSetupArchive();
    if (script.InstallOption(kOptionBuildUninstallerImage) && archive.HasUninstallerImage())
        source.image = &archive.UninstallerImage();
    PlaceUninstaller(script, path, source, TheInstallLog(), FailureText());
    WriteUninstallKey(script, RunFacts(script, state, path, texts), FailureText());
}
