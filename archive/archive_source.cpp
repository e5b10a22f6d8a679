// Byte sources of the archive reader: an open file.
#include "archive/archive_host.h"

#include "core/nr_file.h"

namespace {

const uint32_t kVolumeOpenMode = kOpenExisting | kOpenNoWrite | kOpenShareRead;

}  // namespace

DiskArchiveSource::~DiskArchiveSource()
{
    if (owned_)
        delete file_;
}

int64_t DiskArchiveSource::Size()
{
    return file_->Size();
}

bool DiskArchiveSource::ReadAt(int64_t offset, void* buffer, int32_t count)
{
    if (count < 0 || offset < 0)
        return false;
    if (count == 0)
        return true;
    return file_->Seek64(offset) && file_->Read(buffer, count);
}

DiskArchiveSource* DiskArchiveSource::Open(const String& path)
{
    DiskFile* file = new DiskFile();
    if (file->Open(path, kVolumeOpenMode) != kFileOk) {
        delete file;
        return nullptr;
    }
    return new DiskArchiveSource(file, true);
}
