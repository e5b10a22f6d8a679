// archive_writer.h - writing an installer: stub plus `.setup` payload.
//
// Offers ArchiveWriter, the builder side of the archive format: it
// serialises the install script (compressed and scrambled with its own
// checksum as the key), packs the file records into data blocks (compressed
// when the script's ProductFlags bit 5 is set), writes the archive header
// and size table, splits the file-data area over the executable and volume
// files ("%s%d.SEA" with their identifiers) and appends the section to the
// stub (pe_writer.h).  The result records where each part lies, so tests
// can damage a chosen field.  Portable; used by the builder and the tests.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "archive/script_fields.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// One file of the payload: its record fields and its contents.
struct ArchiveFile {
    FileRecord record;
    String contents;
};

struct ArchiveWriterSettings {
    // Decoded bytes per data block; records are packed back to back and may
    // continue into the next block, but a record's length never straddles.
    int32_t blockSize = 1 << 20;
    int compressionLevel = 7;
    // Bytes of the file-data area kept in the executable (-1: all of it);
    // the rest goes to volume files.
    int32_t dataInExecutable = -1;
    // At most this many data bytes per volume file (0: the rest in one).
    int32_t volumeDataSize = 0;
    // Bytes stored after the section (an overlay).
    String tail;
    // Stored format version times 100.
    int32_t formatVersion = 2510;
    // When set, called after each data block is packed with the bytes of
    // the record stream packed so far, the stream's whole length and the
    // number of files begun (the builder shows its progress with it).
    void (*progress)(void* context, int64_t packed, int64_t total, int32_t files) = nullptr;
    void* progressContext = nullptr;
};

// What Build produced, with the offsets tests use to damage a field.
struct ArchiveOutput {
    String executable;
    Vector<String> volumeNames;   // file names, in volume order
    Vector<String> volumes;       // contents: identifier, then data bytes
    int32_t peHeaderOffset = 0;
    uint32_t sectionOffset = 0;   // file offset of the section's raw data
    uint32_t sectionRawSize = 0;
    int32_t scriptOffset = 0;     // from the section start
    int32_t scriptSize = 0;
    int32_t dataStart = 0;        // from the section start
    int32_t dataInExecutable = 0;
    uint32_t scriptKey = 0;

    // File offset of a byte of the section.
    uint32_t SectionFileOffset(int32_t sectionOffsetValue) const { return sectionOffset + sectionOffsetValue; }
};

class ArchiveWriter {
public:
    InstallScript script;
    Vector<ArchiveFile> files;
    ArchiveWriterSettings settings;
    // When not empty, these bytes are stored as the decoded script instead
    // of the serialised `script` (tests use it to store a damaged script).
    String scriptOverride;
    // When set, the script block is scrambled with this key and the header
    // stores it, whatever the script's checksum (tests of the key check).
    bool useScriptKeyOverride = false;
    uint32_t scriptKeyOverride = 0;
    // When set, this is the file-data area instead of the packed files.
    bool useDataAreaOverride = false;
    String dataAreaOverride;

    // Adds a file; returns it for further settings.
    ArchiveFile& AddFile(const char* name, const String& contents);

    // Writes the installer.  False with a reason when the stub can't take
    // the section or the settings contradict each other.
    bool Build(const String& stub, ArchiveOutput& out, String& error) const;

    // The pieces of Build, for tests and seed corpora.
    // The decoded script bytes (the override or the serialised script).
    String DecodedScript() const;
    // Compressed and scrambled script block; `key` receives its checksum.
    String ScriptBlock(uint32_t& key) const;
    // The stream of file records: for each, a u32 length, the record head,
    // the contents and their checksum.
    String RecordStream() const;
    // The file-data area: RecordStream cut into data blocks.
    String DataArea() const;
};

// Appends one file record (length, head, contents, checksum) to `stream`.
void AppendFileRecord(const ArchiveFile& file, String& stream);
// Appends one data block (stored size, checksum, bytes) holding `decoded`,
// compressed when `compress` is set.
void AppendDataBlock(const String& decoded, bool compress, int level, String& area);
// Builds the name of volume file `number` ("%s%d.SEA").
String VolumeFileName(const String& baseName, int number);
