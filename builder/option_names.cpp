// The name tables of the install script's numbers.
#include "builder/option_names.h"

namespace {

const OptionName kProductFlags[] = {
    {"must_uninstall_older", 0, false, "an installed version below the must-uninstall version is removed first"},
    {"uninstaller_start_menu_shortcut", 1, false, "uninstaller shortcut in the Start-menu folder"},
    {"can_uninstall", 2, true, "the product can be uninstalled"},
    {"greeting_in_automatic_mode", 3, false, "show the greeting even in automatic mode"},
    {"ask_before_removing_fonts", 4, false, "uninstall asks before removing each font"},
    {"compressed", 5, true, "data blocks are compressed"},
    {"always_write_log", 6, false, "always append the log block to Install.LOG"},
    {"install_folder_page", 7, true, "show the installation-folder page"},
    {"single_instance", 8, false, "only one installer runs at a time"},
    {"silent_uninstall", 9, false, "the uninstaller runs silently"},
    {"uninstall_deletes_install_folder", 10, false, "the uninstaller deletes the whole installation folder"},
    {"replace_new_files_at_restart", 11, false,
     "a file that can't be written is replaced at the next restart even when it did not exist"},
    {"path_in_autoexec", 12, false, "PATH line in autoexec.bat"},
    {"restart_needed", 14, false, "a restart is needed at the end"},
    {"keep_background_picture", 15, false, "the background picture is kept for the uninstaller"},
    {"master_product_required", 16, false, "a master product must be installed"},
    {"ask_before_removing_shared_files", 17, false, "uninstall asks before deleting an unused shared file"},
    {"verify_written_files", 18, false, "compare every written file with its data"},
    {"clear_attributes_on_failure", 19, false, "clear read-only, hidden and system after a failed write"},
    {"detailed_log", 20, false, "detailed log lines for files and shortcuts"},
    {"progress_cancel_disabled", 21, false, "the progress page's Cancel button is disabled"},
    {"no_completion_report", 22, false, "no completion report"},
    {"hide_pre_installation_batch", 23, false, "the Pre-Installation batch runs hidden"},
    {"hide_post_installation_batch", 24, false, "the Post-Installation batch runs hidden"},
    {"hide_installation_exit_batch", 25, false, "the Installation-Exit batch runs hidden"},
    {"hide_uninstall_batch_1", 26, false, "the first uninstall batch runs hidden"},
    {"hide_uninstall_batch_2", 27, false, "the second uninstall batch runs hidden"},
    {"no_reinstall_question", 28, false, "no reinstall or upgrade question"},
    {"no_background_window", 29, false, "no background window"},
    {"confirm_install_folder", 31, false, "ask for confirmation of the installation folder"},
    {"checksums", 32, true, "check the executable's head and every data block"},
    {"uninstaller_desktop_shortcut", 33, false, "desktop shortcut to the uninstaller"},
    {"start_menu_folder_page", 34, false, "show the Start-menu folder page"},
    {"errors_in_automatic_mode", 35, false, "show error boxes even in automatic mode"},
    {"compare_versions_on_reinstall", 36, false, "compare the versions in the reinstall question"},
    {"refuse_network_folders", 37, false, "refuse installation folders on network paths"},
    {"uninstaller_shortcut_in_data_folder", 38, false, "uninstaller shortcut in the uninstall data folder"},
    {"full_screen_background", 40, false, "background window over the whole screen"},
    {"ask_before_restart_in_automatic_mode", 41, false, "ask before restarting even in automatic mode"},
    {"keep_title_on_language_change", 42, false, "keep the background title when the language changes"},
    {"no_greeting", 43, false, "no greeting page"},
    {"ask_before_upgrading_old_version", 44, false,
     "ask before installing over a version below the lowest upgradable version"},
    {"restart_after_uninstall", 45, false, "restart Windows after uninstalling"},
    {"save_readme_files", 46, false, "save the read-me texts as files in the installation folder"},
    {"save_licence_files", 47, false, "save the licence texts as files in the installation folder"},
    {"product_64bit", 48, false, "64-bit product: file-system redirection is turned off"},
    {"fixed_progress_text", 49, false, "the progress page shows a fixed text instead of each destination"},
    {"grant_install_folder_rights", 50, false, "grant access rights to the installation folder"},
    {"progress_page", 51, true, "show the progress page"},
    {"small_icon", 52, false, "the installer's small icon on pages and boxes"},
    {"leave_reboot_marker", 53, false, "leave an empty reboot.dat in the installation folder"},
    {"uninstall_keeps_log", 54, false, "the uninstaller keeps Install.LOG"},
    {"refuse_removable_drives", 55, false, "refuse installation folders on removable drives"},
    {"no_uninstall_on_removable_drive", 56, false, "an installation onto a removable drive is not registered"},
    {"summary_offers_log", 57, false, "the summary page offers viewing the log"},
    {"bind_executables", 58, false, "bind installed programs"},
    {"log_shortcut", 59, false, "Start-menu shortcut to Install.LOG"},
    {"hide_upgrade_batch", 60, false, "the Upgrade batch runs hidden"},
    {"hide_reinstall_batch", 61, false, "the Reinstall batch runs hidden"},
    {"grant_shared_folder_rights", 62, false, "grant access rights to the shared folder as well"},
};

const OptionName kInstallOptions[] = {
    {"reinstall_batch_same_version_only", 0, false, "the Reinstall batch runs only for the same version"},
    {"restore_point", 1, false, "create a system restore point"},
    {"first_document_checked", 2, false, "the summary's first-document box starts checked"},
    {"uninstaller_without_payload", 3, true, "the uninstaller copy is made without the payload"},
    {"distinct_exit_codes", 4, false,
     "the installer ends with 0 installed, 1602 cancelled, 1603 failed or 3010 restart needed instead of 1"},
};

const OptionName kFileKinds[] = {
    {"normal", 0, false, "installation folder"},
    {"shared", 1, false, "shared folder, use-counted"},
    {"font", 4, false, "Fonts folder, registered as a font"},
    {"startup", 5, false, "installation folder, with a Startup shortcut"},
    {"system", 6, false, "system folder, use-counted, version-checked"},
    {"self-registering", 7, false, "system folder, self-registering component"},
    {"type-library", 8, false, "system folder, registered type library"},
    {"versioned", 9, false, "installation folder, version-checked"},
    {"driver", 10, false, "installation folder, driver"},
    {"package", 11, false, "installation folder, installer package run"},
    {"control-panel", 12, false, "installation folder, control-panel applet"},
};

const OptionName kOverwriteModes[] = {
    {"default", 0, false, "only the kind's tests"},
    {"always", 1, false, "always write"},
    {"existing-only", 2, false, "only when the file already exists"},
    {"new-only", 3, false, "only when the file does not exist"},
    {"unless-newer", 4, false, "unless the existing file is newer"},
};

const OptionName kDeletionConditions[] = {
    {"none", 0, false, ""},
    {"date-equal", 1, false, ""},
    {"date-from", 2, false, ""},
    {"date-until", 3, false, ""},
    {"size-equal", 4, false, ""},
    {"size-at-least", 5, false, ""},
    {"size-at-most", 6, false, ""},
};

// The show command as the installer reads it: 0 normal, 1 minimized, 2 maximized.
const OptionName kShowCommands[] = {
    {"normal", 0, false, ""},
    {"minimized", 1, false, ""},
    {"maximized", 2, false, ""},
};

const OptionName kExcludedSystems[] = {
    {"other", 1, false, "any other platform or version"},
    {"win32s", 2, false, ""},
    {"windows-95", 4, false, ""},
    {"windows-98", 8, false, ""},
    {"windows-me", 16, false, ""},
    {"nt-3", 32, false, ""},
    {"nt-4", 64, false, ""},
    {"windows-2000", 128, false, ""},
    {"windows-xp", 256, false, ""},
    {"server-2003", 512, false, ""},
    {"windows-vista", 1024, false, ""},
    {"server-2008", 2048, false, ""},
    {"windows-7", 4096, false, ""},
    {"windows-8", 8192, false, ""},
    {"server-2012", 16384, false, ""},
};

const OptionName kCloseActions[] = {
    {"close", 0, false, "a close request"},
    {"quit", 1, false, "a quit request"},
    {"ask", 2, false, "ask the user to close the program"},
};

const OptionName kUninstallValueKinds[] = {
    {"text", 1, false, ""},
    {"expandable", 2, false, ""},
    {"number", 4, false, ""},
};

const OptionName kFileAttributes[] = {
    {"read-only", 0x1, false, ""},
    {"hidden", 0x2, false, ""},
    {"system", 0x4, false, ""},
    {"archive", 0x20, false, ""},
    {"temporary", 0x100, false, ""},
    {"offline", 0x1000, false, ""},
};

const OptionName kAdminRequirements[] = {
    {"none", 0, false, ""},
    {"required", 1, false, ""},
    {"recommended", 2, false, ""},
};

const OptionName kRunModes[] = {
    {"command-line", 0, false, "as the command line says"},
    {"automatic", 1, false, ""},
    {"interactive", 2, false, ""},
};

const OptionName kSharedFolderBases[] = {
    {"common-files", 0, false, "the common program-files folder"},
    {"common-app-data", 1, false, "the common application-data folder"},
};

const OptionName kFileTimes[] = {
    {"source", 1, false, "the input files' times, UTC"},
    {"none", 0, false, "no times"},
};

const OptionName kFirewallProtocols[] = {
    {"tcp", 1, false, ""},
    {"udp", 2, false, ""},
};

const OptionName kClosePhases[] = {
    {"install", 1, false, "before installing"},
    {"uninstall", 2, false, "before uninstalling"},
};

#define OPTION_TABLE(fn, array)                                                      \
    const OptionTable& fn()                                                          \
    {                                                                                \
        static const OptionTable table = {array, sizeof(array) / sizeof(array[0])};  \
        return table;                                                                \
    }

}  // namespace

OPTION_TABLE(ProductFlagNames, kProductFlags)
OPTION_TABLE(InstallOptionNames, kInstallOptions)
OPTION_TABLE(FileKindNames, kFileKinds)
OPTION_TABLE(OverwriteModeNames, kOverwriteModes)
OPTION_TABLE(DeletionConditionNames, kDeletionConditions)
OPTION_TABLE(ShowCommandNames, kShowCommands)
OPTION_TABLE(ExcludedSystemNames, kExcludedSystems)
OPTION_TABLE(CloseActionNames, kCloseActions)
OPTION_TABLE(UninstallValueKindNames, kUninstallValueKinds)
OPTION_TABLE(FileAttributeNames, kFileAttributes)
OPTION_TABLE(AdminRequirementNames, kAdminRequirements)
OPTION_TABLE(RunModeNames, kRunModes)
OPTION_TABLE(SharedFolderBaseNames, kSharedFolderBases)
OPTION_TABLE(FileTimeNames, kFileTimes)
OPTION_TABLE(FirewallProtocolNames, kFirewallProtocols)
OPTION_TABLE(ClosePhaseNames, kClosePhases)

const OptionName* OptionTable::Find(const std::string& name) const
{
    for (int i = 0; i < count; ++i)
        if (name == entries[i].name)
            return &entries[i];
    return nullptr;
}

const OptionName* OptionTable::FindValue(int value) const
{
    for (int i = 0; i < count; ++i)
        if (entries[i].value == value)
            return &entries[i];
    return nullptr;
}

std::string OptionTable::NameList() const
{
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            list += ", ";
        list += entries[i].name;
    }
    return list;
}

std::vector<std::string> FlagWords(const OptionTable& table, uint64_t word)
{
    std::vector<std::string> words;
    for (int bit = 0; bit < 64; ++bit) {
        if (((word >> bit) & 1u) == 0)
            continue;
        const OptionName* entry = table.FindValue(bit);
        words.push_back(entry ? entry->name : "bit " + std::to_string(bit));
    }
    return words;
}

std::vector<std::string> MaskWords(const OptionTable& table, uint64_t mask)
{
    std::vector<std::string> words;
    for (int bit = 0; bit < 64; ++bit) {
        uint64_t value = uint64_t(1) << bit;
        if ((mask & value) == 0)
            continue;
        const OptionName* entry = value <= 0x7FFFFFFF ? table.FindValue(static_cast<int>(value)) : nullptr;
        words.push_back(entry ? entry->name : "bit " + std::to_string(bit));
    }
    return words;
}

std::string ValueWord(const OptionTable& table, int value)
{
    const OptionName* entry = table.FindValue(value);
    return entry ? entry->name : std::to_string(value);
}
