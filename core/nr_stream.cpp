// The operations shared by every stream: stepping back to peek, and the
// typed readers and writers with their byte layouts.
#include <string.h>

#include "core/nr_stream.h"

namespace {

// Written with an explicit length of 2, which leaves out the array's own terminating zero.
const char kLineBreak[] = "\r\n";

// Counted texts and appended byte runs are read in growing pieces, so that
// a damaged length field costs no more memory than the stream really holds.
const int32_t kReadPieceBytes = 1 << 20;

// Starts at the highest byte and shifts it up, so the result does not depend on the machine's byte
// order. The bytes 34 12 give 0x12 first and then 0x1234. count may be at most 8.
uint64_t LittleEndian(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; i--) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The inverse of LittleEndian: 0x1234 with count 2 is stored as 34 12. Bits above count bytes are
// dropped.
void StoreLittleEndian(uint8_t* bytes, uint64_t value, int count) {
    for (int i = 0; i < count; i++) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Reads n bytes into text from byte `base` on, growing the String piece by
// piece. On failure the String holds an undefined tail beyond base.
bool ReadIntoString(InputStream& in, String& text, int32_t base, int32_t n) {
    int32_t done = 0;
    while (done < n) {
        int32_t piece = n - done;
        // A piece is at most 1 MiB or as much as was already read, whichever is larger. Five MiB
        // are read as 1, 1, 2 and 1 MiB.
        int32_t limit = done > kReadPieceBytes ? done : kReadPieceBytes;
        if (piece > limit) {
            piece = limit;
        }
        // Added up in 64 bits, because base, done and piece together can exceed the int32_t range.
        if (static_cast<int64_t>(base) + done + piece > 0x7FFFFFF0) {
            return false;
        }
        // Fetched again for each piece, since growing the String can move its buffer.
        char* data = text.SetLength(base + done + piece);
        if (!in.Read(data + base + done, piece)) {
            return false;
        }
        done += piece;
    }
    return true;
}

}  // namespace

// --- InputStream ---

uint8_t InputStream::PeekPreviousByte() {
    // Stepping back one byte and reading it leaves the position where it was. At the start of the
    // stream the result is 0, which looks the same as a real zero byte.
    if (Position() <= 0 || !SeekRelative(-1)) {
        return 0;
    }
    uint8_t value = 0;
    Read(&value, 1);
    return value;
}

uint16_t InputStream::PeekPrevious16() {
    // At position 1 the step back would land at -1; SeekRelative refuses it and the result is 0.
    if (Position() <= 0 || !SeekRelative(-2)) {
        return 0;
    }
    uint8_t bytes[2] = {0, 0};
    Read(bytes, 2);
    return static_cast<uint16_t>(LittleEndian(bytes, 2));
}

bool InputStream::SeekRelative(int32_t delta) {
    // Computed in 64 bits so that a large delta can't wrap round into a valid-looking position.
    int64_t target = static_cast<int64_t>(Position()) + delta;
    if (target < 0 || target > 0x7FFFFFFF) {
        return false;
    }
    return Seek(static_cast<int32_t>(target));
}

bool InputStream::ReadUInt8(uint8_t& value) {
    return Read(&value, 1);
}

bool InputStream::ReadBool(bool& value) {
    uint8_t byte = 0;
    bool ok = Read(&byte, 1);
    value = byte != 0;
    return ok;
}

bool InputStream::ReadUInt16(uint16_t& value) {
    uint8_t bytes[2] = {0, 0};
    bool ok = Read(bytes, 2);
    value = static_cast<uint16_t>(LittleEndian(bytes, 2));
    return ok;
}

bool InputStream::ReadInt16(int16_t& value) {
    uint16_t raw = 0;
    bool ok = ReadUInt16(raw);
    value = static_cast<int16_t>(raw);
    return ok;
}

bool InputStream::ReadUInt32(uint32_t& value) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    bool ok = Read(bytes, 4);
    value = static_cast<uint32_t>(LittleEndian(bytes, 4));
    return ok;
}

bool InputStream::ReadInt32(int32_t& value) {
    uint32_t raw = 0;
    bool ok = ReadUInt32(raw);
    value = static_cast<int32_t>(raw);
    return ok;
}

bool InputStream::ReadUInt64(uint64_t& value) {
    uint8_t bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool ok = Read(bytes, 8);
    value = LittleEndian(bytes, 8);
    return ok;
}

bool InputStream::ReadInt64(int64_t& value) {
    uint64_t raw = 0;
    bool ok = ReadUInt64(raw);
    value = static_cast<int64_t>(raw);
    return ok;
}

bool InputStream::ReadDouble(double& value) {
    uint64_t raw = 0;
    bool ok = ReadUInt64(raw);
    // Copies the bit pattern; a cast would convert the integer's value instead.
    memcpy(&value, &raw, sizeof(value));
    return ok;
}

// Fails only when not a single byte can be read. If the stream ends before the zero, the text so
// far counts as complete: "ab" at the end gives "ab" and true.
bool InputStream::ReadZeroTerminatedText(String& text) {
    text.Clear();
    char c = 0;
    if (!Read(&c, 1)) {
        return false;
    }
    while (c != 0) {
        text.AppendChar(c);
        if (!Read(&c, 1)) {
            break;
        }
    }
    return true;
}

// Reads the layout of WriteCountedText. A missing or negative length leaves text as it was, while
// a failure in the content clears it.
bool InputStream::ReadCountedText(String& text) {
    int32_t n = 0;
    if (!ReadInt32(n) || n < 0) {
        return false;
    }
    if (n == 0) {
        text.Clear();
        return true;
    }
    if (!ReadIntoString(*this, text, 0, n)) {
        text.Clear();
        return false;
    }
    return true;
}

// The delimiter is consumed but not stored. With ';' the stream "ab;cd" gives "ab" and true, then
// "cd" and false, so a caller must look at the text even when the result is false.
bool InputStream::ReadDelimitedText(String& text, char delimiter) {
    String scratch;
    bool found = false;
    char c = 0;
    while (Read(&c, 1)) {
        if (c == delimiter) {
            found = true;
            break;
        }
        scratch.AppendChar(c);
    }
    scratch.ShrinkToFit();
    text.TakeOver(scratch);
    return found;
}

bool InputStream::ReadAt(void* buffer, int32_t n, int32_t offset) {
    if (n == 0) {
        return true;
    }
    if (n < 0) {
        return false;
    }
    // Remembered so that a read elsewhere does not disturb sequential reading.
    int32_t saved = Position();
    if (!Seek(offset)) {
        return false;
    }
    bool ok = Read(buffer, n);
    Seek(saved);
    return ok;
}

bool InputStream::AppendTo(String& text, int32_t n) {
    if (n < 1) {
        return true;
    }
    int32_t former = text.Length();
    if (!ReadIntoString(*this, text, former, n)) {
        // Cuts off the partly filled tail, so the text is back to what it held before the call.
        text.SetLength(former);
        return false;
    }
    return true;
}

// --- OutputStream ---

bool OutputStream::WriteUInt8(uint8_t value) {
    return Write(&value, 1);
}

bool OutputStream::WriteBool(bool value) {
    uint8_t byte = value ? 1 : 0;
    return Write(&byte, 1);
}

bool OutputStream::WriteUInt16(uint16_t value) {
    uint8_t bytes[2];
    StoreLittleEndian(bytes, value, 2);
    return Write(bytes, 2);
}

bool OutputStream::WriteUInt32(uint32_t value) {
    uint8_t bytes[4];
    StoreLittleEndian(bytes, value, 4);
    return Write(bytes, 4);
}

bool OutputStream::WriteInt32(int32_t value) {
    return WriteUInt32(static_cast<uint32_t>(value));
}

bool OutputStream::WriteUInt64(uint64_t value) {
    uint8_t bytes[8];
    StoreLittleEndian(bytes, value, 8);
    return Write(bytes, 8);
}

bool OutputStream::WriteInt64(int64_t value) {
    return WriteUInt64(static_cast<uint64_t>(value));
}

bool OutputStream::WriteDouble(double value) {
    uint64_t raw = 0;
    memcpy(&raw, &value, sizeof(raw));
    return WriteUInt64(raw);
}

// Writes the bare bytes with no length or terminator, so a reader needs another way to find the
// end.
bool OutputStream::WriteString(const String& text) {
    return Write(text.Data(), text.Length());
}

bool OutputStream::WriteLine(const String& text) {
    return WriteString(text) && Write(kLineBreak, 2);
}

bool OutputStream::WriteText(const char* text) {
    // A null text counts as empty and succeeds.
    if (text == nullptr) {
        return true;
    }
    size_t length = strlen(text);
    return length > 0x7FFFFFFF ? false : Write(text, static_cast<int32_t>(length));
}

bool OutputStream::WriteTextLine(const char* text) {
    return WriteText(text) && Write(kLineBreak, 2);
}

// A zero byte inside the text would end it early in ReadZeroTerminatedText; use WriteCountedText
// for such content.
bool OutputStream::WriteZeroTerminatedText(const String& text) {
    char zero = 0;
    return WriteString(text) && Write(&zero, 1);
}

// "abc" becomes 03 00 00 00 61 62 63.
bool OutputStream::WriteCountedText(const String& text) {
    return WriteInt32(text.Length()) && WriteString(text);
}

bool OutputStream::WriteDelimitedText(const String& text, char delimiter) {
    return WriteString(text) && Write(&delimiter, 1);
}

bool OutputStream::WriteFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    bool ok = WriteFormatV(fmt, args);
    va_end(args);
    return ok;
}

bool OutputStream::WriteFormatV(const char* fmt, va_list args) {
    // String's formatting owns the 65,536-byte piece buffer and its limits.
    String text;
    // The text is formatted completely first, so a formatting error writes nothing.
    if (text.FormatV(fmt, args) < 0) {
        return false;
    }
    return WriteString(text);
}

// The arguments must end with a null pointer of pointer type. A plain 0 is passed as an int, which
// can be narrower than the pointer va_arg reads.
bool OutputStream::WriteTexts(const char* first, ...) {
    String joined;
    va_list args;
    va_start(args, first);
    for (const char* text = first; text != nullptr; text = va_arg(args, const char*)) {
        joined.Append(text);
    }
    va_end(args);
    // The pieces go out in a single write.
    return WriteString(joined);
}
