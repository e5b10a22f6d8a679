// The running installer's payload: the archive host of the real system and
// the reading of the own mapped `.setup` section.
#include "archive/installer_archive.h"

#include <windows.h>

#include "archive/install_script.h"
#include "archive/setup_archive.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"

namespace {

const char kShellModule[] = "shell32.dll";
const char kSpecialFolderPath[] = "SHGetSpecialFolderPathA";
const char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion";
const char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
const char kProgramFilesValue[] = "ProgramFilesDir";
const char kCommonFilesValue[] = "CommonFilesDir";
const char kCommonAppDataValue[] = "Common AppData";
const char kDefaultProgramFiles[] = "c:\\Program Files";
const char kCommonFilesName[] = "Common Files";
const int kFolderProgramFiles = 38;
const int kFolderCommonProgramFiles = 43;
const int kModuleNameCapacity = 500;

typedef BOOL(WINAPI* SpecialFolderFunction)(HWND, LPSTR, int, BOOL);

String SpecialFolder(int folder)
{
    HMODULE shell = LoadLibraryA(kShellModule);
    if (shell == nullptr)
        return String();
    SpecialFolderFunction get =
        reinterpret_cast<SpecialFolderFunction>(reinterpret_cast<void*>(GetProcAddress(shell, kSpecialFolderPath)));
    char buffer[MAX_PATH + 1] = {};
    if (get == nullptr || !get(nullptr, buffer, folder, FALSE))
        return String();
    return String(buffer);
}

String MachineValue(const char* key, const char* name)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return String();
    char buffer[1024] = {};
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    LONG result = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return String();
    return String(buffer);
}

String ModuleFileName()
{
    char buffer[kModuleNameCapacity] = {};
    GetModuleFileNameA(nullptr, buffer, sizeof buffer - 1);
    return String(buffer);
}

}  // namespace

bool SystemArchiveHost::DisableFileSystemRedirection()
{
    return DisableFsRedirection(&redirectionOldValue_);
}

String SystemArchiveHost::WindowsFolder()
{
    return ::WindowsFolder();
}

String SystemArchiveHost::ProgramFilesFolder()
{
    String folder = SpecialFolder(kFolderProgramFiles);
    if (folder.IsEmpty())
        folder = MachineValue(kCurrentVersionKey, kProgramFilesValue);
    if (folder.IsEmpty())
        folder = kDefaultProgramFiles;
    return folder;
}

String SystemArchiveHost::CommonProgramFilesFolder()
{
    String folder = SpecialFolder(kFolderCommonProgramFiles);
    if (folder.IsEmpty())
        folder = MachineValue(kCurrentVersionKey, kCommonFilesValue);
    if (folder.IsEmpty())
        folder = JoinPath(ProgramFilesFolder(), String(kCommonFilesName));
    return folder;
}

String SystemArchiveHost::CommonAppDataFolder()
{
    String folder = MachineValue(kShellFoldersKey, kCommonAppDataValue);
    if (folder.Length() > 3)
        folder.RemoveSuffix("\\");
    return folder;
}

void SystemArchiveHost::ExpandPathVariables(InstallScript&, String& text)
{
    ExpandEnvironment(text);  // a text that can't be expanded stays as it is
}

String SystemArchiveHost::InstallerFolder()
{
    return PathFolderPart(ModuleFileName());
}

ArchiveSource* SystemArchiveHost::OpenVolume(const String& path)
{
    return DiskArchiveSource::Open(path);
}

int OpenArchiveFromImage(const void* moduleBase, DiskFile& file, const PeSectionLocation& location,
                         ArchiveHost& host, SetupArchive& archive, InstallScript& script)
{
    // The PE values come from the file the command line named, the bytes
    // from the mapped image: the section is clipped to the image, to its
    // raw size and to its virtual size.
    const uint8_t* base = static_cast<const uint8_t*>(moduleBase);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    uint32_t imageSize = nt->OptionalHeader.SizeOfImage;
    uint32_t length = 0;
    const uint8_t* section = nullptr;
    if (location.virtualAddress < imageSize) {
        section = base + location.virtualAddress;
        length = imageSize - location.virtualAddress;
        if (location.sizeOfRawData < length)
            length = location.sizeOfRawData;
        if (location.virtualSize != 0 && location.virtualSize < length)
            length = location.virtualSize;
    }
    DiskArchiveSource source(&file, false);
    return archive.Open(source, location, section, length, script, host);
}

void OpenInstallerArchive(DiskFile& file, const PeSectionLocation& location, ArchiveHost& host)
{
    SetupArchive& archive = TheSetupArchive();
    int result = OpenArchiveFromImage(GetModuleHandleA(nullptr), file, location, host, archive,
                                      TheInstallScript());
    ReportArchiveFailure(archive, result);
}

void AssembleInstallerFileData(DiskFile& file, ArchiveHost& host)
{
    DiskArchiveSource source(&file, false);
    SetupArchive& archive = TheSetupArchive();
    ReportArchiveFailure(archive, archive.AssembleFileData(source, TheInstallScript(), host));
}
