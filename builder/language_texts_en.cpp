// The built-in English texts.
#include "builder/language_texts.h"

namespace {

const LanguageTextEntry kEnglish[] = {
    // Background window and installer captions.
    {0, "<product>"},
    {65, "<product> Setup"},
    {20, "<product> Setup"},
    {21, "Error"},
    // Greeting and language pages.
    // Four short lines: the banner page's greeting has room for no more.
    {1, "Welcome to the installation of <product>.\r\nPlease close all other programs before you "
        "continue.\r\n\r\nClick Next to continue, or Cancel to leave the installation."},
    {103, "Welcome"},
    {82, "Please choose the language of the installation:"},
    {94, "Language"},
    // Earlier installations.
    {2, "<product> Is Already Installed"},
    {3, "<product> is already installed in this folder:"},
    {4, "This version of <product> is already installed in this folder:"},
    {5, "An older version of <product> is installed in this folder:"},
    {6, "A newer version of <product> is already installed in this folder:"},
    {7, "Do you want to install over it?"},
    {9, "An earlier version of <product> must be uninstalled before this version can be installed."},
    {72, "The installed version of <product> is too old to be upgraded directly. Continue anyway?"},
    {104, "Uninstall"},
    // Start checks.
    {12, "<product> needs another product that is not installed:\r\n\r\n%s"},
    {61, "<product> cannot be installed on %s."},
    {77, "You need administrator rights to install <product>."},
    {78, "It is recommended that you install <product> with administrator rights. Continue anyway?"},
    {81, "<product> is a 64-bit program and needs a 64-bit version of Windows."},
    {91, "Another installation is already running. Please wait until it has finished, then try again."},
    // Integrity of the installer.
    {13, "This installation program is corrupt. This is usually caused by a faulty download, but it can "
         "also be caused by a virus on your computer. The installation cannot proceed.\r\n\r\nDelete the "
         "corrupted installer, then download it again. If the problem persists, check your system for "
         "viruses.\r\n\r\nError code: %d"},
    // Licence and read-me pages.
    {44, "Licence Agreement"},
    {45, "I Agree"},
    {46, "I Decline"},
    {47, "Please read the following licence agreement. You must accept it to install <product>."},
    {50, "Read Me"},
    {51, "Please read the following information before you continue."},
    {63, ""},
    {64, ""},
    // Installation folder page and its checks.
    {11, "Choose the folder in which to install <product>."},
    {24, "Installation Folder"},
    {52, "Browse..."},
    {92, "Space required:"},
    {93, "Space available:"},
    {14, "The installation folder must be a complete path, such as C:\\Program Files\\<product>:"},
    {16, "Drive %c: does not exist. Please choose another folder."},
    {17, "Please choose a folder, not the root of a drive."},
    {18, "<product> cannot be installed directly in \"%s\". Please choose a folder below it."},
    {19, "<product> needs %u bytes on drive %c:, but only %u bytes are free. Install anyway?"},
    {22, "The folder \"%s\" already exists. Install <product> in it?"},
    {23, "The folder \"%s\" does not exist yet and will be created. Continue?"},
    {25, "Could not create the folder"},
    {66, "<product> cannot be installed on a network drive. Please choose a local folder."},
    {73, "The folder \"%s\" cannot be written to. Please choose another folder."},
    {96, "<product> cannot be installed on drive %c:. Please choose a folder on a hard disk."},
    // Start-menu folder page.
    {88, "Choose the Start menu folder for the shortcuts of <product>."},
    {89, "Start Menu Folder"},
    {90, "Install"},
    // Buttons.
    {48, "Next >"},
    {49, "Cancel"},
    {79, "Yes"},
    {80, "No"},
    {95, "Finish"},
    {100, "Retry"},
    // Progress page, volumes and status lines.
    {39, "Please wait while <product> is being installed."},
    {54, "Installing files..."},
    {62, "Checking installation data..."},
    {29, "Reading installation data..."},
    {32, "Creating shortcuts..."},
    {8, "Installing <product>..."},
    {97, "Creating a restore point..."},
    {36, "Finishing the installation..."},
    {26, "Please insert disk %d into drive %c: and click OK."},
    {27, "Next Disk"},
    {30, "This is not the right disk."},
    {28, "Do you really want to cancel the installation of <product>?"},
    {98, "The installation of <product> was cancelled."},
    // Failures while installing.
    {31, "Could not write"},
    // Shortcuts.
    {33, "Uninstall <product>"},
    {38, "%s"},
    {86, "<product> Installation Log"},
    // End of the installation.
    {37, "Windows must be restarted to finish the installation of <product>. Restart now?"},
    {40, "The installation of <product> finished with errors. The details are in the log file\r\n%s\r\n\r\n"
         "Do you want to see it now?"},
    {41, "Installation Incomplete"},
    {42, "<product> has been installed successfully."},
    {43, "Installation complete."},
    {83, "Open the documentation"},
    {84, "Start <product>"},
    {85, "View the installation log"},
    {87, "Open the second document"},
    // Uninstaller.
    {55, "<product> Uninstall"},
    {53, "Do you really want to remove <product> and all of its components?"},
    {71, "Please wait while <product> is being removed."},
    {70, "Preparing to uninstall..."},
    {67, "Removing fonts..."},
    {68, "Removing files..."},
    {69, "Removing registry entries..."},
    {56, "Do you want to remove the font \"%s\"?"},
    {57, "Remove Font"},
    {59, "The shared file\r\n%s\r\nis no longer used by any program. Do you want to remove it?"},
    {35, "Remove Shared File"},
    {58, "Could not delete"},
    {10, "<product> was uninstalled, but some items could not be removed:\r\n\r\n%s"},
    {34, "<product> was removed from your computer."},
    {15, "Uninstall Complete"},
    {74, "Windows must be restarted to finish removing <product>. Restart now?"},
    {99, "Please close %s, then click Retry."},
    {101, "The removal of <product> was cancelled."},
};

}  // namespace

const BuiltInLanguage& EnglishLanguage()
{
    static const BuiltInLanguage language = {"English", "en", 1252, kEnglish,
                                             sizeof(kEnglish) / sizeof(kEnglish[0])};
    return language;
}
