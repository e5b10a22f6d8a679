// Byte streams: the InputStream (reading, with a position) and OutputStream
// (writing) interfaces, the typed readers and writers that fix the byte
// layout of values (integers little-endian; zero-terminated, counted and
// delimited texts; text lines), and MemoryStream, a positioned view over a
// String buffer that implements both. DiskFile is the other implementation.
// Failures are reported only through the boolean results.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#include "core/nr_fatal.h"
#include "core/nr_string.h"

class InputStream {
public:
    virtual ~InputStream() {}

    // Reads exactly n bytes and advances; true only when all n were read.
    // n = 0 gives true, n < 0 false.
    virtual bool Read(void* buffer, int32_t n) = 0;
    // Reads up to n bytes and returns the count (0 at the end or for a null
    // buffer).
    virtual int32_t ReadSome(void* buffer, int32_t n) = 0;
    // The byte at the position, not advancing; false at the end.
    virtual bool PeekByte(uint8_t& out) = 0;
    // The little-endian 16-bit value at the position, not advancing; false
    // when fewer than two bytes remain.
    virtual bool Peek16(uint16_t& out) = 0;
    // The byte at the position, 0 at the end; not advancing.
    virtual uint8_t PeekByteValue() = 0;
    // The byte / 16-bit value just before the position, without moving; 0
    // at position 0 or when the step back fails.
    virtual uint8_t PeekPreviousByte();
    virtual uint16_t PeekPrevious16();
    virtual bool SeekRelative(int32_t delta);
    // Offset from the start; -1 when there is none (a closed file).
    virtual int32_t Position() const = 0;
    // Moves to an absolute offset; false (position unchanged) outside 0 to
    // size.
    virtual bool Seek(int32_t offset) = 0;
    // True when 0 <= position < size.
    virtual bool HasMore() const = 0;

    // --- Typed readers (little-endian; a flag is true when non-zero) ---
    bool ReadUInt8(uint8_t& value);
    bool ReadBool(bool& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadInt16(int16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadUInt64(uint64_t& value);
    bool ReadInt64(int64_t& value);
    bool ReadDouble(double& value);

    // Bytes up to a 0 byte (consumed, not stored). False only when not even
    // the first byte can be read; a stream that ends first leaves the bytes
    // read so far and gives true.
    bool ReadZeroTerminatedText(String& text);
    // A signed 32-bit length n, then n bytes. n < 0 gives false and leaves
    // the String alone; a failed read empties it and gives false.
    bool ReadCountedText(String& text);
    // Bytes up to the delimiter (consumed, not stored): true at the
    // delimiter, false when the stream ends first; the String receives the
    // bytes before it either way.
    bool ReadDelimitedText(String& text, char delimiter);
    // Reads n bytes at an absolute offset; the position is the same
    // afterwards in every case.
    bool ReadAt(void* buffer, int32_t n, int32_t offset);
    // Appends n bytes from the stream to the String; on failure the String
    // is cut back to its former length. n < 1 gives true.
    bool AppendTo(String& text, int32_t n);
};

class OutputStream {
public:
    virtual ~OutputStream() {}

    // n = 0 gives true; n < 0, or a null pointer with n > 0, gives false.
    virtual bool Write(const void* bytes, int32_t n) = 0;

    // --- Typed writers (little-endian) ---
    bool WriteUInt8(uint8_t value);
    bool WriteBool(bool value);
    bool WriteUInt16(uint16_t value);
    bool WriteUInt32(uint32_t value);
    bool WriteInt32(int32_t value);
    bool WriteUInt64(uint64_t value);
    bool WriteInt64(int64_t value);
    bool WriteDouble(double value);

    // The String's used length in bytes.
    bool WriteString(const String& text);
    // The String, then CR LF.
    bool WriteLine(const String& text);
    // A text's bytes without its terminator; a null text writes nothing.
    bool WriteText(const char* text);
    // A text's bytes, then CR LF.
    bool WriteTextLine(const char* text);
    // The bytes, then one 0 byte / a 32-bit length and the bytes / the
    // bytes and the delimiter (the layouts the readers above take back).
    bool WriteZeroTerminatedText(const String& text);
    bool WriteCountedText(const String& text);
    bool WriteDelimitedText(const String& text, char delimiter);
    // printf-style output (C runtime conversions, at most 65,535 bytes a
    // piece), written without a terminator.
    bool WriteFormat(const char* fmt, ...) NR_PRINTF_FORMAT(2, 3);
    bool WriteFormatV(const char* fmt, va_list args);
    // The texts of a null-terminated list, joined, written at once.
    bool WriteTexts(const char* first, ...) __attribute__((sentinel));
};

// A positioned view over a String buffer. The owner may fill, read, take
// over or release the buffer directly; the stream's size is the buffer's
// used length and a position beyond it counts as the end.
class MemoryStream : public InputStream, public OutputStream {
public:
    MemoryStream() : position_(0) {}

    String& Buffer() { return buffer_; }
    const String& Buffer() const { return buffer_; }
    int32_t Size() const { return buffer_.Length(); }

    // A short read copies what remains, zero-fills the rest of the caller's
    // bytes, moves to the end and gives false.
    bool Read(void* buffer, int32_t n) override;
    int32_t ReadSome(void* buffer, int32_t n) override;
    bool PeekByte(uint8_t& out) override;
    bool Peek16(uint16_t& out) override;
    uint8_t PeekByteValue() override;
    int32_t Position() const override;
    // 0 <= offset <= size; at the end reads fail and writes append.
    bool Seek(int32_t offset) override;
    bool HasMore() const override;

    // Writes at the position, overwriting and extending the buffer.
    bool Write(const void* bytes, int32_t n) override;

    // Room for n bytes at the position (growing the buffer as Write does);
    // advances by n and returns the bytes for the caller to fill. Null for
    // n < 1.
    char* Reserve(int32_t n);
    // Copies the n bytes at offset, which lie entirely before the position
    // (offset >= 0, n > 0, offset + n <= position), to the position as
    // Write does.
    bool CopyBack(int32_t offset, int32_t n);

private:
    // Makes the buffer at least `end` bytes long (new bytes undefined).
    bool Extend(int32_t end);
    int32_t Current() const;

    int32_t position_;
    String buffer_;
};
