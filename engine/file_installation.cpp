#include "engine/file_installation.h"

#include "archive/setup_archive.h"
#include "engine/component_registration.h"
#include "engine/install_log.h"
#include "uninstall/uninstall_record.h"

namespace {

FileRulesFolders RunFolders(const InstallScript& script, const RunState& state) {
    FileRulesFolders folders;
    folders.installFolder = state.installFolder;
    folders.sharedFolder = script.sharedFolder;
    folders.uninstallFolder = state.uninstallFolder;
    return folders;
}

FileRulesHost& RulesHost() { return TheComponentHost(); }

}  // namespace

InstalledFileLists& TheInstalledFileLists() {
    static InstalledFileLists lists;
    return lists;
}

void GrantRunFolderRights(const String& folder) { GrantFolderRights(TheInstallScript(), folder, TheInstallLog()); }

void ApplyDeletionList(InstallScript& script, RunState& state) {
    FileRules rules(script, RunFolders(script, state), TheInstallLog(), FailureText(), TheUninstallRecord(),
                    RulesHost(), TheInstalledFileLists());
    rules.RunDeletionList(script.deletions);
}

void InstallArchiveFiles(InstallScript& script, RunState& state) {
    FileRules rules(script, RunFolders(script, state), TheInstallLog(), FailureText(), TheUninstallRecord(),
                    RulesHost(), TheInstalledFileLists());
    rules.InstallPayloadFiles(TheSetupArchive());
}
