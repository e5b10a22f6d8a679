// installer_archive.h - the payload of the running installer (Win32).
//
// Offers SystemArchiveHost, the ArchiveHost of the real system (Windows and
// program-files folders, the "Common AppData" shell folder, file-system
// redirection, the installer's own folder, volume files; the engine derives
// from it for the background window, path variables, boxes and progress),
// and OpenInstallerArchive, which reads the `.setup` section located by
// LocateSetupSection from the process's own mapped image.
#pragma once

#include "archive/archive_host.h"
#include "archive/pe_sections.h"

class DiskFile;
class SetupArchive;
struct InstallScript;

class SystemArchiveHost : public ArchiveHost {
public:
    bool DisableFileSystemRedirection() override;
    String WindowsFolder() override;
    String ProgramFilesFolder() override;
    String CommonProgramFilesFolder() override;
    String CommonAppDataFolder() override;
    // Only the environment variables; the engine adds the %Name% variables.
    void ExpandPathVariables(InstallScript& script, String& text) override;
    String InstallerFolder() override;
    ArchiveSource* OpenVolume(const String& path) override;
    // What the redirection switch returned, for turning it back on.
    void* RedirectionOldValue() const { return redirectionOldValue_; }

private:
    void* redirectionOldValue_ = nullptr;
};

// Opening the running installer's payload: the section's contents from the
// mapped image (module base plus the section's virtual address, never read
// beyond the section or the image), the head and tail from `file` (the
// executable named by the command line).  Fills TheInstallScript() and
// TheSetupArchive(); every failure stops the program with its message.
void OpenInstallerArchive(DiskFile& file, const PeSectionLocation& location, ArchiveHost& host);

// Open of `archive` over the image mapped at `moduleBase`; returns the
// result instead of reporting it.
int OpenArchiveFromImage(const void* moduleBase, DiskFile& file, const PeSectionLocation& location,
                         ArchiveHost& host, SetupArchive& archive, InstallScript& script);

// AssembleFileData of the process-wide archive over `file`; a failure stops
// the program with its message.
void AssembleInstallerFileData(DiskFile& file, ArchiveHost& host);
