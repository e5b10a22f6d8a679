// text_encoding.h - turning the project's UTF-8 (and UTF-16 files) into the
// bytes the install script stores: 8-bit texts in a language's Windows code
// page, licence and read-me texts as 8-bit text or UTF-16LE with its
// byte-order mark, line ends as CR LF.
#pragma once

#include <string>

// Decodes UTF-8 into code points; false (with the byte offset of the bad
// sequence in `badOffset`) for malformed input.
bool DecodeUtf8(const std::string& text, std::u32string& out, size_t& badOffset);

// Code pages the builder can write 8-bit texts in.
bool IsSupportedCodePage(int codePage);

// UTF-8 to the 8-bit code page; false with the first character that the
// code page can't hold (as "U+XXXX") or the bad UTF-8 in `problem`.
bool Utf8ToCodePage(const std::string& text, int codePage, std::string& out, std::string& problem);

// Code points to UTF-16LE bytes (no byte-order mark).
std::string ToUtf16Le(const std::u32string& text);

// Every lone CR, lone LF and LF CR pair becomes CR LF.
std::string CrLfLineEnds(const std::string& text);

// A licence or read-me file as stored: a UTF-16 file (either byte order)
// becomes UTF-16LE with the mark FF FE and CR LF line ends; a UTF-8 file
// (with or without mark) stays 8-bit when it is plain ASCII and becomes
// UTF-16LE with its mark otherwise.  False with a reason for malformed text.
bool StoredDocumentText(const std::string& fileBytes, std::string& out, std::string& problem);

// A UTF-8 or UTF-16 file as 8-bit text of the code page (for a language's
// own licence and read-me texts, which live in the text table).
bool DocumentToCodePage(const std::string& fileBytes, int codePage, std::string& out, std::string& problem);

// UTF-16LE bytes (no byte-order mark) as UTF-8; an unpaired surrogate
// becomes U+FFFD and an odd last byte is dropped (for resources and
// registry exports, which are read, never rejected).
std::string Utf16LeToUtf8(const std::string& bytes);

// 8-bit text of the code page as UTF-8 (for reports).
std::string CodePageToUtf8(const std::string& text, int codePage);
// A stored licence or read-me text (8-bit, or UTF-16LE after its mark) as UTF-8.
std::string StoredDocumentToUtf8(const std::string& stored, int codePage);
