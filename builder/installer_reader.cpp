// Reading a built installer back with the installer's own archive reader.
#include "builder/installer_reader.h"

#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/archive_host.h"
#include "archive/setup_archive.h"
#include "builder/raw_script_reader.h"

namespace {

// What each result means, for verify's report.
const struct {
    int code;
    const char* meaning;
} kMeanings[] = {
    {0, "the installer is sound"},
    {kInstallerUnreadable, "the file could not be read"},
    {kInstallerNoSetupSection, "not an installer: the executable has no .setup section"},
    {kInstallerNewerFormat, "the payload has a newer format than this builder reads"},
    {kInstallerVolumeMissing, "a volume file is missing or is not the right one"},
    {kCorruptNegativeWriteLength, "a file has a negative size"},
    {kCorruptNoRawData, "the .setup section has no raw data"},
    {kCorruptSeekRawData, "the .setup section's raw data lies beyond the end of the file"},
    {kCorruptStepTime, "the script's minimum step time is above 9999 ms"},
    {kCorruptMagic, "the archive header's magic number is wrong"},
    {kCorruptVolumeBaseName, "the script has no volume base name"},
    {kCorruptScriptSize, "the script block's size is out of range"},
    {kCorruptLicenceCount, "the script's licence count is out of range"},
    {kCorruptScriptChecksum, "the script's checksum differs from the header's key"},
    {kCorruptReadmeCount, "the script's read-me count is out of range"},
    {kCorruptFileCount, "the archive header's file count is out of range"},
    {kCorruptFileSize, "a size in the header's size table is out of range"},
    {kCorruptDataSize, "the archive header's data size is out of range"},
    {kCorruptLanguageCount, "the script's language count is out of range"},
    {kCorruptTextCount, "the script's text count is out of range"},
    {kCorruptEndMarker, "the script does not end with its end marker"},
    {kCorruptHeadRead, "the executable's head could not be read"},
    {kCorruptAssociationCount, "the script's association count is out of range"},
    {kCorruptUninstallValueCount, "the script's count of extra uninstall values is out of range"},
    {kCorruptDeletionCount, "the script's deletion list is too long"},
    {kCorruptPictureSize, "the script's picture size is out of range"},
    {kCorruptHeadChecksum, "the executable's head does not match its checksum (was it signed after building?)"},
    {kCorruptAutoCloseCount, "the script's close-window list is too long"},
    {kCorruptTailRead, "the .setup section runs past the end of the file, or the bytes after it could not be read"},
    {kCorruptPeHeaderOffset, "the PE header offset is out of range"},
    {kCorruptSectionCount, "the PE section count is out of range"},
    {kCorruptPayloadEnd, "the archive header's payload end is out of range"},
    {kCorruptScriptDecode, "the script block does not decompress"},
    {kCorruptShortcutCount, "the script's shortcut count is out of range"},
    {kCorruptVolumeRead, "a volume file could not be read"},
    {kCorruptDataChecksum, "the file-data area does not match its checksum"},
    {kCorruptBlockDecode, "a data block does not decompress"},
    {kCorruptBlockSize, "a data block's stored size is not positive"},
    {kCorruptBlockChecksum, "a data block does not match its checksum"},
    {kCorruptBlockOverrun, "a data block runs past the end of the file-data area"},
    {kCorruptEmptyFileName, "a file record has an empty name"},
    {kCorruptNegativeFileSize, "a file's size is negative"},
    {kCorruptFileSizeLimit, "a file's size is above the format's limit"},
    {kCorruptDataLeft, "bytes of the file-data area are left after the last file"},
    {kCorruptRecordsLeft, "record bytes are left after the last file"},
    {kCorruptFileChecksum, "a file's contents do not match their checksum"},
};

bool ReadFromString(void* context, int64_t offset, void* buffer, int32_t count)
{
    const String& s = *static_cast<const String*>(context);
    if (offset < 0 || count < 0 || offset + count > s.Length())
        return false;
    memcpy(buffer, s.Data() + offset, static_cast<size_t>(count));
    return true;
}

// An ArchiveSource that owns its bytes.
class OwnedSource : public ArchiveSource {
public:
    explicit OwnedSource(std::string bytes) : bytes_(std::move(bytes)) {}
    int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
    bool ReadAt(int64_t offset, void* buffer, int32_t count) override
    {
        if (offset < 0 || count < 0 || offset + count > Size())
            return false;
        memcpy(buffer, bytes_.data() + offset, static_cast<size_t>(count));
        return true;
    }

private:
    std::string bytes_;
};

bool ReadWhole(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return true;
}

// The reader's view of the system: volumes come from the installer's
// folder; a missing volume is never asked for, it ends the reading.
class BuilderHost : public ArchiveHost {
public:
    explicit BuilderHost(std::string folder) : folder_(std::move(folder)) {}

    bool DisableFileSystemRedirection() override { return true; }
    String InstallerFolder() override { return String("C:\\installer"); }
    ArchiveSource* OpenVolume(const String& path) override
    {
        std::string name = path.Text();
        size_t cut = name.find_last_of("\\/");
        name = cut == std::string::npos ? name : name.substr(cut + 1);
        lastVolume = name;
        std::string bytes;
        if (!ReadWhole((std::filesystem::path(folder_) / name).string(), bytes))
            return nullptr;
        opened.push_back(name);
        return new OwnedSource(std::move(bytes));
    }
    bool AskOkCancel(const String&, const String&) override { return false; }
    bool AskYesNo(const String&, const String&) override { return true; }

    std::string lastVolume;
    std::vector<std::string> opened;

private:
    std::string folder_;
};

}  // namespace

std::string ResultMeaning(int code)
{
    for (const auto& m : kMeanings)
        if (m.code == code)
            return m.meaning;
    return "the installer is corrupt";
}

InstallerContents ReadInstallerFile(const std::string& path, bool takeFiles)
{
    InstallerContents out;
    std::string bytes;
    if (!ReadWhole(path, bytes)) {
        out.code = kInstallerUnreadable;
        out.stage = "file";
        return out;
    }
    out.fileSize = static_cast<int64_t>(bytes.size());
    String exe(bytes.data(), static_cast<int32_t>(bytes.size()));

    int code = LocateSetupSection(ReadFromString, &exe, exe.Length(), &out.location);
    if (code != 0) {
        out.code = code == kSetupSectionMissing ? kInstallerNoSetupSection : code;
        out.stage = "section";
        return out;
    }
    // A section whose raw data runs past the end of the file (a file cut
    // short, even only inside the padding) is not a loadable image: the
    // system refuses to start it, and what should follow the section cannot
    // be read.
    const PeSectionLocation& at = out.location;
    if (static_cast<int64_t>(at.pointerToRawData) + at.sizeOfRawData > out.fileSize) {
        out.code = kCorruptTailRead;
        out.stage = "section";
        return out;
    }
    // The section as the loader maps it: its raw bytes, zeros beyond the file.
    String section;
    section.SetLength(static_cast<int32_t>(at.sizeOfRawData));
    memset(section.Data(), 0, at.sizeOfRawData);
    int64_t available = exe.Length() - static_cast<int64_t>(at.pointerToRawData);
    if (available > at.sizeOfRawData)
        available = at.sizeOfRawData;
    if (available > 0)
        memcpy(section.Data(), exe.Data() + at.pointerToRawData, static_cast<size_t>(available));

    SetupArchive archive;
    code = archive.ReadHeader(reinterpret_cast<const uint8_t*>(section.Data()), at.sizeOfRawData);
    out.header = archive.Header();
    out.storedVersion = archive.StoredVersion();
    if (code == 0) {
        String decoded;
        if (archive.DecodeScript(decoded) == 0)
            out.scriptRead = ReadStoredScript(decoded, out.script);
    }

    std::string folder = std::filesystem::path(path).parent_path().string();
    BuilderHost host(folder.empty() ? "." : folder);
    MemoryArchiveSource file(exe);
    InstallScript checked;
    code = archive.Open(file, out.location, reinterpret_cast<const uint8_t*>(section.Data()), at.sizeOfRawData,
                        checked, host);
    out.header = archive.Header();
    for (int32_t i = 0; i < archive.FileSizes().Count(); ++i)
        out.fileSizes.push_back(archive.FileSizes().At(i));
    if (code != 0) {
        out.code = code == kArchiveVersionMismatch ? kInstallerNewerFormat : code;
        out.stage = "script";
        return out;
    }
    out.headChecked = checked.ProductFlag(kFlagChecksums);

    code = archive.AssembleFileData(file, checked, host);
    out.volumesRead = host.opened;
    if (code != 0) {
        out.code = code == kArchiveCancelled ? kInstallerVolumeMissing : code;
        out.detail = code == kArchiveCancelled ? host.lastVolume : "";
        out.stage = "data";
        return out;
    }
    for (int32_t i = 0; i < archive.FileCount(); ++i) {
        ArchiveFileEntry entry;
        code = archive.NextFile(i, entry);
        if (code != 0) {
            out.code = code;
            out.stage = "files";
            out.detail = "file " + std::to_string(i + 1);
            return out;
        }
        if (takeFiles) {
            StoredFile stored;
            stored.record = entry.record;
            stored.contents.assign(reinterpret_cast<const char*>(entry.contents), static_cast<size_t>(entry.size));
            stored.checksum = entry.checksum;
            out.files.push_back(std::move(stored));
        }
    }
    code = archive.FinishFileData();
    if (code != 0) {
        out.code = code;
        out.stage = "files";
    }
    return out;
}
