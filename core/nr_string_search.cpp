// String: searching, replacing every occurrence, trimming and quoting,
// splitting and tokens, line ends and ASCII case. Searches run over 1-byte
// units (8-bit text) or 2-byte units (UTF-16 content) with one code path.
#include <string.h>

#include "core/nr_memory.h"
#include "core/nr_string.h"

// Fixed texts of this module.
static const char kWhiteSpace[] = " \r\n\t";
static const char kCrLf[] = "\r\n";

namespace {

// The offset counts bytes, not units. A 2-byte unit is put together low byte first, so the pointer
// needs no alignment: the bytes 0x41 0x00 give 0x41, and ASCII comparisons work alike for both
// widths. Reading through unsigned char keeps bytes from 0x80 up from turning negative.
inline uint32_t UnitAt(const char* p, int32_t offset, int unit) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p) + offset;
    return unit == 1 ? b[0] : static_cast<uint32_t>(b[0] | (b[1] << 8));
}

inline void PutUnit(char* p, int32_t offset, uint32_t value, int unit) {
    p[offset] = static_cast<char>(value & 0xFF);
    if (unit == 2) p[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Folds ASCII letters only; every other unit, accented letters included, compares by its exact
// value even in a search without case.
inline uint32_t FoldUnit(uint32_t c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Units from 0x80 up have no classification here, so the caller's option decides whether they
// count as letters.
inline bool IsWordUnit(uint32_t c, bool highBytesAreWords) {
    if (c >= 0x80) return highBytesAreWords;
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline bool IsWhiteSpace(uint32_t c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int32_t TextLength(const char* text) {
    if (text == nullptr) return 0;
    size_t n = strlen(text);
    // The clamp keeps a huge size_t from wrapping to a negative length in the cast.
    return n > static_cast<size_t>(kToEnd) ? kToEnd : static_cast<int32_t>(n);
}

// Counts 2-byte units, not bytes. The bound at half of kToEnd lets callers double the result
// without overflowing.
int32_t WideTextLength(const uint16_t* text) {
    if (text == nullptr) return 0;
    int32_t n = 0;
    while (text[n] != 0 && n < kToEnd / 2) ++n;
    return n;
}

// Lengths beyond what a String can hold go the out-of-memory road.
int32_t CheckedLength(int64_t n) {
    if (n > kToEnd - 2) {
        // The loop means that this function does not return for an oversized length, even if the
        // handler itself comes back.
        for (;;) HandleOutOfMemory(static_cast<size_t>(n));
    }
    return static_cast<int32_t>(n);
}

// Membership in a set of bytes given as a text; a zero byte is never in it.
bool InSet(const char* set, int32_t setLength, uint32_t c) {
    // The set holds single bytes while c may be a 2-byte unit, so a unit of 0x100 or more cannot
    // match. The cast to unsigned makes set bytes from 0x80 up comparable with c.
    for (int32_t k = 0; k < setLength; ++k) {
        if (static_cast<unsigned char>(set[k]) == c) return true;
    }
    return false;
}

struct Needle {
    const char* bytes;
    int32_t length;  // bytes
    uint32_t options;
    int unit;
};

// Reads the hay without a bounds check: the caller must make sure that the whole match fits behind
// pos. With kFindAnyOf the needle is a set and one unit of the hay is tested; the wildcard option
// has no effect then.
bool MatchAt(const char* hay, int32_t pos, const Needle& n) {
    bool noCase = (n.options & kFindNoCase) != 0;
    if (n.options & kFindAnyOf) {
        uint32_t c = UnitAt(hay, pos, n.unit);
        for (int32_t j = 0; j < n.length; j += n.unit) {
            uint32_t s = UnitAt(n.bytes, j, n.unit);
            if (noCase ? FoldUnit(c) == FoldUnit(s) : c == s) return true;
        }
        return false;
    }
    bool wildcard = (n.options & kFindWildcard) != 0;
    for (int32_t j = 0; j < n.length; j += n.unit) {
        uint32_t s = UnitAt(n.bytes, j, n.unit);
        // A "?" accepts whatever unit stands there, so "a?c" matches "abc" and also "a?c".
        if (wildcard && s == '?') continue;
        uint32_t c = UnitAt(hay, pos + j, n.unit);
        if (noCase ? FoldUnit(c) != FoldUnit(s) : c != s) return false;
    }
    return true;
}

bool WordBoundsHold(const char* hay, int32_t length, int32_t pos, int32_t matchLength,
                    const Needle& n) {
    if (!(n.options & kFindWholeWord)) return true;
    bool high = (n.options & kFindHighWordChars) != 0;
    // The start and the end of the text count as word bounds. Searching "cat" in "concat" gives
    // pos 3 with "n" before it, so the match is refused; in "a cat" the space before and the text
    // end after let it pass.
    if (pos >= n.unit && IsWordUnit(UnitAt(hay, pos - n.unit, n.unit), high)) return false;
    int32_t end = pos + matchLength;
    if (end + n.unit <= length && IsWordUnit(UnitAt(hay, end, n.unit), high)) return false;
    return true;
}

// The substring search behind Find, FindChar, FindLastChar and ReplaceAll.
// Lengths and positions are in bytes; positions are multiples of the unit.
int32_t FindUnits(const char* hay, int32_t length, const char* needle, int32_t needleLength,
                  int32_t start, uint32_t options, int unit) {
    if (hay == nullptr || needle == nullptr) return -1;
    // An odd last byte cannot form a 2-byte unit, so it is left out of the search on both sides.
    // An empty needle finds nothing rather than matching everywhere.
    length -= length % unit;
    needleLength -= needleLength % unit;
    if (length <= 0 || needleLength <= 0) return -1;
    Needle n = {needle, needleLength, options, unit};
    // With kFindAnyOf a match covers one unit however long the set is; this length also decides
    // the last possible position, the word bounds and the returned end.
    int32_t matchLength = (options & kFindAnyOf) ? unit : needleLength;
    int32_t last = length - matchLength;
    if (last < 0) return -1;
    bool skipQuoted = (options & kFindSkipQuoted) != 0;
    int32_t result = -1;
    if (!(options & kFindBackward)) {
        int32_t pos = start < 0 ? 0 : start;
        // A start in the middle of a unit moves up to the next unit here, and down to the previous
        // one in a backward search, so neither direction compares halves of two units.
        if (pos % unit != 0) pos += unit - pos % unit;
        while (pos <= last) {
            // A quoted section is jumped over as a whole, so a match cannot begin at a quote or
            // inside the section. One that begins before the quote may still reach into it. If the
            // quote is never closed, the rest counts as quoted and the search ends.
            if (skipQuoted && UnitAt(hay, pos, unit) == '"') {
                int32_t close = pos + unit;
                while (close < length && UnitAt(hay, close, unit) != '"') close += unit;
                if (close >= length) return -1;
                pos = close + unit;
                continue;
            }
            if (MatchAt(hay, pos, n) && WordBoundsHold(hay, length, pos, matchLength, n)) {
                result = pos;
                break;
            }
            pos += unit;
        }
    } else {
        // A negative start leaves nothing to search backward, while the forward search takes it as
        // 0. A start behind the last fitting position is pulled back: for "abc" in "abcabc" a
        // start of 100 becomes 3, which is the match.
        if (start < 0) return -1;
        int32_t pos = start > last ? last : start;
        pos -= pos % unit;
        while (pos >= 0) {
            // Going backward, the quote met first is taken as the closing one, and the search goes
            // on before its opening partner.
            if (skipQuoted && UnitAt(hay, pos, unit) == '"') {
                int32_t open = pos - unit;
                while (open >= 0 && UnitAt(hay, open, unit) != '"') open -= unit;
                if (open < 0) return -1;
                pos = open - unit;
                continue;
            }
            if (MatchAt(hay, pos, n) && WordBoundsHold(hay, length, pos, matchLength, n)) {
                result = pos;
                break;
            }
            pos -= unit;
        }
    }
    // Gives the position behind the match instead of its start: "abc" in "xabc" returns 4, not 1.
    // The test for a hit comes first so that -1 stays -1.
    if (result >= 0 && (options & kFindReturnEnd)) result += matchLength;
    return result;
}

// Growable list of match positions for ReplaceAll's single rebuild.
struct PositionList {
    // Positions are added in ascending order and do not overlap; both rebuild loops of
    // ReplaceAllUnits depend on that.
    int32_t* items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    ~PositionList() { MemFree(items); }
    void Add(int32_t value) {
        if (count == capacity) {
            capacity = capacity < 16 ? 16 : capacity * 2;
            items = static_cast<int32_t*>(
                MemRealloc(items, static_cast<size_t>(capacity) * sizeof(int32_t)));
        }
        items[count++] = value;
    }
};

}  // namespace

// --- Searching ---

int32_t String::Find(const char* needle, int32_t start, uint32_t options) const {
    return FindUnits(data_, used_, needle, TextLength(needle), start, options, 1);
}

// The stored length is used, so a needle with zero bytes inside is searched in full, unlike the
// text form, which stops at the first zero.
int32_t String::Find(const String& needle, int32_t start, uint32_t options) const {
    return FindUnits(data_, used_, needle.data_, needle.used_, start, options, 1);
}

int32_t String::FindBytes(const void* needle, int32_t length, int32_t start,
                          uint32_t options) const {
    const char* bytes = static_cast<const char*>(needle);
    // kToEnd asks for the length to be measured up to the terminating zero; another length is
    // taken as given, and the bytes may then contain zeros.
    if (length == kToEnd) length = TextLength(bytes);
    return FindUnits(data_, used_, bytes, length, start, options, 1);
}

int32_t String::FindChar(char c, int32_t start, uint32_t options) const {
    // The mask lets only the case and quote options through. Direction, word bounds, wildcard and
    // returned end are dropped, so a search for "?" finds a real question mark.
    return FindUnits(data_, used_, &c, 1, start, options & (kFindNoCase | kFindSkipQuoted), 1);
}

int32_t String::FindLastChar(char c, int32_t start, uint32_t options) const {
    return FindUnits(data_, used_, &c, 1, start,
                     (options & (kFindNoCase | kFindSkipQuoted)) | kFindBackward, 1);
}

int32_t String::FindFirstOf(const char* set, int32_t start) const {
    int32_t setLength = TextLength(set);
    for (int32_t i = start < 0 ? 0 : start; i < used_; ++i) {
        if (InSet(set, setLength, static_cast<unsigned char>(data_[i]))) return i;
    }
    return -1;
}

// An empty or null set contains nothing, so the first byte from start on is returned. Zero bytes
// inside the text also count as outside the set.
int32_t String::FindFirstNotOf(const char* set, int32_t start) const {
    int32_t setLength = TextLength(set);
    for (int32_t i = start < 0 ? 0 : start; i < used_; ++i) {
        if (!InSet(set, setLength, static_cast<unsigned char>(data_[i]))) return i;
    }
    return -1;
}

// Looks only for a byte that could begin a number; no digit has to follow. In "a-b" the result is
// 1.
int32_t String::FindNumber(int32_t start) const {
    for (int32_t i = start < 0 ? 0 : start; i < used_; ++i) {
        char c = data_[i];
        if (IsDigit(c) || c == '+' || c == '-' || c == '.') return i;
    }
    return -1;
}

// By default the result is the position behind the break, that is the start of the next line.
// "\r\n" and "\n\r" count as one break: in "a\r\nb" the result is 3, or 1 with kLineBreakPosition.
int32_t String::FindLineEnd(int32_t start, uint32_t options) const {
    int32_t none = (options & kLineLengthIfNone) ? used_ : -1;
    if (start < 0 || start >= used_) return none;
    for (int32_t i = start; i < used_; ++i) {
        char c = data_[i];
        if ((options & kLineSkipQuoted) && c == '"') {
            int32_t close = i + 1;
            while (close < used_ && data_[close] != '"') ++close;
            // An unclosed quote hides all later breaks, so the answer is the same as for text
            // without a break.
            if (close >= used_) return none;
            i = close;
            continue;
        }
        if (c == '\r' || c == '\n') {
            if (options & kLineBreakPosition) return i;
            char partner = c == '\r' ? '\n' : '\r';
            return (i + 1 < used_ && data_[i + 1] == partner) ? i + 2 : i + 1;
        }
    }
    return none;
}

bool String::Contains(const char* text) const { return Find(text) >= 0; }
bool String::ContainsNoCase(const char* text) const { return Find(text, 0, kFindNoCase) >= 0; }
bool String::ContainsAnyOf(const char* set) const { return FindFirstOf(set) >= 0; }
// True for an empty text too, since no byte breaks the rule; IsBlank follows the same logic.
bool String::ConsistsOf(const char* set) const { return FindFirstNotOf(set) < 0; }
bool String::IsBlank() const { return FindFirstNotOf(kWhiteSpace) < 0; }

// --- Replacing every occurrence ---

int32_t String::ReplaceAll(const char* search, const char* replacement, uint32_t options,
                           int32_t start, int32_t skip, int32_t limit) {
    return ReplaceAllUnits(search, TextLength(search), replacement, TextLength(replacement),
                           options, start, skip, limit, 1);
}

int32_t String::ReplaceAll(const String& search, const String& replacement, uint32_t options,
                           int32_t start, int32_t skip, int32_t limit) {
    return ReplaceAllUnits(search.data_, search.used_, replacement.data_, replacement.used_,
                           options, start, skip, limit, 1);
}

int32_t String::ReplaceAllWide(const uint16_t* search, const uint16_t* replacement,
                               uint32_t options, int32_t start, int32_t skip, int32_t limit) {
    // Start is given in units and the search works in bytes; doubling in 64 bits keeps a large
    // start from overflowing.
    int64_t byteStart = static_cast<int64_t>(start) * 2;
    if (byteStart > kToEnd) byteStart = kToEnd - 1;
    return ReplaceAllUnits(reinterpret_cast<const char*>(search), WideTextLength(search) * 2,
                           reinterpret_cast<const char*>(replacement),
                           WideTextLength(replacement) * 2, options,
                           static_cast<int32_t>(byteStart), skip, limit, 2);
}

// Works in two ways. With equal lengths each match is overwritten at once; otherwise the positions
// are collected first and the text is rebuilt in one pass, so the tail is not moved again for each
// match. The result is the number of matches seen, skipped ones included, or with kFindFirstOnly
// the position of the first one replaced, -1 if none.
int32_t String::ReplaceAllUnits(const char* search, int32_t searchLength, const char* replacement,
                                int32_t replacementLength, uint32_t options, int32_t start,
                                int32_t skip, int32_t limit, int unit) {
    bool firstOnly = (options & kFindFirstOnly) != 0;
    if (search == nullptr || searchLength <= 0 || limit < 1) return firstOnly ? -1 : 0;
    // A null replacement deletes the matches.
    if (replacement == nullptr) replacementLength = 0;
    if (firstOnly) limit = 1;
    // kFindAnyOf, kFindBackward and kFindReturnEnd must not get through: the loop below assumes
    // that a hit is a start position, that it covers searchLength bytes and that the search moves
    // forward.
    uint32_t findOptions = options & (kFindNoCase | kFindWholeWord | kFindWildcard |
                                      kFindSkipQuoted | kFindHighWordChars);
    // Texts taken from the own buffer would change under the edits.
    String searchCopy, replacementCopy;
    // The test covers the allocated range, not just the used part, so a pointer behind the current
    // text is recognised too.
    if (search >= data_ && data_ != nullptr && search < data_ + allocated_) {
        searchCopy.Assign(search, searchLength);
        search = searchCopy.data_;
    }
    if (replacement != nullptr && data_ != nullptr && replacement >= data_ &&
        replacement < data_ + allocated_) {
        replacementCopy.Assign(replacement, replacementLength);
        replacement = replacementCopy.data_;
    }
    bool wildcard = (findOptions & kFindWildcard) != 0;
    bool sameLength = searchLength == replacementLength;
    // One match's replacement, with "?" of the template filled from the
    // bytes the search text's "?" matched at content position m.
    char* expansion = static_cast<char*>(MemAlloc(static_cast<size_t>(replacementLength) + 1));
    // The first "?" of the replacement takes what the first "?" of the search matched, and so on.
    // With search "a?c?" and replacement "?-?", the match "abcd" becomes "b-d". A surplus "?"
    // stays as it is. Since this reads the match from data_, it must run before those bytes are
    // overwritten.
    auto expand = [&](int32_t m) {
        if (replacementLength > 0) memcpy(expansion, replacement, static_cast<size_t>(replacementLength));
        if (!wildcard) return;
        int32_t cursor = 0;
        for (int32_t j = 0; j < replacementLength; j += unit) {
            if (UnitAt(replacement, j, unit) != '?') continue;
            while (cursor < searchLength && UnitAt(search, cursor, unit) != '?') cursor += unit;
            if (cursor >= searchLength) break;
            memcpy(expansion + j, data_ + m + cursor, static_cast<size_t>(unit));
            cursor += unit;
        }
    };

    int32_t found = 0, replaced = 0, firstPosition = -1;
    PositionList positions;
    int32_t pos = start;
    while (replaced < limit) {
        int32_t m = FindUnits(data_, used_, search, searchLength, pos, findOptions, unit);
        if (m < 0) break;
        ++found;
        // Skipped matches raise found but not replaced, so limit counts real replacements only.
        if (found > skip) {
            if (firstPosition < 0) firstPosition = m;
            if (sameLength) {
                expand(m);
                memcpy(data_ + m, expansion, static_cast<size_t>(replacementLength));
            } else {
                positions.Add(m);
            }
            ++replaced;
        }
        // Guards the addition below against overflow.
        if (m > kToEnd - searchLength) break;
        // Going on behind the match means that matches do not overlap ("aa" occurs once in "aaa")
        // and that inserted text is not searched again, so replacing "a" by "aa" comes to an end.
        pos = m + searchLength;
    }

    if (positions.count > 0) {
        int32_t oldLength = used_;
        int32_t delta = replacementLength - searchLength;
        // Replacing "," by ", " in "a,b,c" gives 5 + 2 * 1 = 7. The sum is formed in 64 bits and
        // checked before any byte moves.
        int64_t newLength = oldLength + static_cast<int64_t>(positions.count) * delta;
        CheckedLength(newLength);
        // Shrinking runs from the front. The write position w never passes the match being read,
        // so no unread byte is lost. For "a--b--c" with "--" replaced by "-", w starts at 1,
        // stands at 3 after "b" and ends at 5: "a-b-c".
        if (delta < 0) {
            int32_t w = positions.items[0];
            for (int32_t i = 0; i < positions.count; ++i) {
                int32_t m = positions.items[i];
                expand(m);
                memcpy(data_ + w, expansion, static_cast<size_t>(replacementLength));
                w += replacementLength;
                int32_t from = m + searchLength;
                int32_t to = i + 1 < positions.count ? positions.items[i + 1] : oldLength;
                memmove(data_ + w, data_ + from, static_cast<size_t>(to - from));
                w += to - from;
            }
            SetLength(w);
        } else {
            // Growing runs from the back, because writing from the front would destroy text not
            // yet moved. For "a,b,c" with ", ", "c" goes to 6, the second replacement to 4, "b" to
            // 3 and the first replacement to 1. The text before the first match stays in place.
            GrowForEdit(static_cast<int32_t>(newLength));
            int32_t w = static_cast<int32_t>(newLength);
            int32_t to = oldLength;
            for (int32_t i = positions.count - 1; i >= 0; --i) {
                int32_t m = positions.items[i];
                int32_t from = m + searchLength;
                w -= to - from;
                memmove(data_ + w, data_ + from, static_cast<size_t>(to - from));
                // The tail has just moved to a place behind this match, so the matched bytes are
                // still intact here and can fill the "?" places.
                expand(m);
                w -= replacementLength;
                memcpy(data_ + w, expansion, static_cast<size_t>(replacementLength));
                to = m;
            }
            used_ = static_cast<int32_t>(newLength);
            Terminate();
        }
    }
    MemFree(expansion);
    return firstOnly ? firstPosition : found;
}

// --- Trimming and quoting ---

int32_t String::TrimLeftSet(const char* set) {
    int32_t setLength = TextLength(set);
    int32_t n = 0;
    while (n < used_ && InSet(set, setLength, static_cast<unsigned char>(data_[n]))) ++n;
    if (n > 0) EraseFirst(n);
    return n;
}

int32_t String::TrimRightSet(const char* set) {
    int32_t setLength = TextLength(set);
    int32_t n = 0;
    while (n < used_ && InSet(set, setLength, static_cast<unsigned char>(data_[used_ - 1 - n]))) ++n;
    if (n > 0) EraseLast(n);
    return n;
}

int32_t String::TrimLeft() { return TrimLeftSet(kWhiteSpace); }
int32_t String::TrimRight() { return TrimRightSet(kWhiteSpace); }
// C++ does not fix which of the two calls runs first, and the result does not depend on it: on
// all-blank text the first one removes everything and the other returns 0.
int32_t String::Trim() { return TrimRight() + TrimLeft(); }

int32_t String::TrimLeftChar(char c) {
    int32_t n = 0;
    while (n < used_ && data_[n] == c) ++n;
    if (n > 0) EraseFirst(n);
    return n;
}

int32_t String::TrimRightChar(char c) {
    int32_t n = 0;
    while (n < used_ && data_[used_ - 1 - n] == c) ++n;
    if (n > 0) EraseLast(n);
    return n;
}

// Compares whole units and returns bytes, not units. Since bytes leave in pairs, an odd length
// stays odd, and TrimWide gives the same result whichever side is trimmed first.
int32_t String::TrimWideLeft() {
    int32_t n = 0;
    while (n + 2 <= used_ && IsWhiteSpace(UnitAt(data_, n, 2))) n += 2;
    if (n > 0) EraseFirst(n);
    return n;
}

int32_t String::TrimWideRight() {
    if (used_ % 2 != 0) return 0;  // a trailing odd byte is content, not a unit
    int32_t n = 0;
    while (n + 2 <= used_ && IsWhiteSpace(UnitAt(data_, used_ - 2 - n, 2))) n += 2;
    if (n > 0) EraseLast(n);
    return n;
}

int32_t String::TrimWide() { return TrimWideRight() + TrimWideLeft(); }

bool String::StripEnclosing(char c) {
    // The length test keeps a single quote from serving as both the opening and the closing one.
    if (used_ < 2 || data_[0] != c || data_[used_ - 1] != c) return false;
    EraseLast(1);
    EraseFirst(1);
    return true;
}

// The second trim removes blanks that stood inside the quotes. Only one pair goes: two quotes on
// each side leave one on each side.
void String::Unquote() {
    Trim();
    StripEnclosing('"');
    Trim();
}

void String::CutAtWhiteSpace() {
    // Text that begins with white space becomes empty, so leading blanks must be trimmed first if
    // the first word is wanted.
    int32_t i = FindFirstOf(kWhiteSpace);
    if (i >= 0) EraseFrom(i);
}

// --- Splitting and tokens ---

String String::PopLine() {
    String line;
    for (int32_t i = 0; i < used_; ++i) {
        char c = data_[i];
        // A zero byte ends a line too, but takes no partner along. "\n\n" is two breaks, while
        // "\r\n" and "\n\r" are one. A blank line and an empty text both return an empty string,
        // so a loop over lines has to test this string, not the result.
        if (c != 0 && c != '\r' && c != '\n') continue;
        line.Assign(data_, i);
        int32_t drop = 1;
        if (c != 0 && i + 1 < used_) {
            char partner = c == '\r' ? '\n' : '\r';
            if (data_[i + 1] == partner) drop = 2;
        }
        EraseFirst(i + drop);
        return line;
    }
    line.TakeOver(*this);
    return line;
}

String String::PopUntil(char c) {
    String part;
    // memchr works on the stored length, so a zero byte can be the separator and zeros in the text
    // do not stop the search.
    const void* hit = used_ > 0 ? memchr(data_, c, static_cast<size_t>(used_)) : nullptr;
    if (hit == nullptr) {
        part.TakeOver(*this);
        return part;
    }
    int32_t i = static_cast<int32_t>(static_cast<const char*>(hit) - data_);
    part.Assign(data_, i);
    EraseFirst(i + 1);
    return part;
}

// With "a""b" followed by " c" at position 0, the second of the doubled quotes is erased in place,
// the scan stops at the closing quote at 4, the token is a"b and " c" remains. If no quote stands
// at the position, the result is empty and the text is unchanged.
String String::PopQuotedToken(int32_t position, char quote) {
    String token;
    if (position < 0 || position >= used_ || data_[position] != quote) return token;
    int32_t i = position + 1;
    while (i < used_) {
        if (data_[i] == quote) {
            if (i + 1 < used_ && data_[i + 1] == quote) {
                Erase(i, 1);  // the doubled quote stands for one
                ++i;
                continue;
            }
            break;
        }
        ++i;
    }
    // Without a closing quote the token runs to the end.
    token.Assign(data_ + position + 1, i - position - 1);
    // The token has been copied out by now. The closing quote is removed with it only if there was
    // one; otherwise i already stands at the end of the text.
    Erase(position, (i < used_ ? i + 1 : i) - position);
    return token;
}

bool String::SplitAt(const char* separator, String& left, String& right) const {
    int32_t i = Find(separator);
    if (i < 0) return false;
    // Both parts are built before either output is touched, so left or right may be this very
    // string. When the separator is missing or empty, the outputs keep their old content.
    String l(data_, i);
    String r(Substring(i + TextLength(separator)));
    left.TakeOver(l);
    right.TakeOver(r);
    return true;
}

bool String::SplitAtChar(char c, String& left, String& right) const {
    int32_t i = FindChar(c);
    if (i < 0) return false;
    String l(data_, i);
    String r(Substring(i + 1));
    left.TakeOver(l);
    right.TakeOver(r);
    return true;
}

bool String::SplitAtLastChar(char c, String& left, String& right) const {
    int32_t i = FindLastChar(c);
    if (i < 0) return false;
    String l(data_, i);
    String r(Substring(i + 1));
    left.TakeOver(l);
    right.TakeOver(r);
    return true;
}

bool SplitTextAtLastChar(const char* text, char c, String& left, String& right) {
    // strrchr would find the terminating zero for c == 0, and the right part would then begin
    // behind the text.
    if (text == nullptr || c == 0) return false;
    const char* hit = strrchr(text, c);
    if (hit == nullptr) return false;
    String l(text, static_cast<int32_t>(hit - text));
    String r(hit + 1);
    left.TakeOver(l);
    right.TakeOver(r);
    return true;
}

String String::Substring(int32_t position, int32_t count) const {
    int64_t from = position < 0 ? 0 : position;
    // A negative position uses up part of the count: (-2, 5) gives bytes 0 to 2. The sum is formed
    // in 64 bits so that a very large count does not overflow.
    int64_t to = static_cast<int64_t>(position) + count;
    if (to > used_) to = used_;
    if (to <= from) return String();
    return String(data_ + from, static_cast<int32_t>(to - from));
}

String String::CutRange(int32_t position, int32_t count) {
    int64_t from = position < 0 ? 0 : position;
    int64_t to = static_cast<int64_t>(position) + count;
    if (to > used_) to = used_;
    if (to <= from) return String();
    String part(data_ + from, static_cast<int32_t>(to - from));
    Erase(static_cast<int32_t>(from), static_cast<int32_t>(to - from));
    return part;
}

// Trim, strip one pair of double quotes, collapse doubled quotes and (with
// backslash escapes) decode \n, \r and keep the byte after other backslashes.
static void CleanElement(String& element, uint32_t options, int unit) {
    if (unit == 1) {
        element.Trim();
        element.StripEnclosing('"');
    } else {
        element.TrimWide();
        int32_t units = element.WideLength();
        // At least two units are required, as a lone quote is not a pair.
        if (units >= 2 && element.WideCharAt(0) == '"' && element.WideCharAt(units - 1) == '"') {
            element.EraseLast(2 + element.Length() % 2);
            element.EraseFirst(2);
        }
    }
    bool backslash = (options & kSplitBackslash) != 0;
    int32_t n = element.Length() - element.Length() % unit;
    char* p = element.Data();
    // Each step writes at most as much as it reads, so w never overtakes r and the decoding can
    // work in place. The enclosing quotes must be gone by now, or the closing one could be paired
    // with a quote before it.
    int32_t r = 0, w = 0;
    while (r < n) {
        uint32_t c = UnitAt(p, r, unit);
        bool hasNext = r + unit < n;
        if (c == '"' && hasNext && UnitAt(p, r + unit, unit) == '"') {
            PutUnit(p, w, c, unit);
            r += 2 * unit;
        } else if (backslash && c == '\\') {
            // A backslash at the very end has nothing to escape and is dropped.
            if (hasNext) {
                uint32_t next = UnitAt(p, r + unit, unit);
                PutUnit(p, w, next == 'n' ? '\n' : next == 'r' ? '\r' : next, unit);
                w += unit;
            }
            r += 2 * unit;
            continue;
        } else {
            PutUnit(p, w, c, unit);
            r += unit;
        }
        w += unit;
    }
    if (w < n) element.SetLength(w);
}

// Cuts the text at separators outside quotes, cleans each piece and hands it to the sink in order;
// the result is the number of calls. The length is taken once, so the sink must not change this
// string. Empty text gives no elements, and without separators the whole text is one.
int32_t String::SplitEach(const char* separators, uint32_t options, ElementSink sink,
                          void* context) const {
    int unit = (options & kSplitWide) ? 2 : 1;
    int32_t length = used_ - used_ % unit;
    if (length == 0 || sink == nullptr) return 0;
    int32_t setLength = TextLength(separators);
    bool backslash = (options & kSplitBackslash) != 0;
    auto isSeparator = [&](int32_t at) { return InSet(separators, setLength, UnitAt(data_, at, unit)); };
    int32_t count = 0;
    int32_t start = 0;
    for (;;) {
        while (start < length && UnitAt(data_, start, unit) == ' ') start += unit;
        int32_t e = start;
        if (e < length && UnitAt(data_, e, unit) == '"') {
            e += unit;
            while (e < length) {
                uint32_t c = UnitAt(data_, e, unit);
                // The escaped unit is stepped over, so a quote behind a backslash does not close
                // the section. A backslash as the last unit carries e past the end, hence the
                // clamp afterwards.
                if (backslash && c == '\\') {
                    e += 2 * unit;
                    continue;
                }
                if (c == '"') {
                    if (e + unit < length && UnitAt(data_, e + unit, unit) == '"') {
                        e += 2 * unit;
                        continue;
                    }
                    e += unit;
                    break;
                }
                e += unit;
            }
            if (e > length) e = length;
        }
        // Also runs after a closing quote, so text between it and the separator still belongs to
        // the element. With kSplitBackslash, a\,b stays one element and is cleaned to a,b.
        while (e < length && !isSeparator(e)) {
            if (backslash && UnitAt(data_, e, unit) == '\\') e += unit;
            e += unit;
        }
        if (e > length) e = length;
        String element(data_ + start, e - start);
        CleanElement(element, options, unit);
        sink(context, element);
        ++count;
        if (e >= length) break;
        // "a,b," gives three elements: "a", "b" and an empty one. Without this step the loop would
        // lose the last.
        if (e + unit >= length) {
            // A separator as the last byte leaves one more, empty element.
            String empty;
            sink(context, empty);
            ++count;
            break;
        }
        start = e + unit;
    }
    return count;
}

// --- Line ends ---

int32_t String::CountTrailingLineBreaks() const {
    int32_t count = 0;
    int32_t i = used_;
    while (i > 0) {
        char c = data_[i - 1];
        if (c != '\r' && c != '\n') break;
        char partner = c == '\r' ? '\n' : '\r';
        // Pairs are formed from the end backward: "\n\r\n" is read as "\r\n" and then a lone "\n",
        // which makes two.
        i -= (i >= 2 && data_[i - 2] == partner) ? 2 : 1;
        ++count;
    }
    return count;
}

void String::EnsureTrailingLineBreaks(int32_t n) {
    // Only adds, so text that already has more than n breaks keeps them.
    for (int32_t k = CountTrailingLineBreaks(); k < n; ++k) Append(kCrLf, 2);
}

void String::EnsureEndsWithCrLf() {
    // A lone "\n" at the end is not enough: "a\n" becomes "a\n\r\n".
    if (!EndsWith(kCrLf)) Append(kCrLf, 2);
}

// The first pass counts, the second writes into a buffer of exactly that size, so both must pair
// the bytes in the same way. "\n\r" is a change without growth; a lone "\r" or "\n" adds one byte.
// "a\nb\n\rc\r\n" has 2 changes and grows from 8 to 9 bytes.
int32_t String::NormalizeLineEnds() {
    int32_t changes = 0, extra = 0;
    for (int32_t i = 0; i < used_; ++i) {
        char c = data_[i];
        char next = i + 1 < used_ ? data_[i + 1] : 0;
        if (c == '\r') {
            if (next == '\n') ++i; else { ++changes; ++extra; }
        } else if (c == '\n') {
            ++changes;
            if (next == '\r') ++i; else ++extra;
        }
    }
    if (changes == 0) return 0;
    String result;
    char* out = result.SetLength(CheckedLength(static_cast<int64_t>(used_) + extra));
    int32_t w = 0;
    for (int32_t i = 0; i < used_; ++i) {
        char c = data_[i];
        char next = i + 1 < used_ ? data_[i + 1] : 0;
        if (c == '\r' || c == '\n') {
            out[w++] = '\r';
            out[w++] = '\n';
            char partner = c == '\r' ? '\n' : '\r';
            if (next == partner) ++i;
        } else {
            out[w++] = c;
        }
    }
    TakeOver(result);
    return changes;
}

// --- Case ---

int32_t String::ToUpper() {
    int32_t changed = 0;
    for (int32_t i = 0; i < used_; ++i) {
        if (data_[i] >= 'a' && data_[i] <= 'z') {
            data_[i] = static_cast<char>(data_[i] - ('a' - 'A'));
            ++changed;
        }
    }
    return changed;
}

int32_t String::ToLower() {
    int32_t changed = 0;
    for (int32_t i = 0; i < used_; ++i) {
        if (data_[i] >= 'A' && data_[i] <= 'Z') {
            data_[i] = static_cast<char>(data_[i] + ('a' - 'A'));
            ++changed;
        }
    }
    return changed;
}
