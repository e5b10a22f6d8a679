// Appending the `.setup` section to a 32-bit PE stub.
#include "archive/pe_writer.h"

#include <string.h>

#include "archive/setup_format.h"

namespace {

const uint32_t kPeSignature = 0x00004550u;  // "PE\0\0"
const uint16_t kPe32Magic = 0x10B;

const char kErrorNotPe[] = "the stub is not a 32-bit PE executable";
const char kErrorHeaderOffset[] = "the stub's PE header lies outside the offsets the installer accepts";
const char kErrorSectionCount[] = "the stub's section count would fall outside the installer's limits";
const char kErrorHasSetup[] = "the stub already has a .setup section";
const char kErrorSigned[] = "the stub carries a certificate table, which appending a section would break";
const char kErrorNoRoom[] = "the stub's headers have no room for one more section header";
const char kErrorAlignment[] = "the stub's section or file alignment is not usable";

uint32_t Load32(const String& s, int64_t offset)
{
    if (offset < 0 || offset + 4 > s.Length())
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Data()) + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Load16(const String& s, int64_t offset)
{
    if (offset < 0 || offset + 2 > s.Length())
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Data()) + offset;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void Store32(String& s, int64_t offset, uint32_t v)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(s.Data()) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Store16(String& s, int64_t offset, uint16_t v)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(s.Data()) + offset;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// A WIN_CERTIFICATE header: its length, then revision 1.0 or 2.0.
const uint16_t kCertificateRevision1 = 0x0100;
const uint16_t kCertificateRevision2 = 0x0200;
const int kCertificateHeaderSize = 8;

bool IsCertificateAt(const String& s, int64_t offset, uint32_t size)
{
    if (offset < 0 || offset + kCertificateHeaderSize > s.Length())
        return false;
    uint32_t length = Load32(s, offset);
    uint16_t revision = Load16(s, offset + 4);
    return length >= static_cast<uint32_t>(kCertificateHeaderSize) && length <= size &&
           (revision == kCertificateRevision1 || revision == kCertificateRevision2);
}

}  // namespace

uint32_t PeImageChecksum(const uint8_t* data, int32_t length, int32_t checksumOffset)
{
    uint64_t sum = 0;
    for (int32_t i = 0; i + 1 < length; i += 2) {
        if (i >= checksumOffset && i < checksumOffset + 4)
            continue;
        sum += static_cast<uint32_t>(data[i] | (data[i + 1] << 8));
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    if (length & 1) {
        sum += data[length - 1];
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(sum & 0xFFFF) + static_cast<uint32_t>(length);
}

bool PeSetupWriter::Parse(const String& stub, String& error)
{
    stub_ = stub;
    uint32_t h = Load32(stub, kPeHeaderOffsetField);
    if (stub.Length() < 64 || stub.CharAt(0) != 'M' || stub.CharAt(1) != 'Z' || h == 0 ||
        Load32(stub, h) != kPeSignature || Load16(stub, h + kPeOptionalHeader) != kPe32Magic) {
        error = kErrorNotPe;
        return false;
    }
    // The installer reads the offset as 16 bits and accepts 64..4096 only.
    if (h < static_cast<uint32_t>(kPeMinHeaderOffset) || h > static_cast<uint32_t>(kPeMaxHeaderOffset)) {
        error = kErrorHeaderOffset;
        return false;
    }
    headerOffset_ = static_cast<int32_t>(h);
    sectionCount_ = Load16(stub, h + kPeNumberOfSections);
    if (sectionCount_ + 1 < kPeMinSections || sectionCount_ + 1 > kPeMaxSections) {
        error = kErrorSectionCount;
        return false;
    }
    uint16_t optionalSize = Load16(stub, h + kPeSizeOfOptionalHeader);
    tableOffset_ = headerOffset_ + kPeOptionalHeader + optionalSize;
    sectionAlignment_ = Load32(stub, h + kPeSectionAlignment);
    fileAlignment_ = Load32(stub, h + kPeFileAlignment);
    sizeOfImage_ = Load32(stub, h + kPeSizeOfImage);
    if (!IsPowerOfTwo(sectionAlignment_) || !IsPowerOfTwo(fileAlignment_) ||
        sectionAlignment_ < fileAlignment_) {
        error = kErrorAlignment;
        return false;
    }
    uint32_t directories = Load32(stub, h + kPeNumberOfRvaAndSizes);
    if (directories > static_cast<uint32_t>(kPeCertificateDirectory) &&
        Load32(stub, h + kPeDataDirectories + kPeCertificateDirectory * 8 + 4) != 0) {
        error = kErrorSigned;
        return false;
    }
    // The new entry must fit below the headers' end and below the first
    // section's raw data.
    uint32_t limit = Load32(stub, h + kPeSizeOfHeaders);
    for (int i = 0; i < sectionCount_; ++i) {
        int64_t entry = tableOffset_ + static_cast<int64_t>(i) * kPeSectionEntrySize;
        if (entry + kPeSectionEntrySize > stub.Length()) {
            error = kErrorNotPe;
            return false;
        }
        if (memcmp(stub.Data() + entry, kSetupSectionName, sizeof kSetupSectionName) == 0) {
            error = kErrorHasSetup;
            return false;
        }
        uint32_t raw = Load32(stub, entry + kPeSectionPointerToRawData);
        if (Load32(stub, entry + kPeSectionSizeOfRawData) != 0 && raw != 0 && raw < limit)
            limit = raw;
    }
    int64_t newEntryEnd = tableOffset_ + static_cast<int64_t>(sectionCount_ + 1) * kPeSectionEntrySize;
    if (newEntryEnd > limit || newEntryEnd > stub.Length()) {
        error = kErrorNoRoom;
        return false;
    }
    return true;
}

void PeSetupWriter::Layout(int32_t payloadLength)
{
    const int32_t h = headerOffset_;
    rawOffset_ = AlignUp(static_cast<uint32_t>(stub_.Length()), fileAlignment_);
    rawSize_ = AlignUp(static_cast<uint32_t>(payloadLength > 0 ? payloadLength : 1), sectionAlignment_);
    virtualAddress_ = AlignUp(sizeOfImage_, sectionAlignment_);

    head_ = stub_;
    int32_t stubLength = head_.Length();
    head_.SetLength(static_cast<int32_t>(rawOffset_));
    memset(head_.Data() + stubLength, 0, rawOffset_ - stubLength);

    int64_t entry = tableOffset_ + static_cast<int64_t>(sectionCount_) * kPeSectionEntrySize;
    memset(head_.Data() + entry, 0, kPeSectionEntrySize);
    memcpy(head_.Data() + entry, kSetupSectionName, sizeof kSetupSectionName);
    Store32(head_, entry + kPeSectionVirtualSize, rawSize_);
    Store32(head_, entry + kPeSectionVirtualAddress, virtualAddress_);
    Store32(head_, entry + kPeSectionSizeOfRawData, rawSize_);
    Store32(head_, entry + kPeSectionPointerToRawData, rawOffset_);
    Store32(head_, entry + kPeSectionCharacteristics, kPeSetupSectionCharacteristics);

    Store16(head_, h + kPeNumberOfSections, static_cast<uint16_t>(sectionCount_ + 1));
    Store32(head_, h + kPeSizeOfInitializedData, Load32(head_, h + kPeSizeOfInitializedData) + rawSize_);
    Store32(head_, h + kPeSizeOfImage, virtualAddress_ + rawSize_);
    Store32(head_, h + kPeCheckSum, 0);
}

void PeSetupWriter::Finish(const String& payload, const String& tail, String& out) const
{
    out = head_;
    int32_t start = out.Length();
    out.SetLength(start + static_cast<int32_t>(rawSize_));
    memset(out.Data() + start, 0, rawSize_);
    memcpy(out.Data() + start, payload.Data(), static_cast<size_t>(payload.Length()));
    out.Append(tail);
    uint32_t checksum = PeImageChecksum(reinterpret_cast<const uint8_t*>(out.Data()), out.Length(),
                                        headerOffset_ + kPeCheckSum);
    Store32(out, headerOffset_ + kPeCheckSum, checksum);
}

bool PeMakeUnsignedCopy(String& image, bool* changed)
{
    if (changed)
        *changed = false;
    uint32_t h = Load32(image, kPeHeaderOffsetField);
    if (image.Length() < 64 || image.CharAt(0) != 'M' || image.CharAt(1) != 'Z' || h == 0 ||
        h > static_cast<uint32_t>(image.Length()) || Load32(image, h) != kPeSignature ||
        Load16(image, h + kPeOptionalHeader) != kPe32Magic ||
        static_cast<int64_t>(h) + kPeCheckSum + 4 > image.Length())
        return false;
    bool differs = false;
    uint32_t directories = Load32(image, h + kPeNumberOfRvaAndSizes);
    int64_t entry = static_cast<int64_t>(h) + kPeDataDirectories + kPeCertificateDirectory * 8;
    uint16_t optionalSize = Load16(image, h + kPeSizeOfOptionalHeader);
    bool hasEntry = directories > static_cast<uint32_t>(kPeCertificateDirectory) &&
                    entry + 8 <= static_cast<int64_t>(h) + kPeOptionalHeader + optionalSize &&
                    entry + 8 <= image.Length();
    if (hasEntry && (Load32(image, entry) != 0 || Load32(image, entry + 4) != 0)) {
        int64_t offset = Load32(image, entry);
        uint32_t size = Load32(image, entry + 4);
        int64_t length = image.Length();
        int64_t headers = Load32(image, h + kPeSizeOfHeaders);
        int64_t cut = -1;
        if (size != 0 && offset >= headers && offset + size == length)
            cut = offset;
        else if (size != 0 && offset + size > length && size <= length - headers &&
                 IsCertificateAt(image, length - size, size))
            cut = length - size;
        Store32(image, entry, 0);
        Store32(image, entry + 4, 0);
        if (cut >= 0)
            image.SetLength(static_cast<int32_t>(cut));
        differs = true;
    }
    uint32_t checksum = PeImageChecksum(reinterpret_cast<const uint8_t*>(image.Data()), image.Length(),
                                        static_cast<int32_t>(h) + kPeCheckSum);
    if (Load32(image, h + kPeCheckSum) != checksum) {
        Store32(image, h + kPeCheckSum, checksum);
        differs = true;
    }
    if (changed)
        *changed = differs;
    return true;
}
