// setup_archive.h - the reader of the `.setup` payload.
//
// Offers SetupArchive: from a located `.setup` section (pe_sections.h) it
// reads and checks the archive header and the size table, cuts out and
// decodes the script block and lets ReadInstallScript fill the script,
// checks the executable's head and builds the uninstaller image (the
// executable without `.setup`); then it assembles and verifies the
// file-data area (with volume files) and hands out one file at a time.
// Every step returns 0 or a corruption code (setup_format.h) or one of the
// kArchive* results below; ReportArchiveFailure turns a result into the
// stop the user sees.  Every read stays inside the section and the file.
#pragma once

#include <stdint.h>

#include "archive/archive_host.h"
#include "archive/install_script.h"
#include "archive/pe_sections.h"
#include "archive/script_fields.h"
#include "archive/setup_format.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// Results beside the corruption codes.
const int kArchiveVersionMismatch = -2;  // a newer format: the version message
const int kArchiveDataReadFailed = -3;   // "Error code 2: failed to read archive data"
const int kArchiveCancelled = -4;        // the user cancelled at a volume prompt

// One file handed out by NextFile.  `contents` points at `size` bytes that
// stay valid until the next call.
struct ArchiveFileEntry {
    FileRecord record;
    const uint8_t* contents = nullptr;
    int32_t size = 0;
    uint32_t checksum = 0;
};

class SetupArchive {
public:
    SetupArchive() {}

    // The whole opening: header and size table from `section` (the section's
    // bytes, `sectionLength` of them readable), the script block decoded and
    // read into `script`, the head read from `file` and checked, and the
    // uninstaller image built when the script asks for it.
    int Open(ArchiveSource& file, const PeSectionLocation& location, const uint8_t* section,
             uint32_t sectionLength, InstallScript& script, ArchiveHost& host);

    // The steps of Open, one at a time.
    int ReadHeader(const uint8_t* section, uint32_t sectionLength);
    int DecodeScript(String& decoded) const;
    int ReadHead(ArchiveSource& file, const PeSectionLocation& location, const InstallScript& script);

    // File data.  AssembleFileData runs once after Open; then NextFile for
    // indexes 0 to FileCount() - 1 in order; then FinishFileData.
    int AssembleFileData(ArchiveSource& file, InstallScript& script, ArchiveHost& host);
    int NextFile(int32_t index, ArchiveFileEntry& entry);
    int FinishFileData();

    const ArchiveHeader& Header() const { return header_; }
    double StoredVersion() const { return header_.version * 0.01; }
    int32_t FileCount() const { return header_.fileCount; }
    const Vector<int32_t>& FileSizes() const { return fileSizes_; }
    int32_t DataStart() const { return dataStart_; }

    // The uninstaller image: the patched head (with the tail) when it was
    // built, else empty with ImageLength() the whole file's size.
    bool HasUninstallerImage() const { return hasImage_; }
    const String& UninstallerImage() const { return head_; }
    int64_t ImageLength() const { return imageLength_; }

    // Details of a kArchiveDataReadFailed result.
    int32_t FailedReadSize() const { return failedReadSize_; }
    int64_t FailedReadPosition() const { return failedReadPosition_; }

private:
    int ReadVolumes(int32_t present);
    int ReadDataBlock();
    int TakeRecord(const uint8_t*& record, int32_t& length, bool& taken);
    void BuildUninstallerImage(ArchiveSource& file, const PeSectionLocation& location, int& code);

    // Section and header.
    const uint8_t* section_ = nullptr;
    uint32_t sectionLength_ = 0;
    uint32_t pointerToRawData_ = 0;
    int64_t fileSize_ = 0;
    ArchiveHeader header_;
    Vector<int32_t> fileSizes_;
    int32_t scriptOffset_ = 0;
    int32_t dataStart_ = 0;

    // Head and uninstaller image.
    String head_;
    bool hasImage_ = false;
    int64_t imageLength_ = 0;

    // File-data area: in place in the section, or in areaBuffer_.
    InstallScript* script_ = nullptr;
    ArchiveHost* host_ = nullptr;
    const uint8_t* area_ = nullptr;
    String areaBuffer_;
    int32_t readPosition_ = 0;
    int32_t bytesLeft_ = 0;
    // Record queue: decoded bytes not yet taken, from pendingOffset_ on.
    String pending_;
    int32_t pendingOffset_ = 0;

    int32_t failedReadSize_ = 0;
    int64_t failedReadPosition_ = 0;
};

// The process-wide archive.
SetupArchive& TheSetupArchive();

// Stops the program for a non-zero result of a SetupArchive step: the
// version message, the data-read message, or the corruption box.  A
// cancelled result ends nothing here (the host's CancelRun already did).
void ReportArchiveFailure(const SetupArchive& archive, int result);
