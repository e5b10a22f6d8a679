// archive_host.h - what the archive reader needs from the running system.
//
// Offers ArchiveHost, the small interface through which the script reader
// and the payload extraction reach windows, folders, path variables, message
// boxes and progress, and ArchiveSource, random access to the executable's
// bytes (and to volume files).  The installer passes its Win32
// implementations (archive_host_win32.cpp); tests and fuzz targets pass
// their own, so the reader builds and runs natively.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

struct InstallScript;

// Random access to a file's bytes.
class ArchiveSource {
public:
    virtual ~ArchiveSource() {}
    virtual int64_t Size() = 0;
    // Reads exactly count bytes at offset; false when they are not all there.
    virtual bool ReadAt(int64_t offset, void* buffer, int32_t count) = 0;
};

// An ArchiveSource over bytes held in memory (tests, fuzzing, the builder).
class MemoryArchiveSource : public ArchiveSource {
public:
    explicit MemoryArchiveSource(const String& bytes) : bytes_(bytes) {}
    int64_t Size() override { return bytes_.Length(); }
    bool ReadAt(int64_t offset, void* buffer, int32_t count) override;

private:
    const String& bytes_;
};

// An ArchiveSource over an open DiskFile (the executable, a volume file).
// With `owned` set the file is closed and deleted with the source.
class DiskFile;
class DiskArchiveSource : public ArchiveSource {
public:
    DiskArchiveSource(DiskFile* file, bool owned) : file_(file), owned_(owned) {}
    ~DiskArchiveSource() override;
    int64_t Size() override;
    bool ReadAt(int64_t offset, void* buffer, int32_t count) override;
    // Opens `path` for reading (existing, shared reading); null on failure.
    static DiskArchiveSource* Open(const String& path);

private:
    DiskFile* file_;
    bool owned_;
};

class ArchiveHost {
public:
    virtual ~ArchiveHost() {}

    // --- Script reading ---
    // Creates the background window once fields 1 to 7 are read (not called
    // when ProductFlags bit 29 is set).
    virtual void CreateBackgroundWindow(const InstallScript& script) {}
    // Turns off the process's file-system redirection; false when the
    // system has none to turn off or the call fails.
    virtual bool DisableFileSystemRedirection() { return false; }
    virtual String WindowsFolder() { return String(); }
    virtual String ProgramFilesFolder() { return String(); }
    virtual String CommonProgramFilesFolder() { return String(); }
    // The registry shell folder "Common AppData"; empty when there is none.
    virtual String CommonAppDataFolder() { return String(); }
    // Replaces the %Name% path variables and environment variables in place.
    virtual void ExpandPathVariables(InstallScript& script, String& text) {}

    // --- Payload extraction ---
    // The folder of the running installer (volume files lie there).
    virtual String InstallerFolder() { return String(); }
    // Opens a volume file for reading; null when it can't be opened. The
    // caller deletes the result.
    virtual ArchiveSource* OpenVolume(const String& path) { return nullptr; }
    // Message boxes: true for OK / Yes.
    virtual bool AskOkCancel(const String& text, const String& caption) { return false; }
    virtual bool AskYesNo(const String& text, const String& caption) { return true; }
    // Ends the run after a confirmed cancel.  The installer's never returns;
    // when it does, the extraction stops with kArchiveCancelled.
    virtual void CancelRun() {}
    virtual void SetStatusText(const String& text) {}
    virtual void SetProgress(int position) {}
    // The minimum step time: mark the start of a step, wait for its end.
    virtual void MarkStepTime() {}
    virtual void WaitMinimumStepTime() {}
    virtual void PumpMessages() {}
};
