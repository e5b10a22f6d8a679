// MemoryStream: reading and writing at a position over a String buffer.
#include <string.h>

#include "core/nr_stream.h"

namespace {

// Source of the zero bytes a reserved extension starts out with.
const int32_t kZeroPieceBytes = 4096;
const char kZeroPiece[kZeroPieceBytes] = {};

const int32_t kLargestOffset = 0x7FFFFFFF;

}  // namespace

int32_t MemoryStream::Current() const {
    // The owner may have shortened the buffer under the stream.
    return position_ < buffer_.Length() ? position_ : buffer_.Length();
}

int32_t MemoryStream::Position() const {
    return Current();
}

bool MemoryStream::Seek(int32_t offset) {
    if (offset < 0 || offset > buffer_.Length()) {
        return false;
    }
    position_ = offset;
    return true;
}

bool MemoryStream::HasMore() const {
    return position_ >= 0 && position_ < buffer_.Length();
}

bool MemoryStream::Read(void* buffer, int32_t n) {
    if (n == 0) {
        return true;
    }
    if (n < 0 || buffer == nullptr) {
        return false;
    }
    int32_t position = Current();
    int32_t remaining = buffer_.Length() - position;
    if (n <= remaining) {
        memcpy(buffer, buffer_.Data() + position, n);
        position_ = position + n;
        return true;
    }
    // Short read: what remains, then zeros, so no stale bytes are left.
    if (remaining > 0) {
        memcpy(buffer, buffer_.Data() + position, remaining);
    }
    memset(static_cast<char*>(buffer) + remaining, 0, n - remaining);
    position_ = buffer_.Length();
    return false;
}

int32_t MemoryStream::ReadSome(void* buffer, int32_t n) {
    if (buffer == nullptr || n <= 0) {
        return 0;
    }
    int32_t position = Current();
    int32_t count = buffer_.Length() - position;
    if (count > n) {
        count = n;
    }
    if (count > 0) {
        memcpy(buffer, buffer_.Data() + position, count);
        position_ = position + count;
    }
    return count;
}

bool MemoryStream::PeekByte(uint8_t& out) {
    int32_t position = Current();
    if (position >= buffer_.Length()) {
        return false;
    }
    out = static_cast<uint8_t>(buffer_.Data()[position]);
    return true;
}

bool MemoryStream::Peek16(uint16_t& out) {
    int32_t position = Current();
    if (buffer_.Length() - position < 2) {
        return false;
    }
    const uint8_t* p = reinterpret_cast<const uint8_t*>(buffer_.Data()) + position;
    out = static_cast<uint16_t>(p[0] | (p[1] << 8));
    return true;
}

uint8_t MemoryStream::PeekByteValue() {
    uint8_t value = 0;
    return PeekByte(value) ? value : 0;
}

bool MemoryStream::Extend(int32_t end) {
    // Appending lets the String grow its buffer geometrically.
    while (buffer_.Length() < end) {
        int32_t piece = end - buffer_.Length();
        if (piece > kZeroPieceBytes) {
            piece = kZeroPieceBytes;
        }
        if (!buffer_.Append(kZeroPiece, piece)) {
            return false;
        }
    }
    return true;
}

bool MemoryStream::Write(const void* bytes, int32_t n) {
    if (n == 0) {
        return true;
    }
    if (n < 0 || bytes == nullptr) {
        return false;
    }
    int32_t position = Current();
    if (static_cast<int64_t>(position) + n > kLargestOffset) {
        return false;
    }
    const char* source = static_cast<const char*>(bytes);
    // A source inside the own buffer (copy back) is addressed by offset, as
    // the buffer may move while it grows.
    const char* data = buffer_.Data();
    bool own = data != nullptr && source >= data && source < data + buffer_.Length();
    int64_t sourceOffset = own ? source - data : 0;
    int32_t inside = buffer_.Length() - position;
    if (inside > n) {
        inside = n;
    }
    // The part beyond the end first: it is read before the overwrite below
    // can change any source bytes.
    if (n > inside && !buffer_.Append(source + inside, n - inside)) {
        return false;
    }
    if (own) {
        source = buffer_.Data() + sourceOffset;
    }
    if (inside > 0) {
        memmove(buffer_.Data() + position, source, inside);
    }
    position_ = position + n;
    return true;
}

char* MemoryStream::Reserve(int32_t n) {
    if (n < 1) {
        return nullptr;
    }
    int32_t position = Current();
    if (static_cast<int64_t>(position) + n > kLargestOffset || !Extend(position + n)) {
        return nullptr;
    }
    position_ = position + n;
    return buffer_.Data() + position;
}

bool MemoryStream::CopyBack(int32_t offset, int32_t n) {
    if (offset < 0 || n <= 0 || position_ > buffer_.Length() ||
        static_cast<int64_t>(offset) + n > position_) {
        return false;
    }
    return Write(buffer_.Data() + offset, n);
}
