// version_block.h - the version resource (RT_VERSION) of an executable:
// its fixed numbers and its string table.
//
// Offers VersionBlock with ParseVersionBlock (the bytes of a version
// resource, every length checked) and WriteVersionBlock (the bytes the
// resource compilers write: a VS_VERSION_INFO node with the fixed file
// information, one string table and the translation), SetVersionString and
// VersionNumbers.  Texts are UTF-8 here and UTF-16 in the resource.
// Portable; the identity writer and the tests use it.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

// The words of VS_FIXEDFILEINFO, in order.
enum VersionFixedWord {
    kFixedSignature,
    kFixedStructureVersion,
    kFixedFileVersionHigh,
    kFixedFileVersionLow,
    kFixedProductVersionHigh,
    kFixedProductVersionLow,
    kFixedFlagsMask,
    kFixedFlags,
    kFixedOs,
    kFixedType,
    kFixedSubtype,
    kFixedDateHigh,
    kFixedDateLow,
    kFixedWordCount
};

struct VersionBlock {
    // An application for 32-bit Windows, version 0.0.0.0.
    uint32_t fixed[kFixedWordCount] = {0xFEEF04BDu, 0x10000u, 0, 0, 0, 0, 0x3Fu, 0, 0x40004u, 1, 0, 0, 0};
    // The string table's key: language and code page as eight hex digits.
    std::string tableKey = "040904b0";
    std::vector<std::pair<std::string, std::string>> strings;  // name, value
    // The translation entries: language in the low 16 bits, code page high.
    std::vector<uint32_t> translations = {0x04B00409u};
};

// False with a reason when `bytes` is not a well-formed version resource.
// Only the first string table is kept.
bool ParseVersionBlock(const std::string& bytes, VersionBlock& out, std::string& error);

std::string WriteVersionBlock(const VersionBlock& block);

// Sets string `name` (keeping its place when present, else appended); an
// empty value removes it.
void SetVersionString(VersionBlock& block, const std::string& name, const std::string& value);
// The value of string `name`; empty when absent.
std::string VersionString(const VersionBlock& block, const std::string& name);

// A version text such as "2.15.3" or "1.0 beta" as the two fixed words:
// up to four dot-separated numbers, each read up to its first non-digit
// (missing ones are 0).  False when a number exceeds 65535.
bool VersionNumbers(const std::string& text, uint32_t& high, uint32_t& low);
