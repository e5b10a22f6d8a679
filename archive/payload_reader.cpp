// Payload extraction: the file-data area (in the executable and in volume
// files), its data blocks, the record queue and the file records.
#include <string.h>

#include "archive/archive_report.h"
#include "archive/block_codec.h"
#include "archive/setup_archive.h"
#include "core/nr_path.h"

namespace {

// Numbers of the script texts used here.
const int kTextCancelCaption = 20;
const int kTextInsertVolume = 26;
const int kTextInsertVolumeCaption = 27;
const int kTextCancelQuestion = 28;
const int kTextReadingData = 29;
const int kTextWrongVolume = 30;
const int kTextExtracting = 54;
const int kTextCheckingData = 62;

const char kParagraphBreak[] = "\r\n\r\n";

// Progress positions of the extraction.
const int kProgressVolumesFirst = 3;
const int kProgressVolumesSpan = 17;
const int kProgressChecking = 21;
const int kProgressExtracting = 26;
const int kProgressFilesFirst = 28;
const int kProgressFilesSpan = 62;

uint32_t LoadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Reads the fields of one file record, never beyond its end; a record too
// short for its fields counts as a damaged record.
class RecordReader {
public:
    RecordReader(const uint8_t* data, int32_t length) : data_(data), length_(length) {}

    bool Failed() const { return code_ != 0; }
    int Code() const { return code_; }
    int32_t Position() const { return pos_; }
    void Skip(int32_t n)
    {
        if (n < 0 || n > length_ - pos_)
            Fail(kCorruptEmptyFileName);
        else
            pos_ += n;
    }

    void U32(uint32_t& v)
    {
        if (length_ - pos_ < 4) {
            Fail(kCorruptEmptyFileName);
            v = 0;
            return;
        }
        v = LoadU32(data_ + pos_);
        pos_ += 4;
    }
    void I32(int32_t& v)
    {
        uint32_t u = 0;
        U32(u);
        v = static_cast<int32_t>(u);
    }
    void Text(String& s)
    {
        s.Clear();
        if (Failed())
            return;
        const void* zero = memchr(data_ + pos_, 0, static_cast<size_t>(length_ - pos_));
        if (zero == nullptr) {
            Fail(kCorruptEmptyFileName);
            return;
        }
        int32_t n = static_cast<int32_t>(static_cast<const uint8_t*>(zero) - (data_ + pos_));
        s.Assign(data_ + pos_, n);
        pos_ += n + 1;
    }
    void Require(bool ok, int code)
    {
        if (!ok)
            Fail(code);
    }

private:
    void Fail(int code)
    {
        if (code_ == 0)
            code_ = code;
    }

    const uint8_t* data_;
    int32_t length_;
    int32_t pos_ = 0;
    int code_ = 0;
};

String VolumePrompt(const InstallScript& script, int attempt, int volume, const String& path)
{
    String prompt;
    if (attempt >= 2) {
        prompt = LanguageText(script, kTextWrongVolume);
        prompt += kParagraphBreak;
    }
    int32_t args[2] = {volume, static_cast<uint8_t>(PathDriveLetter(path, 0))};
    prompt += FormatScriptText(LanguageText(script, kTextInsertVolume), args, 2);
    return prompt;
}

// A status line from a language text; like every such line it records the
// time the minimum step time is measured from.
void ShowStatus(ArchiveHost& host, const InstallScript& script, int textId)
{
    host.SetStatusText(LanguageText(script, textId));
    host.MarkStepTime();
}

}  // namespace

int SetupArchive::AssembleFileData(ArchiveSource& file, InstallScript& script, ArchiveHost& host)
{
    script_ = &script;
    host_ = &host;
    pending_.Clear();
    pendingOffset_ = 0;
    areaBuffer_.Clear();
    const int32_t dataSize = header_.dataSize;
    int32_t present = 0;
    if (script.dataInFile == 0) {
        if (header_.payloadEnd < dataStart_)
            return kCorruptPayloadEnd;
        present = header_.payloadEnd - dataStart_;
        if (present > dataSize)
            present = dataSize;
        area_ = section_ + dataStart_;
        if (present < dataSize) {
            areaBuffer_.SetExactLength(dataSize);
            if (present > 0)
                memcpy(areaBuffer_.Data(), area_, static_cast<size_t>(present));
            area_ = reinterpret_cast<const uint8_t*>(areaBuffer_.Data());
        }
    } else {
        int64_t start = static_cast<int64_t>(pointerToRawData_) + dataStart_;
        int64_t inFile = fileSize_ - start;
        present = inFile <= 0 ? 0 : (inFile < dataSize ? static_cast<int32_t>(inFile) : dataSize);
        if (dataSize > 0)
            areaBuffer_.SetExactLength(dataSize);
        if (present > 0 && !file.ReadAt(start, areaBuffer_.Data(), present)) {
            failedReadSize_ = present;
            failedReadPosition_ = start;
            return kArchiveDataReadFailed;
        }
        area_ = reinterpret_cast<const uint8_t*>(areaBuffer_.Data());
    }
    if (present < dataSize) {
        int code = ReadVolumes(present);
        if (code != 0)
            return code;
    }
    host.WaitMinimumStepTime();
    ShowStatus(host, script, kTextCheckingData);
    host.SetProgress(kProgressChecking);
    if (BlockChecksum(area_, dataSize) != header_.dataChecksum)
        return kCorruptDataChecksum;
    host.WaitMinimumStepTime();
    ShowStatus(host, script, kTextExtracting);
    host.SetProgress(kProgressExtracting);
    readPosition_ = 0;
    bytesLeft_ = dataSize;
    return 0;
}

int SetupArchive::ReadVolumes(int32_t present)
{
    ArchiveHost& host = *host_;
    const int32_t dataSize = header_.dataSize;
    uint8_t* out = reinterpret_cast<uint8_t*>(areaBuffer_.Data());
    int32_t written = present;
    int32_t missing = dataSize - present;
    int volume = kFirstVolumeFileNumber - 1;
    uint32_t expectedId = script_->firstVolumeNumber;
    String folder = host.InstallerFolder();
    while (missing > 0) {
        host.SetProgress(kProgressVolumesFirst +
                         static_cast<int>(static_cast<int64_t>(dataSize - missing) *
                                          kProgressVolumesSpan / dataSize));
        ++volume;
        String name;
        name.Format(kVolumeNameFormat, script_->volumeBaseName.Text(), volume);
        String path = JoinPath(folder, name);
        ArchiveSource* source = nullptr;
        int64_t size = 0;
        for (int attempt = 0;;) {
            if (attempt > 0 &&
                !host.AskOkCancel(VolumePrompt(*script_, attempt, volume, path),
                                  LanguageText(*script_, kTextInsertVolumeCaption)) &&
                host.AskYesNo(LanguageText(*script_, kTextCancelQuestion), LanguageText(*script_, kTextCancelCaption))) {
                host.CancelRun();
                return kArchiveCancelled;
            }
            source = host.OpenVolume(path);
            if (source == nullptr) {
                ++attempt;
                continue;
            }
            uint8_t id[kVolumeIdentifierSize];
            size = source->Size();
            if (size <= kVolumeIdentifierSize || !source->ReadAt(0, id, kVolumeIdentifierSize) ||
                LoadU32(id) != expectedId) {
                delete source;
                source = nullptr;
                attempt = 2;
                continue;
            }
            break;
        }
        ++expectedId;
        // A volume holding more than is missing gives only what is missing.
        int64_t rest = size - kVolumeIdentifierSize;
        int32_t take = rest < missing ? static_cast<int32_t>(rest) : missing;
        bool ok = source->ReadAt(kVolumeIdentifierSize, out + written, take);
        delete source;
        if (!ok)
            return kCorruptVolumeRead;
        written += take;
        missing -= take;
    }
    return 0;
}

int SetupArchive::ReadDataBlock()
{
    if (bytesLeft_ < kDataBlockHeaderSize)
        return kCorruptBlockOverrun;
    const uint8_t* p = area_ + readPosition_;
    int32_t stored = static_cast<int32_t>(LoadU32(p));
    uint32_t checksum = LoadU32(p + 4);
    if (stored <= 0)
        return kCorruptBlockSize;
    if (stored > bytesLeft_ - kDataBlockHeaderSize)
        return kCorruptBlockOverrun;
    p += kDataBlockHeaderSize;
    if (script_->ProductFlag(kFlagChecksums) && BlockChecksum(p, stored) != checksum)
        return kCorruptBlockChecksum;
    String block(p, stored);
    if (script_->ProductFlag(kFlagCompressedBlocks) && !DecompressBlock(block))
        return kCorruptBlockDecode;
    readPosition_ += kDataBlockHeaderSize + stored;
    bytesLeft_ -= kDataBlockHeaderSize + stored;
    // Consumed bytes are dropped; a block that starts a fresh queue is taken
    // over without a copy.
    if (pendingOffset_ >= pending_.Length()) {
        pending_.TakeOver(block);
    } else {
        pending_.Erase(0, pendingOffset_);
        pending_.Append(block);
    }
    pendingOffset_ = 0;
    return 0;
}

int SetupArchive::TakeRecord(const uint8_t*& record, int32_t& length, bool& taken)
{
    taken = false;
    int32_t available = pending_.Length() - pendingOffset_;
    if (available < kRecordLengthSize)
        return 0;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(pending_.Data()) + pendingOffset_;
    int32_t r = static_cast<int32_t>(LoadU32(p));
    if (r < 0)
        return kCorruptEmptyFileName;
    if (r > available - kRecordLengthSize)
        return 0;
    record = p + kRecordLengthSize;
    length = r;
    pendingOffset_ += kRecordLengthSize + r;
    taken = true;
    return 0;
}

int SetupArchive::NextFile(int32_t index, ArchiveFileEntry& entry)
{
    ArchiveHost& host = *host_;
    entry = ArchiveFileEntry();
    if (index < 0 || index >= fileSizes_.Count())
        return kCorruptRecordsLeft;
    const uint8_t* record = nullptr;
    int32_t length = 0;
    for (;;) {
        bool taken = false;
        int code = TakeRecord(record, length, taken);
        if (code != 0)
            return code;
        if (taken)
            break;
        ShowStatus(host, *script_, kTextReadingData);
        code = ReadDataBlock();
        if (code != 0)
            return code;
    }
    host.MarkStepTime();
    host.SetProgress(kProgressFilesFirst + index * kProgressFilesSpan / header_.fileCount);

    RecordReader reader(record, length);
    VisitFileRecordHead(reader, entry.record);
    if (reader.Failed())
        return reader.Code();
    int32_t size = fileSizes_.At(index);
    if (size < 0)
        return kCorruptNegativeFileSize;
    if (size > kMaxStoredFileSize)
        return kCorruptFileSizeLimit;
    entry.contents = record + reader.Position();
    entry.size = size;
    reader.Skip(size);
    reader.U32(entry.checksum);
    if (reader.Failed())
        return reader.Code();
    if (BlockChecksum(entry.contents, size) != entry.checksum)
        return kCorruptFileChecksum;
    host.PumpMessages();
    return 0;
}

int SetupArchive::FinishFileData()
{
    if (bytesLeft_ > 0)
        return kCorruptDataLeft;
    if (pending_.Length() - pendingOffset_ > 0)
        return kCorruptRecordsLeft;
    pending_.Clear();
    pendingOffset_ = 0;
    areaBuffer_.Clear();
    return 0;
}
