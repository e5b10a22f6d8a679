// Writing an installer: script block, data blocks, header and size table,
// volume files and the `.setup` section.
#include "archive/archive_writer.h"

#include <string.h>

#include "archive/block_codec.h"
#include "archive/block_encoder.h"
#include "archive/pe_writer.h"
#include "archive/script_writer.h"
#include "archive/setup_format.h"

namespace {

const char kErrorEmptyVolumeBase[] = "data goes to volume files but the script names no volume base";
const char kErrorTailWithVolumes[] =
    "with data in the file and volume files, nothing may follow the section";
const char kErrorTooLarge[] = "the payload is too large for the archive format";
const char kErrorFileTooLarge[] = "a file is larger than the archive format allows";

void AppendU32(String& out, uint32_t v)
{
    uint8_t b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    out.Append(b, 4);
}

void StoreU32(String& s, int32_t offset, uint32_t v)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(s.Data()) + offset;
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The record bytes of one file, without the leading length.
String RecordBytes(const ArchiveFile& file)
{
    String record;
    WriteFileRecordHead(file.record, record);
    record.Append(file.contents);
    AppendU32(record, BlockChecksum(file.contents));
    return record;
}

// Packs records into blocks of at most blockSize decoded bytes.
class BlockPacker {
public:
    BlockPacker(bool compress, int level, int32_t blockSize, String& area)
        : compress_(compress), level_(level), blockSize_(blockSize < 16 ? 16 : blockSize), area_(area) {}

    // Reports each packed block to `settings.progress` (when set).
    void ReportTo(const ArchiveWriterSettings& settings, int64_t total)
    {
        settings_ = &settings;
        total_ = total;
    }

    void AddRecord(const String& record)
    {
        ++files_;
        // The length of a record always lies inside one block.
        if (blockSize_ - block_.Length() < kRecordLengthSize)
            Flush();
        AppendU32(block_, static_cast<uint32_t>(record.Length()));
        int32_t done = 0;
        while (done < record.Length()) {
            if (block_.Length() >= blockSize_)
                Flush();
            int32_t room = blockSize_ - block_.Length();
            int32_t take = record.Length() - done < room ? record.Length() - done : room;
            block_.Append(record.Data() + done, take);
            done += take;
        }
    }

    void Flush()
    {
        if (block_.IsEmpty())
            return;
        AppendDataBlock(block_, compress_, level_, area_);
        packed_ += block_.Length();
        block_.Clear();
        if (settings_ && settings_->progress)
            settings_->progress(settings_->progressContext, packed_, total_, files_);
    }

private:
    bool compress_;
    int level_;
    int32_t blockSize_;
    String& area_;
    String block_;
    const ArchiveWriterSettings* settings_ = nullptr;
    int64_t total_ = 0;
    int64_t packed_ = 0;
    int32_t files_ = 0;
};

}  // namespace

String VolumeFileName(const String& baseName, int number)
{
    String name;
    name.Format(kVolumeNameFormat, baseName.Text(), number);
    return name;
}

void AppendFileRecord(const ArchiveFile& file, String& stream)
{
    String record = RecordBytes(file);
    AppendU32(stream, static_cast<uint32_t>(record.Length()));
    stream.Append(record);
}

void AppendDataBlock(const String& decoded, bool compress, int level, String& area)
{
    String stored;
    if (compress)
        CompressBlock(decoded, stored, level);
    else
        stored = decoded;
    AppendU32(area, static_cast<uint32_t>(stored.Length()));
    AppendU32(area, BlockChecksum(stored));
    area.Append(stored);
}

ArchiveFile& ArchiveWriter::AddFile(const char* name, const String& contents)
{
    ArchiveFile* file = files.AddDefault();
    file->record.name = name;
    file->contents = contents;
    return *file;
}

String ArchiveWriter::DecodedScript() const
{
    if (!scriptOverride.IsEmpty())
        return scriptOverride;
    String bytes;
    WriteInstallScript(script, bytes);
    return bytes;
}

String ArchiveWriter::ScriptBlock(uint32_t& key) const
{
    String decoded = DecodedScript();
    key = useScriptKeyOverride ? scriptKeyOverride : BlockChecksum(decoded);
    String block;
    CompressBlock(decoded, block, settings.compressionLevel);
    ScrambleBlock(block, key);
    return block;
}

String ArchiveWriter::RecordStream() const
{
    String stream;
    for (int32_t i = 0; i < files.Count(); ++i)
        AppendFileRecord(files.At(i), stream);
    return stream;
}

String ArchiveWriter::DataArea() const
{
    if (useDataAreaOverride)
        return dataAreaOverride;
    String area;
    BlockPacker packer(script.ProductFlag(kFlagCompressedBlocks), settings.compressionLevel,
                       settings.blockSize, area);
    if (settings.progress) {
        // The stream's length: per record its length word, head, contents
        // and checksum.
        int64_t total = 0;
        for (int32_t i = 0; i < files.Count(); ++i) {
            String head;
            WriteFileRecordHead(files.At(i).record, head);
            total += kRecordLengthSize + head.Length() + files.At(i).contents.Length() + 4;
        }
        packer.ReportTo(settings, total);
    }
    for (int32_t i = 0; i < files.Count(); ++i)
        packer.AddRecord(RecordBytes(files.At(i)));
    packer.Flush();
    return area;
}

bool ArchiveWriter::Build(const String& stub, ArchiveOutput& out, String& error) const
{
    out = ArchiveOutput();
    PeSetupWriter pe;
    if (!pe.Parse(stub, error))
        return false;
    for (int32_t i = 0; i < files.Count(); ++i) {
        if (files.At(i).contents.Length() > kMaxStoredFileSize) {
            error = kErrorFileTooLarge;
            return false;
        }
    }

    uint32_t key = 0;
    String scriptBlock = ScriptBlock(key);
    String area = DataArea();
    const int32_t dataSize = area.Length();
    const int32_t headerLength = kHeaderSizeTable + 4 * files.Count();
    const int32_t dataStart = headerLength + scriptBlock.Length();

    int32_t inExecutable = settings.dataInExecutable;
    if (inExecutable < 0 || inExecutable > dataSize)
        inExecutable = dataSize;
    if (inExecutable < dataSize) {
        if (script.volumeBaseName.IsEmpty()) {
            error = kErrorEmptyVolumeBase;
            return false;
        }
        // Read from the file, the executable's part runs to the end of the
        // file: it fills the section up to its aligned end and nothing
        // follows it.
        if (script.dataInFile != 0) {
            if (!settings.tail.IsEmpty()) {
                error = kErrorTailWithVolumes;
                return false;
            }
            uint32_t align = pe.SectionAlignment();
            int64_t end = (static_cast<int64_t>(dataStart) + inExecutable + align - 1) / align * align;
            int64_t fitted = end - dataStart;
            inExecutable = fitted < dataSize ? static_cast<int32_t>(fitted) : dataSize;
        }
    }
    int64_t payloadLength = static_cast<int64_t>(dataStart) + inExecutable;
    if (payloadLength > 0x7FFF0000) {
        error = kErrorTooLarge;
        return false;
    }

    String payload;
    AppendU32(payload, kArchiveMagic);
    AppendU32(payload, static_cast<uint32_t>(settings.formatVersion));
    AppendU32(payload, static_cast<uint32_t>(scriptBlock.Length()));
    AppendU32(payload, key);
    AppendU32(payload, 0);  // head checksum, known once the head is laid out
    AppendU32(payload, static_cast<uint32_t>(payloadLength));
    AppendU32(payload, static_cast<uint32_t>(files.Count()));
    AppendU32(payload, static_cast<uint32_t>(dataSize));
    AppendU32(payload, BlockChecksum(area));
    for (int32_t i = 0; i < files.Count(); ++i)
        AppendU32(payload, static_cast<uint32_t>(files.At(i).contents.Length()));
    payload.Append(scriptBlock);
    payload.Append(area.Data(), inExecutable);

    pe.Layout(payload.Length());
    StoreU32(payload, kHeaderHeadChecksum,
             BlockChecksum(pe.Head(), pe.HeaderOffset() + kPeHeadChecksumStart, kToEnd));
    pe.Finish(payload, settings.tail, out.executable);

    int32_t position = inExecutable;
    for (int number = kFirstVolumeFileNumber; position < dataSize; ++number) {
        int32_t take = dataSize - position;
        if (settings.volumeDataSize > 0 && take > settings.volumeDataSize)
            take = settings.volumeDataSize;
        String* volume = out.volumes.AddDefault();
        AppendU32(*volume, script.firstVolumeNumber + static_cast<uint32_t>(number - kFirstVolumeFileNumber));
        volume->Append(area.Data() + position, take);
        *out.volumeNames.AddDefault() = VolumeFileName(script.volumeBaseName, number);
        position += take;
    }

    out.peHeaderOffset = pe.HeaderOffset();
    out.sectionOffset = pe.SectionRawOffset();
    out.sectionRawSize = pe.SectionRawSize();
    out.scriptOffset = headerLength;
    out.scriptSize = scriptBlock.Length();
    out.dataStart = dataStart;
    out.dataInExecutable = inExecutable;
    out.scriptKey = key;
    return true;
}
