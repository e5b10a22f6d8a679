// The archive container: header, size table, script block, head check and
// the uninstaller image.
#include "archive/setup_archive.h"

#include <string.h>

#include "archive/archive_report.h"
#include "archive/block_codec.h"
#include "archive/pe_writer.h"
#include "archive/script_reader.h"

namespace {

uint32_t LoadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void StoreU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void StoreU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Subtracts from the u32 at `offset` of the buffer when it lies inside it.
void SubtractU32(String& buffer, int64_t offset, uint32_t amount)
{
    if (offset < 0 || offset + 4 > buffer.Length())
        return;
    uint8_t* p = reinterpret_cast<uint8_t*>(buffer.Data()) + offset;
    StoreU32(p, LoadU32(p) - amount);
}

}  // namespace

bool MemoryArchiveSource::ReadAt(int64_t offset, void* buffer, int32_t count)
{
    if (count < 0 || offset < 0 || offset + count > bytes_.Length())
        return false;
    if (count > 0)
        memcpy(buffer, bytes_.Data() + offset, static_cast<size_t>(count));
    return true;
}

int SetupArchive::ReadHeader(const uint8_t* section, uint32_t sectionLength)
{
    section_ = section;
    sectionLength_ = sectionLength;
    fileSizes_.Clear();
    // A section too short for the nine header words has no valid magic.
    if (section == nullptr || sectionLength < static_cast<uint32_t>(kArchiveHeaderSize))
        return kCorruptMagic;
    ArchiveHeader& h = header_;
    h.magic = LoadU32(section + kHeaderMagic);
    if (h.magic != kArchiveMagic)
        return kCorruptMagic;
    h.version = static_cast<int32_t>(LoadU32(section + kHeaderVersion));
    if (h.version * 0.01 - kArchiveVersion > kArchiveVersionTolerance)
        return kArchiveVersionMismatch;
    h.scriptSize = static_cast<int32_t>(LoadU32(section + kHeaderScriptSize));
    if (h.scriptSize < 1 || h.scriptSize >= kMaxScriptBlockSize)
        return kCorruptScriptSize;
    h.scriptKey = LoadU32(section + kHeaderScriptKey);
    h.headChecksum = LoadU32(section + kHeaderHeadChecksum);
    h.payloadEnd = static_cast<int32_t>(LoadU32(section + kHeaderPayloadEnd));
    if (h.payloadEnd < 0 || static_cast<uint32_t>(h.payloadEnd) > sectionLength)
        return kCorruptPayloadEnd;
    h.fileCount = static_cast<int32_t>(LoadU32(section + kHeaderFileCount));
    // The size table must lie inside the section as well.
    if (h.fileCount < 0 ||
        static_cast<int64_t>(h.fileCount) * 4 > static_cast<int64_t>(sectionLength) - kHeaderSizeTable)
        return kCorruptFileCount;
    h.dataSize = static_cast<int32_t>(LoadU32(section + kHeaderDataSize));
    if (h.dataSize < 0)
        return kCorruptDataSize;
    h.dataChecksum = LoadU32(section + kHeaderDataChecksum);

    const uint8_t* cursor = section + kHeaderSizeTable;
    for (int32_t i = 0; i < h.fileCount; ++i, cursor += 4) {
        int32_t size = static_cast<int32_t>(LoadU32(cursor));
        if (size < 0 || size > kMaxStoredFileSize)
            return kCorruptFileSize;
        fileSizes_.Add(size);
    }
    scriptOffset_ = static_cast<int32_t>(cursor - section);
    // A script block that runs past the section is as bad as an oversized one.
    if (static_cast<int64_t>(scriptOffset_) + h.scriptSize > sectionLength)
        return kCorruptScriptSize;
    dataStart_ = scriptOffset_ + h.scriptSize;
    return 0;
}

int SetupArchive::DecodeScript(String& decoded) const
{
    decoded.Assign(section_ + scriptOffset_, header_.scriptSize);
    ScrambleBlock(decoded, header_.scriptKey);
    if (!DecompressBlock(decoded))
        return kCorruptScriptDecode;
    return 0;
}

int SetupArchive::Open(ArchiveSource& file, const PeSectionLocation& location,
                       const uint8_t* section, uint32_t sectionLength, InstallScript& script,
                       ArchiveHost& host)
{
    fileSize_ = file.Size();
    pointerToRawData_ = location.pointerToRawData;
    int code = ReadHeader(section, sectionLength);
    if (code != 0)
        return code;
    String decoded;
    code = DecodeScript(decoded);
    if (code != 0)
        return code;
    code = ReadInstallScript(decoded, header_.scriptKey, script, host);
    if (code != 0)
        return code;
    return ReadHead(file, location, script);
}

int SetupArchive::ReadHead(ArchiveSource& file, const PeSectionLocation& location,
                           const InstallScript& script)
{
    fileSize_ = file.Size();
    pointerToRawData_ = location.pointerToRawData;
    hasImage_ = false;
    head_.Clear();
    uint32_t headLength = location.pointerToRawData;
    if (headLength > 0x7FFFFFFFu || headLength > fileSize_)
        return kCorruptHeadRead;
    if (!head_.SetExactLength(static_cast<int32_t>(headLength)) ||
        !file.ReadAt(0, head_.Data(), static_cast<int32_t>(headLength))) {
        head_.Clear();
        return kCorruptHeadRead;
    }
    if (script.ProductFlag(kFlagChecksums)) {
        int32_t start = location.headerOffset + kPeHeadChecksumStart;
        if (BlockChecksum(head_, start, kToEnd) != header_.headChecksum)
            return kCorruptHeadChecksum;
    }
    if ((script.installOptions & kOptionUninstallerImage) == 0) {
        imageLength_ = fileSize_;
        head_.Clear();
        return 0;
    }
    int code = 0;
    BuildUninstallerImage(file, location, code);
    return code;
}

void SetupArchive::BuildUninstallerImage(ArchiveSource& file, const PeSectionLocation& location,
                                         int& code)
{
    int64_t rawEnd = static_cast<int64_t>(location.pointerToRawData) + location.sizeOfRawData;
    int64_t tail = fileSize_ - rawEnd;
    if (tail > 0) {
        int32_t old = head_.Length();
        if (old + tail > 0x7FFFFFF0 || !head_.SetLength(static_cast<int32_t>(old + tail)) ||
            !file.ReadAt(rawEnd, head_.Data() + old, static_cast<int32_t>(tail))) {
            code = kCorruptTailRead;
            return;
        }
    }
    // The patched header fields must lie inside the head.
    int32_t h = location.headerOffset;
    if (h + kPeSizeOfImage + 4 > head_.Length()) {
        code = kCorruptHeadRead;
        return;
    }
    uint8_t* base = reinterpret_cast<uint8_t*>(head_.Data());
    int32_t n = location.sectionCount;
    StoreU16(base + h + kPeNumberOfSections, static_cast<uint16_t>(n - 1));
    SubtractU32(head_, h + kPeSizeOfInitializedData, location.sizeOfRawData);
    SubtractU32(head_, h + kPeSizeOfImage, location.sizeOfRawData);

    // Slide the entries after `.setup` (and the two slots after the last
    // entry) down by one; a slot read beyond the head reads as zeros.
    int64_t table = static_cast<int64_t>(h) + kPeOptionalHeader + location.optionalHeaderSize;
    int32_t length = head_.Length();
    for (int32_t p = location.sectionIndex; p <= n; ++p) {
        int64_t to = table + static_cast<int64_t>(p) * kPeSectionEntrySize;
        int64_t from = to + kPeSectionEntrySize;
        if (to + kPeSectionEntrySize > length)
            break;
        uint8_t slot[kPeSectionEntrySize] = {};
        if (from < length) {
            int64_t avail = length - from;
            memcpy(slot, base + from, static_cast<size_t>(avail < kPeSectionEntrySize ? avail : kPeSectionEntrySize));
        }
        memcpy(base + to, slot, kPeSectionEntrySize);
        if (p < n - 1)
            SubtractU32(head_, to + kPeSectionPointerToRawData, location.sizeOfRawData);
    }
    // The image is a changed file: a signature of the installer no longer
    // applies, and the checksum must be the image's own.
    PeMakeUnsignedCopy(head_);
    hasImage_ = true;
    imageLength_ = head_.Length();
}

SetupArchive& TheSetupArchive()
{
    static SetupArchive archive;
    return archive;
}

void ReportArchiveFailure(const SetupArchive& archive, int result)
{
    if (result == 0 || result == kArchiveCancelled)
        return;
    if (result == kArchiveVersionMismatch)
        ReportArchiveVersionMismatch(archive.StoredVersion());
    if (result == kArchiveDataReadFailed)
        ReportArchiveDataReadFailure(archive.FailedReadSize(), archive.FailedReadPosition());
    ReportCorruptArchive(result);
}
