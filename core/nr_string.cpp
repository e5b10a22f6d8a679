// String: storage, sizing, the editing primitive and what is built on it,
// access, comparison, the integrity check and the 32-bit sum.
#include "core/nr_string.h"

#include <stdarg.h>
#include <string.h>

#include "core/nr_memory.h"

// Fixed texts of this module.
static const char kDamagedStringFormat[] =
    "Damaged String (%d):\r\nused length=%d\r\nallocated length=%d";
static const char kCoreModule[] = "nr_core";
static const int kStrictAccessLine = 17303;
static const char kCrLf[] = "\r\n";

namespace {

// The shared empty text, readable as 8-bit and as UTF-16.
const uint16_t kEmptyText[2] = {0, 0};

const uint32_t kSumSeed = 2044902557u;
// Room AppendTexts adds to the joined length. The two terminator bytes come out of it, so 3000
// bytes of text get a block of 4024.
const int32_t kAppendTextsSlack = 1024;
// Unused bytes SetLength and SetExactLength put up with before they shrink a block. With 5000
// allocated, length 3976 keeps the block and 3975 gives it up.
const int32_t kWasteLimit = 1024;

// Only A to Z change; bytes above 127 pass through, so the result does not depend on the locale.
inline unsigned char FoldAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// A null text counts as empty, which is how the const char* overloads below accept null. Anything
// longer than kToEnd is cut to kToEnd.
int32_t TextLength(const char* text) {
    if (text == nullptr) return 0;
    size_t n = strlen(text);
    return n > static_cast<size_t>(kToEnd) ? kToEnd : static_cast<int32_t>(n);
}

// A buffer size that cannot be represented goes the out-of-memory road:
// there is no memory to be had for it.
[[noreturn]] void SizeOverflow(int64_t wanted) {
    // The loop keeps the noreturn promise even if the handler comes back.
    for (;;) HandleOutOfMemory(static_cast<size_t>(wanted));
}

// Takes 64 bits so that callers can add or double lengths without wrapping before the test. Only
// the upper bound is checked.
int32_t CheckedSize(int64_t size) {
    if (size > static_cast<int64_t>(kToEnd)) SizeOverflow(size);
    return static_cast<int32_t>(size);
}

// Compares addresses as integers, since ordering pointers into unrelated blocks is not defined by
// the language. Callers pass allocated_ as the size, so the terminators and the slack count as
// inside too.
bool PointsInto(const void* p, const char* block, int32_t size) {
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    uintptr_t b = reinterpret_cast<uintptr_t>(block);
    return block != nullptr && a >= b && a < b + static_cast<uintptr_t>(size);
}

// Compares exactly n bytes and does not stop at a zero byte, so the caller must know that n bytes
// are readable on both sides.
int CompareBytesNoCase(const char* a, const char* b, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        int d = FoldAscii(static_cast<unsigned char>(a[i])) -
                FoldAscii(static_cast<unsigned char>(b[i]));
        if (d != 0) return d;
    }
    return 0;
}

}  // namespace

// Block size for SetLength and for Assign from the own buffer: 10 gives 12, 100 gives 140, 20000
// gives 21024. Each step leaves at least the two bytes Terminate writes.
int32_t StringResizeAllocation(int32_t n) {
    int64_t m = n;
    if (m < 64) return CheckedSize(m + 2);
    if (m < 16384) return CheckedSize(m + 40);
    return CheckedSize(m + 1024);
}

// Extra bytes on top of the doubled length in GrowForEdit. It must stay at 2 or more, or a very
// short text would have no room for its terminators.
int32_t StringEditSlack(int32_t n) {
    if (n < 128) return 14;
    if (n < 4096) return 48;
    if (n < 16384) return 96;
    return 2048;
}

// Adds the bytes as 32-bit words, then the 0 to 3 left over, then the length, all modulo 2^32. The
// words are put together byte by byte, so host byte order and alignment do not matter.
uint32_t StringSum(const void* p, int32_t n) {
    uint32_t sum = kSumSeed;
    if (p == nullptr || n <= 0) return sum;
    const unsigned char* b = static_cast<const unsigned char*>(p);
    int32_t words = n / 4;
    for (int32_t i = 0; i < words; ++i, b += 4) {
        sum += static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    for (int32_t i = 0; i < n % 4; ++i) {
        // Leftover bytes are sign-extended: 0xFF takes 1 away. The bytes 01 00 00 00 FF give seed
        // + 1 - 1 + 5. The explicit signed char keeps this the same where plain char is unsigned.
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(b[i])));
    }
    return sum + static_cast<uint32_t>(n);
}

// --- Construction and sizing ---

String::String(const char* text) : String() { Assign(text); }
String::String(const void* bytes, int32_t count) : String() { Assign(bytes, count); }
String::String(const String& other) : String() { Assign(other); }

// The source must be emptied, or both destructors would free the same block.
String::String(String&& other) noexcept
    : data_(other.data_), used_(other.used_), allocated_(other.allocated_) {
    other.data_ = nullptr;
    other.used_ = other.allocated_ = 0;
}

String::String(const String& left, const char* right) : String() {
    Assign(left);
    Append(right);
}

String::String(const char* left, const String& right) : String() {
    Assign(left);
    Append(right);
}

String::~String() { MemFree(data_); }

// Assigning a String to itself ends in Assign's test for the same start and count, which changes
// nothing.
String& String::operator=(const String& other) {
    Assign(other);
    return *this;
}

String& String::operator=(String&& other) noexcept {
    TakeOver(other);
    return *this;
}

String& String::operator=(const char* text) {
    Assign(text);
    return *this;
}

// Does not return null: an empty String has no block, so the shared empty text stands in. That
// text is constant and must not be written through.
const char* String::Text() const {
    return data_ != nullptr ? data_ : reinterpret_cast<const char*>(kEmptyText);
}

const uint16_t* String::WideText() const {
    return data_ != nullptr ? reinterpret_cast<const uint16_t*>(data_) : kEmptyText;
}

// Two zero bytes end the content both as 8-bit text and, for an even length, as UTF-16. Needs a
// block with allocated_ >= used_ + 2.
void String::Terminate() {
    data_[used_] = 0;
    data_[used_ + 1] = 0;
}

// Sets the used length and returns the block, which may have moved, so pointers taken earlier must
// be fetched again. Zero or less frees the block and returns null.
char* String::SetLength(int32_t n) {
    if (n <= 0) {
        Clear();
        return nullptr;
    }
    if (n != used_ || data_ == nullptr) {
        // Reallocates when n and two terminator bytes do not fit, or when more than kWasteLimit
        // would lie idle. Otherwise the block stays and only the length and terminators change.
        if (data_ == nullptr || allocated_ - 2 < n || n < allocated_ - kWasteLimit) {
            int32_t size = StringResizeAllocation(n);
            data_ = static_cast<char*>(MemRealloc(data_, static_cast<size_t>(size)));
            allocated_ = size;
        }
        used_ = n;
        Terminate();
    }
    return data_;
}

// Exact only when it reallocates: a block that fits within the waste limit is kept. Going from 140
// allocated to length 50 leaves 140; ShrinkToFit is the call that trims regardless.
char* String::SetExactLength(int32_t n) {
    if (n <= 0) {
        Clear();
        return nullptr;
    }
    if (n != used_ || data_ == nullptr) {
        if (data_ == nullptr || allocated_ - 2 < n || n < allocated_ - kWasteLimit) {
            int32_t size = CheckedSize(static_cast<int64_t>(n) + 2);
            data_ = static_cast<char*>(MemRealloc(data_, static_cast<size_t>(size)));
            allocated_ = size;
        }
        used_ = n;
        Terminate();
    }
    return data_;
}

void String::ShrinkToFit() {
    if (data_ == nullptr || allocated_ == used_ + 2) return;
    data_ = static_cast<char*>(MemRealloc(data_, static_cast<size_t>(used_) + 2));
    allocated_ = used_ + 2;
}

// Frees the block rather than keeping it for reuse. The editing code relies on this rule: no bytes
// means no block, and a block means used_ >= 1.
void String::Clear() {
    MemFree(data_);
    data_ = nullptr;
    used_ = allocated_ = 0;
}

void String::TakeOver(String& other) {
    // Without this test the free below would destroy the very block being taken over.
    if (&other == this) return;
    MemFree(data_);
    data_ = other.data_;
    used_ = other.used_;
    allocated_ = other.allocated_;
    other.data_ = nullptr;
    other.used_ = other.allocated_ = 0;
}

// Ownership passes to the caller, and the length is forgotten, so it has to be read beforehand. An
// empty String gives null. AdoptBuffer is the way back.
char* String::ReleaseBuffer() {
    char* block = data_;
    data_ = nullptr;
    used_ = allocated_ = 0;
    return block;
}

// Takes ownership of the block in every case, even when n <= 0, where it is freed. The block must
// come from the MemAlloc family and hold n bytes; the caller's pointer is stale afterwards, as the
// block is resized for the terminators.
void String::AdoptBuffer(void* block, int32_t n) {
    // The own block may be handed back in with a new length; freeing it here would leave the
    // resize below working on freed memory.
    if (block != data_) MemFree(data_);
    data_ = nullptr;
    used_ = allocated_ = 0;
    if (block == nullptr) return;
    if (n <= 0) {
        MemFree(block);
        return;
    }
    int32_t size = CheckedSize(static_cast<int64_t>(n) + 2);
    data_ = static_cast<char*>(MemRealloc(block, static_cast<size_t>(size)));
    used_ = n;
    allocated_ = size;
    Terminate();
}

// --- Editing ---

// Grows (rule B: twice the new length plus slack) when n does not fit.
bool String::GrowForEdit(int32_t n) {
    if (data_ != nullptr && allocated_ - 2 >= n) return true;
    // For n = 100 this gives 200 + 14 = 214 bytes, so repeated appends reallocate rarely. The sum
    // is 64-bit because doubling a large n would overflow.
    int64_t size = static_cast<int64_t>(n) * 2 + StringEditSlack(n);
    // Near the limit the doubling is given up for the largest size there is; only when n + 2 does
    // not fit in that either is it an overflow.
    if (size > kToEnd) size = kToEnd;
    if (size < static_cast<int64_t>(n) + 2) SizeOverflow(static_cast<int64_t>(n) + 2);
    data_ = static_cast<char*>(MemRealloc(data_, static_cast<size_t>(size)));
    allocated_ = static_cast<int32_t>(size);
    return true;
}

// Makes room for sourceCount bytes in place of count bytes at position
// (arguments already validated and clipped) and returns where they go, or
// null when the result is empty.
char* String::OpenRange(int32_t position, int32_t count, int32_t sourceCount) {
    int32_t length = used_;
    // The range reaches the end, so there is no tail to move. With 6 bytes, position 4, count 2
    // and 3 new bytes, the length becomes 7. A block that fits is kept however much of it is then
    // unused.
    if (position + count >= length) {
        int32_t n = CheckedSize(static_cast<int64_t>(position) + sourceCount);
        if (n == 0) {
            Clear();
            return nullptr;
        }
        GrowForEdit(n);
        used_ = n;
        Terminate();
        return data_ + position;
    }
    // With 6 bytes, position 1 and count 2, the tail is bytes 3 to 5 and one zero: 4 bytes.
    int32_t tail = length - position - count + 1;  // through the first terminator byte
    if (sourceCount < count) {
        // Closing up comes before SetLength, which may move to a smaller block and would cut off a
        // tail not yet moved down.
        memmove(data_ + position + sourceCount, data_ + position + count, static_cast<size_t>(tail));
        SetLength(length + sourceCount - count);
        // SetLength may have moved the block, so the target is worked out from data_ afresh.
        return data_ != nullptr ? data_ + position : nullptr;
    }
    if (sourceCount > count) {
        int32_t n = CheckedSize(static_cast<int64_t>(length) + sourceCount - count);
        // Here the order is reversed: the block must grow before the tail can move up into the new
        // room.
        GrowForEdit(n);
        memmove(data_ + position + sourceCount, data_ + position + count, static_cast<size_t>(tail));
        used_ = n;
        Terminate();
    }
    return data_ + position;
}

// The primitive behind assigning, inserting, appending and erasing. With count > 0 it replaces the
// range, and a null or empty source erases it; with count <= 0 it only inserts. False means
// refused arguments, and the String is then unchanged.
bool String::ReplaceRange(int32_t position, int32_t count, const void* source, int32_t sourceCount) {
    if (source == nullptr) sourceCount = 0;
    int32_t length = used_;
    if (position < 0 || position > length) return false;
    if (count > 0) {
        if (sourceCount < 0) return false;
        // Lets callers pass kToEnd for "through the end" and keeps position + count in OpenRange
        // from overflowing: length 10, position 4 gives at most 6.
        if (count > length - position) count = length - position;
    } else {
        // Inserting nothing is refused, which is why Append and Insert answer a zero count
        // themselves before calling.
        if (sourceCount <= 0) return false;
        count = 0;
    }
    // A source inside the own buffer would be moved or reallocated under
    // our feet, so it is copied aside first unless nothing moves.
    void* aside = nullptr;
    // With equal counts OpenRange neither reallocates nor shifts the tail, so the source stays
    // where it is and the memmove below copes with an overlap.
    if (sourceCount > 0 && PointsInto(source, data_, allocated_) && sourceCount != count) {
        aside = MemAlloc(static_cast<size_t>(sourceCount));
        memcpy(aside, source, static_cast<size_t>(sourceCount));
        source = aside;
    }
    char* target = OpenRange(position, count, sourceCount);
    if (target != nullptr && sourceCount > 0) {
        memmove(target, source, static_cast<size_t>(sourceCount));
    }
    MemFree(aside);
    return true;
}

bool String::Assign(const void* bytes, int32_t count) {
    if (bytes == nullptr || count <= 0) {
        Clear();
        return true;
    }
    if (PointsInto(bytes, data_, allocated_)) {
        // The source is part of this String. It is cut at the used length, so bytes from the slack
        // are not taken in, and a source starting at the terminators clears the String.
        int32_t offset = static_cast<int32_t>(static_cast<const char*>(bytes) - data_);
        if (offset == 0 && count == used_) return true;
        if (count > used_ - offset) count = used_ - offset;
        if (count <= 0) {
            Clear();
            return true;
        }
        int32_t size = StringResizeAllocation(count);
        // The copy is finished before the old block is freed, since the source lies in that block.
        char* fresh = static_cast<char*>(MemAlloc(static_cast<size_t>(size)));
        memcpy(fresh, bytes, static_cast<size_t>(count));
        MemFree(data_);
        data_ = fresh;
        used_ = count;
        allocated_ = size;
        Terminate();
        return true;
    }
    // Replaces everything through OpenRange's end branch, so an existing block that is large
    // enough is reused.
    return ReplaceRange(0, kToEnd, bytes, count);
}

bool String::Assign(const char* text) { return Assign(text, TextLength(text)); }
bool String::Assign(const String& other) { return Assign(other.data_, other.used_); }

// The count is in 16-bit units; kToEnd means up to the first zero unit. The bytes are taken as
// they lie in memory.
bool String::AssignWide(const uint16_t* text, int32_t count) {
    if (text == nullptr || count <= 0) {
        Clear();
        return true;
    }
    if (count == kToEnd) {
        count = 0;
        while (text[count] != 0) ++count;
    }
    return Assign(text, CheckedSize(static_cast<int64_t>(count) * 2));
}

bool String::Append(const void* bytes, int32_t count) {
    if (count == 0) return true;
    return ReplaceRange(used_, 0, bytes, count);
}

bool String::Append(const char* text) { return Append(text, TextLength(text)); }
// Appending a String to itself works because ReplaceRange copies the source aside before the block
// can grow.
bool String::Append(const String& other) { return Append(other.data_, other.used_); }
bool String::AppendChar(char c) { return Append(&c, 1); }

bool String::AppendWideChar(uint16_t unit) {
    char bytes[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return Append(bytes, 2);
}

// A null text appends just the line end. It is replaced by "" because a null first argument would
// end the AppendTexts list at once.
bool String::AppendLine(const char* text) {
    AppendTexts(text != nullptr ? text : "", kCrLf, static_cast<const char*>(nullptr));
    return true;
}

// Walks the list twice, first to measure and then to copy, so the block grows at most once. The
// list must end with a null char pointer.
void String::AppendTexts(const char* first, ...) {
    va_list args;
    int64_t total = used_;
    bool fromOwnBuffer = false;
    va_start(args, first);
    for (const char* t = first; t != nullptr; t = va_arg(args, const char*)) {
        total += TextLength(t);
        if (PointsInto(t, data_, allocated_)) fromOwnBuffer = true;
    }
    va_end(args);
    if (fromOwnBuffer) {
        // Growing the own buffer would move such a text, so the pieces are
        // joined elsewhere first.
        String joined;
        va_start(args, first);
        for (const char* t = first; t != nullptr; t = va_arg(args, const char*)) joined.Append(t);
        va_end(args);
        Append(joined);
        return;
    }
    // Also keeps an empty String without a block from reaching Terminate, which would write
    // through null.
    if (total == used_) return;
    // Checks the size with the terminators included, then takes them off again, so n + 2 is known
    // to be representable.
    int32_t n = CheckedSize(total + 2);
    n -= 2;
    if (data_ == nullptr || allocated_ - 2 < n) {
        int32_t size = CheckedSize(static_cast<int64_t>(n) + kAppendTextsSlack);
        data_ = static_cast<char*>(MemRealloc(data_, static_cast<size_t>(size)));
        allocated_ = size;
    }
    va_start(args, first);
    for (const char* t = first; t != nullptr; t = va_arg(args, const char*)) {
        int32_t k = TextLength(t);
        // used_ serves as the write position here; the content has no terminators again until the
        // call after the loop. The sources lie outside the own block by now, so memcpy will do.
        memcpy(data_ + used_, t, static_cast<size_t>(k));
        used_ += k;
    }
    va_end(args);
    Terminate();
}

bool String::Insert(int32_t position, const void* bytes, int32_t count) {
    if (count == 0) return position >= 0 && position <= used_;
    return ReplaceRange(position, 0, bytes, count);
}

bool String::Insert(int32_t position, const char* text) {
    return Insert(position, text, TextLength(text));
}

bool String::Insert(int32_t position, const String& other) {
    return Insert(position, other.data_, other.used_);
}

bool String::InsertChar(int32_t position, char c) { return Insert(position, &c, 1); }

bool String::InsertWideChar(int32_t position, uint16_t unit) {
    char bytes[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    return Insert(position, bytes, 2);
}

// A count of zero or less erases nothing and only reports whether the position is valid. A count
// past the end is clipped by ReplaceRange.
bool String::Erase(int32_t position, int32_t count) {
    if (count <= 0) return position >= 0 && position <= used_;
    return ReplaceRange(position, count, nullptr, 0);
}

bool String::EraseFrom(int32_t position) { return Erase(position, kToEnd); }
bool String::EraseFirst(int32_t n) { return Erase(0, n); }

// More than the used length erases everything. A negative n gives a position beyond the end and so
// false, whereas EraseFirst with a negative n gives true.
bool String::EraseLast(int32_t n) {
    if (n > used_) n = used_;
    return Erase(used_ - n, n);
}

// Overwrites existing bytes only: the count is clipped at the end and the String does not get
// longer.
bool String::Fill(int32_t position, int32_t count, char c) {
    if (position < 0 || position > used_ || count < 0) return false;
    if (count > used_ - position) count = used_ - position;
    if (count > 0) memset(data_ + position, c, static_cast<size_t>(count));
    return true;
}

bool String::InsertRepeated(int32_t position, int32_t n, char c) {
    if (position < 0 || position > used_ || n < 0) return false;
    if (n == 0) return true;
    // Calls OpenRange directly, as there is no source to copy; the tests above supply the
    // validated arguments it demands.
    char* target = OpenRange(position, 0, n);
    if (target != nullptr) memset(target, c, static_cast<size_t>(n));
    return true;
}

// Folding applies to the comparison only; "to" is written as given. Replacing 'a' by 'x' without
// case turns "Aba" into "xbx" and returns 2.
int32_t String::ReplaceChar(char from, char to, bool noCase) {
    int32_t changed = 0;
    unsigned char f = noCase ? FoldAscii(static_cast<unsigned char>(from))
                             : static_cast<unsigned char>(from);
    for (int32_t i = 0; i < used_; ++i) {
        unsigned char c = static_cast<unsigned char>(data_[i]);
        if ((noCase ? FoldAscii(c) : c) == f) {
            data_[i] = to;
            ++changed;
        }
    }
    return changed;
}

// An empty String counts as starting with 0, so asking for 0 adds nothing there while another
// character is inserted.
void String::EnsureLeadingChar(char c) {
    if (!FirstCharIs(c)) InsertChar(0, c);
}

void String::EnsureTrailingChar(char c) {
    if (!LastCharIs(c)) AppendChar(c);
}

// --- Access ---

char String::CharAt(int32_t i) const {
    // 0 also stands for an index out of range, so it cannot be told from a stored zero byte.
    return (i >= 0 && i < used_) ? data_[i] : 0;
}

char* String::StrictCharAt(int32_t i) {
    // The terminator's index, i == used_, is refused as well.
    if (i < 0 || i >= used_) InternalFatal(kCoreModule, kStrictAccessLine);
    return data_ + i;
}

uint16_t String::WideCharAt(int32_t i) const {
    // The index counts units, and an odd last byte belongs to none: 5 bytes hold units 0 and 1.
    if (i < 0 || i >= used_ / 2) return 0;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(data_) + 2 * i;
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

bool String::SetWideCharAt(int32_t i, uint16_t unit) {
    if (i < 0 || i >= used_ / 2) return false;
    data_[2 * i] = static_cast<char>(unit & 0xFF);
    data_[2 * i + 1] = static_cast<char>(unit >> 8);
    return true;
}

uint16_t* String::WideCharPointer(int32_t i) {
    if (i < 0 || i >= used_ / 2) return nullptr;
    return reinterpret_cast<uint16_t*>(data_ + 2 * i);
}

uint16_t String::BigEndian16At(int32_t offset) const {
    // The offset is in bytes and may be odd. 0xFFFF is also a possible stored value, so callers
    // who must tell the two apart check the length first.
    if (offset < 0 || offset > used_ - 2) return 0xFFFF;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(data_) + offset;
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

int32_t String::BigEndian32At(int32_t offset) const {
    // As above, -1 is also what four 0xFF bytes give.
    if (offset < 0 || offset > used_ - 4) return -1;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(data_) + offset;
    return static_cast<int32_t>((static_cast<uint32_t>(b[0]) << 24) |
                                (static_cast<uint32_t>(b[1]) << 16) |
                                (static_cast<uint32_t>(b[2]) << 8) | b[3]);
}

bool String::FirstCharIs(char c) const {
    return data_ == nullptr ? c == 0 : data_[0] == c;
}

bool String::LastCharIs(char c) const {
    // Reading used_ - 1 relies on a block being present only when there is at least one byte.
    return data_ == nullptr ? c == 0 : data_[used_ - 1] == c;
}

// --- Comparison ---

bool String::Equals(const char* text) const {
    int32_t n = TextLength(text);
    // A null text equals an empty String. The n == 0 test keeps null pointers out of memcmp.
    return n == used_ && (n == 0 || memcmp(data_, text, static_cast<size_t>(n)) == 0);
}

bool String::Equals(const String& other) const {
    return other.used_ == used_ &&
           (used_ == 0 || memcmp(data_, other.data_, static_cast<size_t>(used_)) == 0);
}

// Both contents are terminated, so min(lengths) + 1 bytes are readable on
// both sides and a proper prefix orders first.
static int CompareContents(const char* own, int32_t ownLength, const char* other,
                           int32_t otherLength, bool noCase) {
    // The empty cases come first because either pointer may be null there; an empty side orders
    // before a non-empty one.
    if (otherLength == 0) return ownLength == 0 ? 0 : 1;
    if (own == nullptr) return -1;
    // The extra byte takes in the terminator of the shorter side: "ab" against "abc" compares 3
    // bytes, and 0 against 'c' gives a negative result.
    int32_t n = (ownLength < otherLength ? ownLength : otherLength) + 1;
    return noCase ? CompareBytesNoCase(own, other, n) : memcmp(own, other, static_cast<size_t>(n));
}

int String::Compare(const char* text) const {
    return CompareContents(data_, used_, text, TextLength(text), false);
}

int String::Compare(const String& other) const {
    return CompareContents(data_, used_, other.data_, other.used_, false);
}

int String::CompareNoCase(const char* text) const {
    return CompareContents(data_, used_, text, TextLength(text), true);
}

int String::CompareNoCase(const String& other) const {
    return CompareContents(data_, used_, other.data_, other.used_, true);
}

bool String::BeginsWith(const char* text, bool noCase) const {
    int32_t n = TextLength(text);
    if (n > used_) return false;
    // An empty or null text matches any String; answering here also avoids touching a null data_.
    if (n == 0) return true;
    return noCase ? CompareBytesNoCase(data_, text, n) == 0
                  : memcmp(data_, text, static_cast<size_t>(n)) == 0;
}

bool String::EndsWith(const char* text, bool noCase) const {
    int32_t n = TextLength(text);
    if (n > used_) return false;
    if (n == 0) return true;
    const char* tail = data_ + used_ - n;
    return noCase ? CompareBytesNoCase(tail, text, n) == 0
                  : memcmp(tail, text, static_cast<size_t>(n)) == 0;
}

bool String::RemovePrefix(const char* text, bool noCase) {
    int32_t n = TextLength(text);
    // An empty text would match but removes nothing, so it gives false: true means the String got
    // shorter.
    if (n == 0 || !BeginsWith(text, noCase)) return false;
    EraseFirst(n);
    return true;
}

bool String::RemoveSuffix(const char* text, bool noCase) {
    int32_t n = TextLength(text);
    if (n == 0 || !EndsWith(text, noCase)) return false;
    EraseLast(n);
    return true;
}

int String::CompareForSort(const String& a, const String& b) {
    // Case is ignored first and only breaks ties, so "a" and "A" sort next to each other, yet in a
    // fixed order.
    int r = a.CompareNoCase(b);
    return r != 0 ? r : a.Compare(b);
}

int String::CompareForSortDescending(const String& a, const String& b) {
    return -CompareForSort(a, b);
}

// --- Integrity ---

int String::CheckIntegrity() const {
    if (used_ < 0) return 1;
    if (allocated_ < 0) return 2;
    if (data_ == nullptr) {
        if (used_ != 0) return 3;
        if (allocated_ != 0) return 4;
        return 0;
    }
    // Must come before the next test, which reads the two bytes after the content and may do so
    // only if they lie inside the block.
    if (used_ > allocated_ - 2) return 5;
    if (data_[used_] != 0 || data_[used_ + 1] != 0) return 6;
    return 0;
}

void String::VerifyIntegrity() const {
    int code = CheckIntegrity();
    // The arguments follow the order of the format: code, used length, allocated length.
    if (code != 0) Fatal(kDamagedStringFormat, code, used_, allocated_);
}

String operator+(const String& left, const char* right) { return String(left, right); }
String operator+(const char* left, const String& right) { return String(left, right); }

String operator+(const String& left, const String& right) {
    String result(left);
    result.Append(right);
    return result;
}
