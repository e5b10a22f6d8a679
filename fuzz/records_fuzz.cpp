// Fuzz target of the payload reader: header, size table, data blocks, the
// record queue and the file records.  The input is one control byte and the
// bytes of a `.setup` section.  Control bit 0 recomputes the header's data
// checksum over the section's data (so the input reaches the blocks), bit 1
// turns the block checksums off, bit 2 inverts the compression flag.  Every
// malformed input must end in a corruption code, never in an overrun.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "archive/archive_host.h"
#include "archive/block_codec.h"
#include "archive/install_script.h"
#include "archive/script_reader.h"
#include "archive/setup_archive.h"
#include "archive/setup_format.h"

namespace {

const uint8_t kFixDataChecksum = 0x1;
const uint8_t kNoBlockChecksums = 0x2;
const uint8_t kFlipCompression = 0x4;

class FuzzHost : public ArchiveHost {
public:
    String WindowsFolder() override { return String("C:\\WINDOWS"); }
    String ProgramFilesFolder() override { return String("C:\\Program Files"); }
};

uint32_t Load32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;
    const uint8_t control = data[0];
    String section(data + 1, static_cast<int32_t>(size - 1));
    uint8_t* bytes = reinterpret_cast<uint8_t*>(section.Data());
    const uint32_t length = static_cast<uint32_t>(section.Length());

    SetupArchive archive;
    if (archive.ReadHeader(bytes, length) != 0)
        return 0;
    if (control & kFixDataChecksum) {
        int64_t start = archive.DataStart();
        int64_t end = archive.Header().payloadEnd;
        int64_t n = archive.Header().dataSize;
        if (start <= end && start + n <= length) {
            uint32_t sum = BlockChecksum(bytes + start, static_cast<int32_t>(n));
            for (int i = 0; i < 4; ++i)
                bytes[kHeaderDataChecksum + i] = static_cast<uint8_t>(sum >> (8 * i));
            if (archive.ReadHeader(bytes, length) != 0)
                return 0;
        }
    }
    FuzzHost host;
    InstallScript script;
    String decoded;
    if (archive.DecodeScript(decoded) != 0 ||
        ReadInstallScript(decoded, Load32(bytes + kHeaderScriptKey), script, host) != 0)
        return 0;
    // The data is read in place from the section; the file is not used.
    script.dataInFile = 0;
    if (control & kNoBlockChecksums)
        script.SetProductFlag(kFlagChecksums, false);
    if (control & kFlipCompression)
        script.SetProductFlag(kFlagCompressedBlocks, !script.ProductFlag(kFlagCompressedBlocks));
    MemoryArchiveSource file(section);
    if (archive.AssembleFileData(file, script, host) != 0)
        return 0;
    for (int32_t i = 0; i < archive.FileCount(); ++i) {
        ArchiveFileEntry entry;
        if (archive.NextFile(i, entry) != 0)
            return 0;
        if (entry.size > 0)
            (void)BlockChecksum(entry.contents, entry.size);
    }
    (void)archive.FinishFileData();
    return 0;
}
