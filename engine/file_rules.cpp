#include "engine/file_rules.h"

#include "archive/archive_report.h"
#include "archive/setup_archive.h"
#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"
#include "engine/deletion_list.h"
#include "engine/file_rules_texts.h"
#include "engine/path_variables.h"
#include "engine/standard_folders.h"
#include "uninstall/uninstall_record.h"

namespace {

bool SameFolder(const String& a, const String& b) {
    String left(a), right(b);
    if (left.Length() > 3) left.RemoveSuffix("\\");
    if (right.Length() > 3) right.RemoveSuffix("\\");
    return left.CompareNoCase(right) == 0;
}

}  // namespace

FileRules::FileRules(InstallScript& script, const FileRulesFolders& folders, OutputStream& log,
                     String& failureText, UninstallRecord& record, FileRulesHost& host,
                     InstalledFileLists& lists)
    : script_(script), folders_(folders), log_(log), failureText_(failureText), record_(record),
      host_(host), lists_(lists) {}

String FileRules::Text(int id) const { return LanguageText(script_, id); }

void FileRules::RunDeletionList(const Vector<DeletionEntry>& entries) {
    ::RunDeletionList(entries, folders_.installFolder, log_, failureText_);
}

void FileRules::InstallPayloadFiles(SetupArchive& archive) {
    int32_t count = archive.FileCount();
    for (int32_t i = 0; i < count; ++i) {
        ArchiveFileEntry entry;
        int result = archive.NextFile(i, entry);
        if (result != 0) {
            ReportArchiveFailure(archive, result);
            return;
        }
        InstallFile(entry.record, entry.contents, entry.size);
    }
    int result = archive.FinishFileData();
    if (result != 0) ReportArchiveFailure(archive, result);
}

String FileRules::Destination(const FileRecord& record, bool& fromInstallFolder) const {
    fromInstallFolder = false;
    String name = record.name;
    String override = record.destination;
    // A bare file name renames the file within its default folder.
    if (!override.IsEmpty() && override.FindChar('\\') < 0) {
        name = override;
        override.Clear();
    }
    if (!override.IsEmpty()) {
        ExpandPathVariables(override);
        if (override.EndsWith("\\\\")) override.EraseLast(1);
        ResolvePath(override,
                    record.kind == kKindShared ? folders_.sharedFolder : folders_.installFolder);
        if (override.LastCharIs('\\')) override.Append(name);
        fromInstallFolder = true;
        return override;
    }
    if (record.options & kEntryToUninstallFolder) return JoinPath(folders_.uninstallFolder, name);
    if (!IsValidFileKind(record.kind)) ReportCorruptArchive(kCorruptDestinationKind);
    switch (record.kind) {
        case kKindShared:
            return JoinPath(folders_.sharedFolder, name);
        case kKindFont:
            return JoinPath(folders_.fontsFolder.IsEmpty() ? FontsFolder() : folders_.fontsFolder,
                            name);
        case kKindSystem:
        case kKindSelfRegistering:
        case kKindTypeLibrary:
            return JoinPath(
                folders_.systemFolder.IsEmpty() ? SystemFolder() : folders_.systemFolder, name);
        default:
            fromInstallFolder = true;
            return JoinPath(folders_.installFolder, name);
    }
}

ExistingFile FileRules::ProbeExisting(const String& path, uint32_t needed) const {
    ExistingFile existing;
    if (needed == 0) return existing;
    if (needed & kNeedExistence) existing.exists = FileExists(path);
    if ((needed & kNeedWriteStamp) && (existing.exists || !(needed & kNeedExistence))) {
        existing.hasWriteStamp = GetFileWriteStamp(path, existing.writeStamp, false);
    }
    if ((needed & kNeedVersion) && existing.exists) {
        existing.version = NormalizeVersionText(FileVersionText(path));
    }
    return existing;
}

void FileRules::NoteSharedFile(const FileRecord& record, const String& destination) {
    bool permanent = (record.options & kEntryPermanent) != 0;
    const char* mark = nullptr;
    switch (record.kind) {
        case kKindShared:
            mark = permanent ? kMarkCounted : kMarkNone;
            break;
        case kKindSystem:
            mark = kMarkCounted;
            break;
        case kKindSelfRegistering:
            mark = permanent ? kMarkCounted : kMarkSelfRegistering;
            lists_.selfRegistration.Add(destination);
            break;
        case kKindTypeLibrary:
            mark = permanent ? kMarkCounted : kMarkTypeLibrary;
            lists_.typeLibraries.Add(destination);
            break;
        default:
            return;
    }
    lists_.sharedFiles.Add(destination + mark);
}

void FileRules::AddShortcutEntry(const FileRecord& record, const String& destination) {
    bool wanted = record.kind == kKindShortcut ||
                  (record.kind == kKindInstallFolder &&
                   (record.options & (kEntryDesktopShortcut | kEntryStartMenuShortcut)) != 0);
    if (!wanted) return;
    ShortcutEntry entry;
    entry.desktop = (record.options & kEntryDesktopShortcut) ? 1 : 0;
    entry.startMenu = (record.options & kEntryStartMenuShortcut) ? 1 : 0;
    entry.startup = record.kind == kKindShortcut ? 1 : 0;
    entry.permanent = (record.options & kEntryPermanent) ? 1 : 0;
    entry.target = destination;
    entry.caption = record.version;
    entry.arguments = record.arguments;
    entry.workingFolder = record.workingFolder;
    entry.icon = record.icon;
    lists_.shortcuts.Add(entry);
}

bool FileRules::PrepareFolder(const FileRecord& record, const String& destination,
                              bool fromInstallFolder) {
    if (!fromInstallFolder) return true;
    String folder = PathFolderPart(destination);
    if (folder.IsEmpty() || SameFolder(folder, folders_.installFolder)) return true;
    // Files of one folder usually come one after another; the folder that
    // was ready for the last file needs no second look.
    bool known = !readyFolder_.IsEmpty() && SameFolder(folder, readyFolder_);
    if (!known && !DirectoryExists(folder) && !MakeDirectory(folder)) {
        uint32_t error = FileLastError();
        uint32_t attributes = FileAttributesOf(folder);
        String reason = (attributes != kFileAttributesInvalid && !(attributes & kFileAttributeDirectory))
                            ? String(kFolderBlockedByFile)
                            : SystemErrorText(error);
        failureText_.AppendFormat(kFolderFailureParagraph, Text(kLangCannotCreateFolder).Text(),
                                  folder.Text(), reason.Text(), destination.Text());
        return false;
    }
    readyFolder_ = folder;
    bool permanent = (record.options & kEntryPermanent) != 0;
    if (!permanent && (IsInstallFolderKind(record.kind) || record.kind == kKindShared)) {
        record_.AddPath(folder, kPathKindFolder);
    }
    return true;
}

void FileRules::InstallFile(const FileRecord& record, const uint8_t* data, int32_t size) {
    bool fromInstallFolder = false;
    String destination = Destination(record, fromInstallFolder);
    String detailLine = PathNamePart(destination) + kDetailedLogArrow + destination;
    host_.ShowFileProgress(script_.ProductFlag(kFlagFixedProgressText) ? Text(kLangExtractingFiles)
                                                                        : destination);
    NoteSharedFile(record, destination);

    ExistingFile existing = ProbeExisting(destination, ExistingFactsNeeded(record));
    OverwriteDecision decision = DecideOverwrite(record, destination, existing);
    if (!decision.logLine.IsEmpty()) log_.WriteString(decision.logLine);
    if (!decision.write) {
        if (decision.recordExisting) record_.AddPath(destination, kPathKindFile);
        return;
    }

    AddShortcutEntry(record, destination);
    if (!PrepareFolder(record, destination, fromInstallFolder)) return;
    if (IsInstallFolderKind(record.kind) && !(record.options & kEntryPermanent)) {
        record_.AddPath(destination, kPathKindFile);
    }
    bool scheduled = false;
    if (!WriteFileData(destination, data, size, record.time, decision.existed, scheduled)) return;
    if (record.attributes != kFileAttributesInvalid) {
        SetFileAttributesMasked(destination, record.attributes & kEntryAttributeMask,
                                kEntryAttributeMask);
    }
    AfterWrite(record, destination, detailLine);
}

void FileRules::AfterWrite(const FileRecord& record, const String& destination,
                           const String& detailLine) {
    if (script_.ProductFlag(kFlagDetailedLog)) log_.WriteLine(detailLine);
    switch (record.kind) {
        case kKindFont:
            host_.RegisterFont(record.version, destination, (record.options & kEntryPermanent) != 0);
            lists_.fontsChanged = true;
            break;
        case kKindDriver:
            lists_.drivers.Add(destination);
            break;
        case kKindPackage:
            host_.InstallPackage(destination, record.packageOption);
            break;
        case kKindApplet:
            host_.RegisterApplet(record.version, destination);
            break;
        default:
            break;
    }
    if (script_.ProductFlag(kFlagBindPrograms) &&
        PathExtension(destination).CompareNoCase(kExecutableExtension) == 0) {
        host_.BindExecutable(destination);
    }
    String lower(destination);
    lower.ToLower();
    lists_.writtenPaths.Set(lower, true);
}

void GrantFolderRights(const InstallScript& script, const String& folder, OutputStream& log) {
    if (!script.ProductFlag(kFlagGrantInstallFolderRights)) return;
    log.WriteFormat(kLogActionFormatRights, kLogGrantingRights, folder.Text());
    uint32_t code = GrantFolderRightsCode(folder);
    if (code == 0) {
        log.WriteText(kLogRightsOk);
    } else {
        log.WriteFormat(kLogRightsFailed, int(code), SystemErrorText(code).Text());
    }
}
