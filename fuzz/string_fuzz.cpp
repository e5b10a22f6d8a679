// Fuzzes String's splitting, line and token popping, replacing and number
// parsing on arbitrary bytes; every result must stay a sound String.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "core/nr_string.h"

namespace {

// Plain replace-every-occurrence, left to right, never rescanning.
std::string ReferenceReplace(const std::string& text, const std::string& search,
                             const std::string& replacement, int32_t* found) {
    *found = 0;
    if (search.empty()) return text;
    std::string out;
    size_t from = 0;
    for (;;) {
        size_t hit = text.find(search, from);
        if (hit == std::string::npos) break;
        ++*found;
        out.append(text, from, hit - from);
        out += replacement;
        from = hit + search.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

void Check(const String& s) {
    if (s.CheckIntegrity() != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // Header: option bits, separator, search length, replacement length.
    const uint8_t header[4] = {data[0], data[1], data[2], data[3]};
    uint32_t options = header[0];
    char separators[3] = {static_cast<char>(data[1]), ',', 0};
    size_t searchLength = data[2] % 8;
    size_t replacementLength = data[3] % 8;
    data += 4;
    size -= 4;
    if (searchLength + replacementLength > size) return 0;
    String search(data, static_cast<int32_t>(searchLength));
    String replacement(data + searchLength, static_cast<int32_t>(replacementLength));
    const uint8_t* body = data + searchLength + replacementLength;
    int32_t bodyLength = static_cast<int32_t>(size - searchLength - replacementLength);
    String text(body, bodyLength);

    int32_t elements = text.SplitEach(separators, options & (kSplitWide | kSplitBackslash),
                                      [](void*, String& element) { Check(element); }, nullptr);
    if (elements < 0) abort();

    String copy(text);
    int32_t found = copy.ReplaceAll(search, replacement,
                                    options & (kFindNoCase | kFindWholeWord | kFindWildcard |
                                               kFindSkipQuoted | kFindFirstOnly),
                                    header[0] % 5, header[1] % 3, 1 + header[2] % 50);
    Check(copy);
    if (!(options & kFindFirstOnly) && found > 0 && !(options & kFindWildcard) &&
        search.Length() == replacement.Length() && copy.Length() != text.Length()) {
        abort();
    }
    {
        // Without options the result must match the plain model exactly.
        String plain(text);
        int32_t n = plain.ReplaceAll(search, replacement);
        int32_t expectedFound = 0;
        std::string expected = ReferenceReplace(std::string(text.Text(), text.Length()),
                                                std::string(search.Text(), search.Length()),
                                                std::string(replacement.Text(), replacement.Length()),
                                                &expectedFound);
        Check(plain);
        if (n != expectedFound || expected != std::string(plain.Text(), plain.Length())) abort();
    }
    copy.NormalizeLineEnds();
    Check(copy);
    if (copy.Find(search, 0, options & 0x4037) > copy.Length()) abort();

    String lines(text);
    int guard = 0;
    while (!lines.IsEmpty() && guard++ < 100000) {
        String line = lines.PopLine();
        Check(line);
        Check(lines);
        String token = lines.PopQuotedToken(0, '"');
        Check(token);
    }
    if (!lines.IsEmpty()) abort();

    int32_t position = 0;
    text.ParseInt32(position, options & 0x3F);
    if (position < 0 || position > text.Length()) abort();
    text.ToDouble();
    text.ToBool();
    text.IncrementTrailingNumber(header[3], 2, options & 1);
    Check(text);
    text.Unquote();
    Check(text);
    return 0;
}
