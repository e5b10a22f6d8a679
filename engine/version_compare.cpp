#include "engine/version_compare.h"

#include <stdint.h>

namespace {

// Numbers beyond this many are not told apart; version texts have a handful.
const int kMaxVersionNumbers = 32;

struct ParsedVersion {
    uint32_t numbers[kMaxVersionNumbers];
    int count = 0;
    char suffix = 0;  // the last ASCII letter met; 0 when none
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

void AddNumber(ParsedVersion& v, uint32_t n) {
    if (v.count < kMaxVersionNumbers) v.numbers[v.count++] = n;
}

ParsedVersion ParseVersion(const char* text) {
    ParsedVersion v;
    if (!text) return v;
    // A leading dot stands for a first number 0 (".5" is 0.5).
    if (*text == '.') AddNumber(v, 0);
    for (const char* p = text; *p;) {
        if (IsDigit(*p)) {
            uint32_t n = 0;
            for (; IsDigit(*p); ++p) {
                // Saturate instead of wrapping, so a huge number stays huge.
                n = n > (UINT32_MAX - 9) / 10 ? UINT32_MAX : n * 10 + uint32_t(*p - '0');
            }
            AddNumber(v, n);
            continue;
        }
        if (IsLetter(*p)) v.suffix = *p;
        ++p;
    }
    return v;
}

}  // namespace

int CompareVersions(const char* a, const char* b) {
    ParsedVersion left = ParseVersion(a);
    ParsedVersion right = ParseVersion(b);
    for (int i = 0; i < left.count && i < right.count; ++i) {
        if (left.numbers[i] != right.numbers[i]) return left.numbers[i] < right.numbers[i] ? -1 : 1;
    }
    if (left.count != right.count) return left.count < right.count ? -1 : 1;
    unsigned char ls = static_cast<unsigned char>(left.suffix);
    unsigned char rs = static_cast<unsigned char>(right.suffix);
    if (ls != rs) return ls < rs ? -1 : 1;
    return 0;
}
