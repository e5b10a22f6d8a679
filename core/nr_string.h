// String: the core library's one text and byte-buffer type. It holds 8-bit
// text, raw bytes or UTF-16LE text in the same representation: a heap buffer,
// a used length and an allocated length, with two zero bytes always after the
// content. The empty String has no buffer; Text() then gives a shared static
// empty text. Copies are deep; a move takes the buffer over.
// Also here: the 32-bit sum (hash of String keys and block checksum).
// Splitting into a Vector<String> lives in core/nr_string_list.h.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "core/nr_fatal.h"

// A length argument meaning "up to the terminating zero" for a source text
// and "to the end" for a range in the String.
const int32_t kToEnd = 2147483647;

// Find options (Find, FindBytes, ReplaceAll; some also for FindChar).
const uint32_t kFindNoCase = 0x1;          // ASCII case-insensitive
const uint32_t kFindWholeWord = 0x2;       // no word character right before/after
const uint32_t kFindWildcard = 0x4;        // "?" in the needle matches any byte
const uint32_t kFindFirstOnly = 0x8;       // ReplaceAll: first match only, returns its position
const uint32_t kFindSkipQuoted = 0x10;     // jump over double-quoted parts
const uint32_t kFindBackward = 0x20;       // search from start toward 0
const uint32_t kFindReturnEnd = 0x2000;    // position after the match
const uint32_t kFindAnyOf = 0x4000;        // needle is a set of bytes
const uint32_t kFindHighWordChars = 0x100000;  // bytes 0x80-0xFF are word characters

// FindLineEnd options.
const uint32_t kLineSkipQuoted = 0x10;     // line breaks inside quotes do not count
const uint32_t kLineBreakPosition = 0x40;  // position of the break byte itself
const uint32_t kLineLengthIfNone = 0x80;   // used length instead of -1

// SplitList options.
const uint32_t kSplitWide = 0x4;           // content is UTF-16
const uint32_t kSplitBackslash = 0x8;      // backslash escapes: \n, \r, literal next byte

// Number parser options (ParseInt32, ParseInt64, ParseDouble).
const uint32_t kParseSkipLeadingSpace = 0x1;
const uint32_t kParseSkipTrailingSpace = 0x2;
const uint32_t kParseNoSign = 0x4;
const uint32_t kParseMarkNoDigits = 0x8;   // -2147483648 (or -1.7e308) when no digits
const uint32_t kParseConsumeComma = 0x10;  // eat one comma after the number
const uint32_t kParseSkipCommas = 0x20;    // commas between digits are skipped

// Byte-order marks (DetectByteOrder).
const int kByteOrder8Bit = 1;
const int kByteOrderUtf16BE = 2;
const int kByteOrderUtf16LE = 3;

// The 32-bit sum of n bytes at p: 2044902557 plus every 4-byte little-endian
// word, every remaining byte as a signed 8-bit value, and n.
uint32_t StringSum(const void* p, int32_t n);

class String {
public:
    // --- Construction and sizing ---
    String() : data_(nullptr), used_(0), allocated_(0) {}
    String(const char* text);
    String(const void* bytes, int32_t count);
    String(const String& other);
    String(String&& other) noexcept;
    String(const String& left, const char* right);
    String(const char* left, const String& right);
    ~String();

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* text);

    // Content length in bytes (the character count of UTF-16 content is
    // WideLength()).
    int32_t Length() const { return used_; }
    int32_t WideLength() const { return used_ / 2; }
    int32_t AllocatedLength() const { return allocated_; }
    bool IsEmpty() const { return used_ == 0; }

    // The content, terminated; the shared empty text when there is none.
    const char* Text() const;
    // The content as UTF-16 units, terminated; a shared empty text when none.
    const uint16_t* WideText() const;
    // The buffer, or null for the empty String.
    char* Data() { return data_; }
    const char* Data() const { return data_; }

    // n <= 0 empties. Otherwise reallocates (rule A) when the buffer is too
    // small or would waste more than 1024 bytes; new bytes are undefined.
    // Returns the data pointer (null for n <= 0).
    char* SetLength(int32_t n);
    // Like SetLength, but a reallocation makes the buffer exactly n + 2.
    char* SetExactLength(int32_t n);
    // Reallocates the buffer to used length + 2.
    void ShrinkToFit();
    // Frees the buffer.
    void Clear();
    // Frees the own buffer and moves the other's here; the other is left empty.
    void TakeOver(String& other);
    // Hands the buffer (free with MemFree) to the caller; the String is left
    // empty. Null when empty.
    char* ReleaseBuffer();
    // Takes ownership of a MemAlloc'ed block holding n content bytes.
    void AdoptBuffer(void* block, int32_t n);

    // --- Editing ---
    // The editing primitive: replaces `count` bytes at `position` by
    // `sourceCount` bytes from `source` (which may lie in the own buffer).
    // Returns false and changes nothing on bad arguments.
    bool ReplaceRange(int32_t position, int32_t count, const void* source, int32_t sourceCount);

    bool Assign(const void* bytes, int32_t count);
    bool Assign(const char* text);
    bool Assign(const String& other);
    // UTF-16 text, count in characters (kToEnd: up to a zero unit).
    bool AssignWide(const uint16_t* text, int32_t count = kToEnd);

    bool Append(const void* bytes, int32_t count);
    bool Append(const char* text);
    bool Append(const String& other);
    bool AppendChar(char c);
    bool AppendWideChar(uint16_t unit);
    // The text followed by "\r\n".
    bool AppendLine(const char* text);
    // A null-terminated list of texts; grows the buffer at most once.
    void AppendTexts(const char* first, ...) __attribute__((sentinel));

    bool Insert(int32_t position, const void* bytes, int32_t count);
    bool Insert(int32_t position, const char* text);
    bool Insert(int32_t position, const String& other);
    bool InsertChar(int32_t position, char c);
    bool InsertWideChar(int32_t position, uint16_t unit);

    bool Erase(int32_t position, int32_t count);
    bool EraseFrom(int32_t position);
    bool EraseFirst(int32_t n);
    bool EraseLast(int32_t n);

    // Overwrites a range (clipped to the content) with a repeated byte.
    bool Fill(int32_t position, int32_t count, char c);
    // Inserts n copies of a byte.
    bool InsertRepeated(int32_t position, int32_t n, char c);
    // Replaces every `from` byte by `to`; returns the number replaced.
    int32_t ReplaceChar(char from, char to, bool noCase = false);
    // Prepends c unless the content already begins with it.
    void EnsureLeadingChar(char c);
    // Appends c unless the content already ends with it.
    void EnsureTrailingChar(char c);

    // Replaces every match of `search` by `replacement` (find options
    // kFindNoCase, kFindWholeWord, kFindWildcard, kFindSkipQuoted,
    // kFindFirstOnly), from `start`, leaving the first `skip` matches alone,
    // at most `limit` replacements. Returns the number of matches found
    // (skipped included); with kFindFirstOnly the position of the first match
    // or -1.
    int32_t ReplaceAll(const char* search, const char* replacement, uint32_t options = 0,
                       int32_t start = 0, int32_t skip = 0, int32_t limit = kToEnd);
    int32_t ReplaceAll(const String& search, const String& replacement, uint32_t options = 0,
                       int32_t start = 0, int32_t skip = 0, int32_t limit = kToEnd);
    // UTF-16 texts; start is a character index, matches are whole units.
    int32_t ReplaceAllWide(const uint16_t* search, const uint16_t* replacement,
                           uint32_t options = 0, int32_t start = 0, int32_t skip = 0,
                           int32_t limit = kToEnd);

    String& operator+=(const char* text) { Append(text); return *this; }
    String& operator+=(const String& other) { Append(other); return *this; }
    String& operator+=(char c) { AppendChar(c); return *this; }

    // --- Access ---
    // The byte at i, or 0 outside the content.
    char CharAt(int32_t i) const;
    // Pointer to the byte at i; outside the content an internal fatal error.
    char* StrictCharAt(int32_t i);
    // UTF-16 unit at character index i (0 outside); store refused outside.
    uint16_t WideCharAt(int32_t i) const;
    bool SetWideCharAt(int32_t i, uint16_t unit);
    uint16_t* WideCharPointer(int32_t i);
    // Big-endian integers at a byte offset (0xFFFF / -1 beyond the content).
    uint16_t BigEndian16At(int32_t offset) const;
    int32_t BigEndian32At(int32_t offset) const;
    // First / last byte equals c (an empty String equals only 0).
    bool FirstCharIs(char c) const;
    bool LastCharIs(char c) const;

    // --- Comparison ---
    // Exact equality of content and length (a null text is the empty text).
    bool Equals(const char* text) const;
    bool Equals(const String& other) const;
    bool operator==(const char* text) const { return Equals(text); }
    bool operator==(const String& other) const { return Equals(other); }
    bool operator!=(const char* text) const { return !Equals(text); }
    bool operator!=(const String& other) const { return !Equals(other); }
    // Compares min(lengths) + 1 bytes (the terminator takes part): negative,
    // zero or positive.
    int Compare(const char* text) const;
    int Compare(const String& other) const;
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const String& other) const;
    bool BeginsWith(const char* text, bool noCase = false) const;
    bool EndsWith(const char* text, bool noCase = false) const;
    // Removes the prefix / suffix when it matches; returns whether it did.
    bool RemovePrefix(const char* text, bool noCase = false);
    bool RemoveSuffix(const char* text, bool noCase = false);
    // List sort orders: case-insensitive, ties broken case-sensitively.
    static int CompareForSort(const String& a, const String& b);
    static int CompareForSortDescending(const String& a, const String& b);

    // --- Searching (byte position or -1) ---
    int32_t Find(const char* needle, int32_t start = 0, uint32_t options = 0) const;
    int32_t Find(const String& needle, int32_t start = 0, uint32_t options = 0) const;
    int32_t FindBytes(const void* needle, int32_t length, int32_t start = 0,
                      uint32_t options = 0) const;
    // Options kFindNoCase and kFindSkipQuoted.
    int32_t FindChar(char c, int32_t start = 0, uint32_t options = 0) const;
    // Last occurrence at or before start (kToEnd: from the end).
    int32_t FindLastChar(char c, int32_t start = kToEnd, uint32_t options = 0) const;
    int32_t FindFirstOf(const char* set, int32_t start = 0) const;
    int32_t FindFirstNotOf(const char* set, int32_t start = 0) const;
    // First digit, "+", "-" or ".".
    int32_t FindNumber(int32_t start = 0) const;
    // End of the line at start (options kLine...).
    int32_t FindLineEnd(int32_t start = 0, uint32_t options = 0) const;
    bool Contains(const char* text) const;
    bool ContainsNoCase(const char* text) const;
    bool ContainsAnyOf(const char* set) const;
    bool ConsistsOf(const char* set) const;
    // Empty, or only space, CR, LF and tab.
    bool IsBlank() const;

    // --- Trimming and quoting (each returns the bytes removed) ---
    int32_t TrimLeft();
    int32_t TrimRight();
    int32_t Trim();
    int32_t TrimWideLeft();
    int32_t TrimWideRight();
    int32_t TrimWide();
    int32_t TrimLeftChar(char c);
    int32_t TrimRightChar(char c);
    int32_t TrimLeftSet(const char* set);
    int32_t TrimRightSet(const char* set);
    // Removes the first and last byte when both equal c.
    bool StripEnclosing(char c);
    // Trim, strip one pair of double quotes, trim again.
    void Unquote();
    // Keeps the part before the first white-space byte.
    void CutAtWhiteSpace();

    // --- Splitting and tokens ---
    // Removes and returns the text before the first NUL, CR or LF; removes
    // one line break with it (CR LF and LF CR count as one).
    String PopLine();
    // Removes and returns the text before c (c removed too); without c the
    // whole content.
    String PopUntil(char c);
    // At `position`: the quoted token (doubled quotes collapsed), removed
    // from the String with its quotes; empty when no quote is there.
    String PopQuotedToken(int32_t position = 0, char quote = '"');
    // Parts around the first occurrence of a separator text (false: absent).
    bool SplitAt(const char* separator, String& left, String& right) const;
    // Parts around the first / last occurrence of c, c dropped.
    bool SplitAtChar(char c, String& left, String& right) const;
    bool SplitAtLastChar(char c, String& left, String& right) const;
    // Copy of a range clipped to the content.
    String Substring(int32_t position, int32_t count = kToEnd) const;
    // Copy of a range, removed from the String.
    String CutRange(int32_t position, int32_t count = kToEnd);
    // Splitting by a separator set with quote handling, element by element;
    // `sink` receives each cleaned element (it may take it over). See
    // SplitList in core/nr_string_list.h. Returns the element count.
    typedef void (*ElementSink)(void* context, String& element);
    int32_t SplitEach(const char* separators, uint32_t options, ElementSink sink,
                      void* context) const;

    // --- Line ends ---
    int32_t CountTrailingLineBreaks() const;
    // Appends "\r\n" until there are n trailing line breaks.
    void EnsureTrailingLineBreaks(int32_t n);
    void EnsureEndsWithCrLf();
    // CR LF stays, LF CR becomes CR LF, lone CR or LF gets its partner.
    // Returns the number of changes.
    int32_t NormalizeLineEnds();

    // --- Case (ASCII letters only; returns bytes changed) ---
    int32_t ToUpper();
    int32_t ToLower();

    // --- Number conversion ---
    static String FromInt(int32_t value);
    static String FromInt64(int64_t value);
    static String FromUInt64(uint64_t value);
    // Upper-case hex, leading zeros dropped, padded with zeros to width.
    static String FromHex(uint64_t value, int32_t width = 1);
    // precision >= 0: "%.*f"; < 0: "%.6f" without trailing zeros / point.
    static String FromDouble(double value, int32_t precision = -1);
    // 1st, 2nd, 3rd, 4th, ... 11th, 12th, 13th, ... 21st.
    static String FromOrdinal(int32_t value);

    // From the first digit, "+", "-" or "." (0 when none); commas between
    // digits skipped; 32-bit wrap-around.
    int32_t ToInt32() const;
    int64_t ToInt64() const;
    double ToDouble() const;
    // True unless blank, "0", "n", "no", "f" or "false" (ASCII case ignored).
    bool ToBool() const;
    // The general parsers: from `position` (advanced past what was read)
    // with kParse... options.
    int32_t ParseInt32(int32_t& position, uint32_t options) const;
    int64_t ParseInt64(int32_t& position, uint32_t options) const;
    double ParseDouble(int32_t& position, uint32_t options) const;

    // Adds `amount` to the trailing number (with a preceding "-" unless
    // noMinus), keeping its digit count; without one appends `appendWhenNone`
    // (nothing for -2147483648). Returns the new number.
    int32_t IncrementTrailingNumber(int32_t amount = 1, int32_t appendWhenNone = 2,
                                    bool noMinus = false);

    // --- Formatting (C runtime printf conversions) ---
    // Returns the length of the formatted piece, or -1 (String unchanged).
    int32_t Format(const char* fmt, ...) NR_PRINTF_FORMAT(2, 3);
    int32_t AppendFormat(const char* fmt, ...) NR_PRINTF_FORMAT(2, 3);
    int32_t FormatV(const char* fmt, va_list args);
    int32_t AppendFormatV(const char* fmt, va_list args);

    // --- Encodings ---
    // Each byte becomes a UTF-16 unit with a zero high byte.
    void Widen();
    // Each UTF-16 unit becomes its low byte (a trailing odd byte is dropped).
    void Narrow();
    // kByteOrderUtf16LE for FF FE, kByteOrderUtf16BE for FE FF, else 8-bit.
    int DetectByteOrder() const;

    // --- Hashing and integrity ---
    uint32_t Sum() const { return StringSum(data_, used_); }
    // 0 sound; 1 negative used length; 2 negative allocated length; 3 no
    // buffer but used length; 4 no buffer but allocated length; 5 used length
    // above allocated - 2; 6 no zero word after the content.
    int CheckIntegrity() const;
    // Fatal "Damaged String (%d):..." on a non-zero CheckIntegrity.
    void VerifyIntegrity() const;

private:
    friend struct StringTestAccess;

    bool GrowForEdit(int32_t n);
    char* OpenRange(int32_t position, int32_t count, int32_t sourceCount);
    void Terminate();
    int32_t ReplaceAllUnits(const char* search, int32_t searchLength, const char* replacement,
                            int32_t replacementLength, uint32_t options, int32_t start,
                            int32_t skip, int32_t limit, int unit);

    char* data_;
    int32_t used_;
    int32_t allocated_;
};

String operator+(const String& left, const char* right);
String operator+(const char* left, const String& right);
String operator+(const String& left, const String& right);

// Splits a plain text at the last occurrence of c into left and right (c
// dropped); false when c does not occur.
bool SplitTextAtLastChar(const char* text, char c, String& left, String& right);

// Slack of rule A (resizing) and rule B (editing): buffer sizes for a wanted
// content length n.
int32_t StringResizeAllocation(int32_t n);
int32_t StringEditSlack(int32_t n);
