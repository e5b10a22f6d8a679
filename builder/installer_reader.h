// installer_reader.h - reading a built installer back, without installing:
// the `.setup` section located, every check of the installer's own reader
// run (header, script, head, data area, blocks, files, volumes next to the
// installer), the script as stored and every file record with its contents.
// Serves inspect, verify and extract.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "archive/install_script.h"
#include "archive/pe_sections.h"
#include "archive/script_fields.h"
#include "archive/setup_format.h"

// Results beside the corruption codes (and the exit codes of the command).
const int kInstallerUnreadable = 1;      // the file could not be read
const int kInstallerNoSetupSection = 6;  // not an installer: no `.setup` section
const int kInstallerNewerFormat = 7;     // a format newer than this builder's
const int kInstallerVolumeMissing = 8;   // a volume file is missing or not the right one

struct StoredFile {
    FileRecord record;
    std::string contents;
    uint32_t checksum = 0;
};

struct InstallerContents {
    int code = 0;                // 0, a corruption code or one of the kInstaller* results
    std::string stage;           // where reading stopped: "file", "section", "script", "data", "files"
    std::string detail;          // e.g. the volume that was missing
    int64_t fileSize = 0;
    PeSectionLocation location;
    ArchiveHeader header;
    double storedVersion = 0;
    bool scriptRead = false;     // the script decoded and its field walk completed
    InstallScript script;        // the fields as stored, without the reader's defaults
    std::vector<int32_t> fileSizes;
    std::vector<StoredFile> files;
    std::vector<std::string> volumesRead;
    bool headChecked = false;    // the head checksum was tested (ProductFlags bit 32)
};

// Reads the installer at `path` as far as it is sound.  With `takeFiles`
// false the file data is still assembled and checked as a whole but the
// records are not taken one by one.
InstallerContents ReadInstallerFile(const std::string& path, bool takeFiles = true);

// A short explanation of a result of ReadInstallerFile.
std::string ResultMeaning(int code);
