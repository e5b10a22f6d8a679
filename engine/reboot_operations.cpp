#include "engine/reboot_operations.h"

#include "archive/install_script.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "engine/engine_io_texts.h"

bool ScheduleDeletionAtRestart(const String& path) { return DeleteDiskFile(path, kDeleteAtRestart); }

bool ScheduleMoveAtRestart(const String& source, const String& destination) {
    return MoveDiskFile(source, destination, kMoveAtRestart);
}

void SetRestartRequired() { TheInstallScript().SetProductFlag(kFlagRestartNeeded, true); }

bool RestartRequired() { return TheInstallScript().ProductFlag(kFlagRestartNeeded); }

String MakeReplacementFile(const String& destination) {
    return TemporaryFileName(PathFolderPart(destination), String(), kTempNoFallback);
}

bool ScheduleReplacement(const String& replacement, const String& destination) {
    if (ScheduleMoveAtRestart(ShortPath(replacement), destination)) {
        SetRestartRequired();
        return true;
    }
    uint32_t error = FileLastError();
    DeleteDiskFile(replacement);
    SetFileLastError(error);
    return false;
}

bool ReplaceFileAtRestart(const String& destination, const String& contents) {
    String replacement = MakeReplacementFile(destination);
    if (replacement.IsEmpty()) return false;
    if (SaveFile(replacement, contents) != kFileOk) {
        uint32_t error = FileLastError();
        DeleteDiskFile(replacement);
        SetFileLastError(error);
        return false;
    }
    return ScheduleReplacement(replacement, destination);
}

void WriteRestartMarker(const String& installFolder) {
    if (!TheInstallScript().ProductFlag(kFlagLeaveRebootMarker)) return;
    String marker = JoinPath(installFolder, kRestartMarkerName);
    if (SaveFile(marker, String()) == kFileOk) ScheduleDeletionAtRestart(marker);
}

String PendingEntryPath(const String& entry) {
    String path(entry);
    path.TrimLeftSet(kPendingPrefixChars);
    return path;
}

int32_t DropFromPendingList(Vector<String>& list, const HashTable<bool, String>& paths,
                            OutputStream* log, Vector<String>* sourcesToDelete) {
    if (list.Count() % 2) list.Add(String());
    int32_t removed = 0;
    for (int32_t i = 0; i + 1 < list.Count();) {
        const String& destination = list[i + 1];
        bool drop = false;
        if (!destination.IsEmpty()) {
            String target = PendingEntryPath(destination);
            target.ToLower();
            if (paths.Contains(target)) {
                if (log) log->WriteFormat(kLogDroppedMove, target.Text());
                if (sourcesToDelete) sourcesToDelete->Add(PendingEntryPath(list[i]));
                drop = true;
            }
        } else {
            String source = PendingEntryPath(list[i]);
            source.ToLower();
            if (source.IsEmpty() || paths.Contains(source)) {
                if (log) log->WriteFormat(kLogDroppedDeletion, source.Text());
                drop = true;
            }
        }
        if (drop) {
            list.RemoveRange(i, 2);
            removed++;
        } else {
            i += 2;
        }
    }
    return removed;
}

void DropPendingOperations(const HashTable<bool, String>& paths, OutputStream* log) {
    RegistryKey key;
    if (key.Open(RegistryRootHandle(kRootLocalMachine), kSessionManagerKey, kRegOpenOnly,
                 kRegAccessReadWrite) == kRegOpenFailed) {
        return;
    }
    Vector<String> list;
    if (!key.ReadList(kPendingOperationsValue, list) || list.Count() == 0) return;
    if (log) log->WriteText("\r\n");
    Vector<String> sources;
    if (DropFromPendingList(list, paths, log, &sources) == 0) return;
    for (int32_t i = 0; i < sources.Count(); i++) DeleteDiskFile(sources[i]);
    key.WriteList(kPendingOperationsValue, list);
}
