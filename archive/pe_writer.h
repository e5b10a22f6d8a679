// pe_writer.h - appending the `.setup` section to the installer stub.
//
// Offers PeSetupWriter: checks a 32-bit PE stub, lays out one more section
// named `.setup` after the stub's last section and produces the executable
// (head, padded section, optional bytes after it) with NumberOfSections,
// SizeOfImage, SizeOfInitializedData and the optional-header checksum set.
// The section is always the last one and its SizeOfRawData equals its
// virtual size and is a multiple of the section alignment, so that removing
// it (the uninstaller image) leaves a valid executable too.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

class PeSetupWriter {
public:
    // Checks the stub: PE32 signature and magic, header offset within the
    // reader's limits, no `.setup` yet, no certificate table, room in the
    // headers for one more section entry, and a section count that stays
    // within the reader's limits.  False with a reason in `error`.
    bool Parse(const String& stub, String& error);

    // Lays the section out for `payloadLength` bytes and builds the head
    // (the stub, padded to the section's raw offset, with its header fields
    // patched).  Parse must have succeeded.
    void Layout(int32_t payloadLength);

    uint32_t SectionAlignment() const { return sectionAlignment_; }
    uint32_t FileAlignment() const { return fileAlignment_; }
    int32_t HeaderOffset() const { return headerOffset_; }
    // Valid after Layout.
    const String& Head() const { return head_; }
    uint32_t SectionRawOffset() const { return rawOffset_; }
    uint32_t SectionRawSize() const { return rawSize_; }
    uint32_t SectionVirtualAddress() const { return virtualAddress_; }

    // The executable: head, payload padded with zeros to the raw size, then
    // `tail`; the optional-header checksum is computed over the result.
    void Finish(const String& payload, const String& tail, String& out) const;

private:
    String stub_;
    int32_t headerOffset_ = 0;
    uint16_t sectionCount_ = 0;
    int32_t tableOffset_ = 0;
    uint32_t sectionAlignment_ = 0;
    uint32_t fileAlignment_ = 0;
    uint32_t sizeOfImage_ = 0;
    String head_;
    uint32_t rawOffset_ = 0;
    uint32_t rawSize_ = 0;
    uint32_t virtualAddress_ = 0;
};

// The PE optional-header checksum of an image (the 32-bit field at
// `checksumOffset` counts as zero).
uint32_t PeImageChecksum(const uint8_t* data, int32_t length, int32_t checksumOffset);

// Turns a copy of an installer, or an image cut from one, into a well-formed
// unsigned executable: a signature added after the build no longer belongs
// to the changed file, so the certificate-table entry is cleared and the
// certificate bytes are dropped when they are the file's last part (in an
// image cut from a signed installer they are its last `size` bytes, the entry
// still pointing where they lay before); then the optional-header checksum is
// computed anew. `changed` says whether any byte differs. False, with the
// image untouched, when it is not a 32-bit PE executable.
bool PeMakeUnsignedCopy(String& image, bool* changed = nullptr);
