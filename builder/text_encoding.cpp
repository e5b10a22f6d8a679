// Text conversions of the builder.
#include "builder/text_encoding.h"

#include "builder/project_error.h"

#include <stdio.h>

namespace {

// Messages of this file ("{}" takes the arguments in turn).
const char kErrMalformedUtf8[] = "malformed UTF-8 at byte {}";
const char kErrMalformedDocument[] = "malformed UTF-8 at byte {} (save the file as UTF-8 or UTF-16)";
const char kErrZeroCharacter[] = "a zero character cannot be stored in a text";
const char kErrNotInCodePage[] = "character {} is not in code page {}";
const char kErrOddUtf16[] = "a UTF-16 file must have an even number of bytes";
const char kErrUnpairedSurrogate[] = "unpaired UTF-16 surrogate at byte {}";

// Windows-1252 bytes 0x80 to 0x9F; 0 where the code page has no character.
const char32_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,
    0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0, 0x017E, 0x0178};

const char kUtf8Mark[] = "\xEF\xBB\xBF";

std::string CodePointName(char32_t c)
{
    char buffer[16];
    snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

bool ToCp1252(char32_t c, char& out)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = static_cast<char>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] != 0 && kCp1252High[i] == c) {
            out = static_cast<char>(0x80 + i);
            return true;
        }
    }
    return false;
}

}  // namespace

bool DecodeUtf8(const std::string& text, std::u32string& out, size_t& badOffset)
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
            badOffset = i;
            return false;
        }
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                badOffset = i;
                return false;
            }
            c = (c << 6) | (n & 0x3F);
        }
        static const char32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            badOffset = i;
            return false;
        }
        out.push_back(c);
        i += extra + 1;
    }
    return true;
}

bool IsSupportedCodePage(int codePage) { return codePage == 1252; }

bool Utf8ToCodePage(const std::string& text, int codePage, std::string& out, std::string& problem)
{
    std::u32string points;
    size_t bad = 0;
    if (!DecodeUtf8(text, points, bad)) {
        problem = Fill(kErrMalformedUtf8, {std::to_string(bad)});
        return false;
    }
    out.clear();
    for (char32_t c : points) {
        char byte = 0;
        if (c == 0) {
            problem = kErrZeroCharacter;
            return false;
        }
        if (codePage != 1252 || !ToCp1252(c, byte)) {
            problem = Fill(kErrNotInCodePage, {CodePointName(c), std::to_string(codePage)});
            return false;
        }
        out.push_back(byte);
    }
    return true;
}

std::string ToUtf16Le(const std::u32string& text)
{
    std::string out;
    auto unit = [&out](uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (char32_t c : text) {
        if (c >= 0x10000) {
            uint32_t v = static_cast<uint32_t>(c) - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(static_cast<uint32_t>(c));
        }
    }
    return out;
}

std::string CrLfLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\r')
                ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

namespace {

std::u32string CrLfLineEnds(const std::u32string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            out += U"\r\n";
            char32_t pair = c == U'\r' ? U'\n' : U'\r';
            if (i + 1 < text.size() && text[i + 1] == pair)
                ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool DecodeUtf16(const std::string& bytes, bool bigEndian, std::u32string& out, std::string& problem)
{
    if (bytes.size() % 2 != 0) {
        problem = kErrOddUtf16;
        return false;
    }
    out.clear();
    for (size_t i = 0; i < bytes.size(); i += 2) {
        auto at = [&](size_t k) {
            unsigned lo = static_cast<unsigned char>(bytes[k + (bigEndian ? 1 : 0)]);
            unsigned hi = static_cast<unsigned char>(bytes[k + (bigEndian ? 0 : 1)]);
            return static_cast<char32_t>(lo | (hi << 8));
        };
        char32_t u = at(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 < bytes.size()) {
            char32_t low = at(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out.push_back(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            problem = Fill(kErrUnpairedSurrogate, {std::to_string(i)});
            return false;
        }
        out.push_back(u);
    }
    return true;
}

}  // namespace

namespace {

// The code points of a document file: UTF-16 with its mark, else UTF-8
// (with or without mark).
bool DocumentCodePoints(const std::string& fileBytes, std::u32string& points, bool& wide, std::string& problem)
{
    wide = false;
    if (fileBytes.size() >= 2 && (fileBytes.compare(0, 2, "\xFF\xFE") == 0 || fileBytes.compare(0, 2, "\xFE\xFF") == 0)) {
        wide = true;
        return DecodeUtf16(fileBytes.substr(2), fileBytes[0] == '\xFE', points, problem);
    }
    std::string body = fileBytes.compare(0, 3, kUtf8Mark) == 0 ? fileBytes.substr(3) : fileBytes;
    size_t bad = 0;
    if (!DecodeUtf8(body, points, bad)) {
        problem = Fill(kErrMalformedDocument, {std::to_string(bad)});
        return false;
    }
    return true;
}

}  // namespace

bool DocumentToCodePage(const std::string& fileBytes, int codePage, std::string& out, std::string& problem)
{
    std::u32string points;
    bool wide = false;
    if (!DocumentCodePoints(fileBytes, points, wide, problem))
        return false;
    points = CrLfLineEnds(points);
    out.clear();
    for (char32_t c : points) {
        char byte = 0;
        if (c == 0 || codePage != 1252 || !ToCp1252(c, byte)) {
            problem = Fill(kErrNotInCodePage, {CodePointName(c), std::to_string(codePage)});
            return false;
        }
        out.push_back(byte);
    }
    return true;
}

bool StoredDocumentText(const std::string& fileBytes, std::string& out, std::string& problem)
{
    std::u32string points;
    bool wide = false;
    if (!DocumentCodePoints(fileBytes, points, wide, problem))
        return false;
    for (char32_t c : points)
        if (c >= 0x80)
            wide = true;
    points = CrLfLineEnds(points);
    if (!wide) {
        out.assign(points.begin(), points.end());
        return true;
    }
    out = "\xFF\xFE" + ToUtf16Le(points);
    return true;
}

namespace {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

std::string CodePageToUtf8(const std::string& text, int codePage)
{
    std::string out;
    for (char byte : text) {
        unsigned char b = static_cast<unsigned char>(byte);
        char32_t c = b;
        if (codePage == 1252 && b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0)
            c = kCp1252High[b - 0x80];
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf16LeToUtf8(const std::string& bytes)
{
    std::string out;
    auto unit = [&bytes](size_t k) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[k]) |
                                     static_cast<unsigned char>(bytes[k + 1]) << 8);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < bytes.size()) {
            char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return out;
}

std::string StoredDocumentToUtf8(const std::string& stored, int codePage)
{
    if (stored.size() < 2 || stored.compare(0, 2, "\xFF\xFE") != 0)
        return CodePageToUtf8(stored, codePage);
    std::u32string points;
    std::string problem;
    DecodeUtf16(stored.substr(2), false, points, problem);
    std::string out;
    for (char32_t c : points)
        AppendUtf8(out, c);
    return out;
}
