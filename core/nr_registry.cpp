// Registry texts and the parts of registry access that need no registry:
// the root table, parsing of path texts, REG_MULTI_SZ encoding and the
// value record.
#include <string.h>

#include "core/nr_registry.h"

const char* const kRegistryErrorCaption = "Registry Error";

// The second and third %s stand side by side because a key path ends in its own backslash, as
// RegistryKey::Path() does.
const char* const kRegistryRequiredValueText =
    "The following registry key is required by %s, but is invalid or does not exist:\n\n%s%s\n\n"
    "If you have tried moving this program to a different computer by copying files, this will "
    "not work.  This program must be reinstalled.";

// Rows are indexed by RegistryRootId, so their order must match the enum.
const RegistryRoot kRegistryRoots[kRootCount] = {
    {0x80000002u, "HKEY_LOCAL_MACHINE", "HKLM", "\\HKLM\\", "HKEY_LOCAL_MACHINE\\"},
    {0x80000001u, "HKEY_CURRENT_USER", "HKCU", "\\HKCU\\", "HKEY_CURRENT_USER\\"},
    {0x80000000u, "HKEY_CLASSES_ROOT", "HKCR", "\\HKCR\\", "HKEY_CLASSES_ROOT\\"},
    {0x80000003u, "HKEY_USERS", "HKU", "\\HKU\\", "HKEY_USERS\\"},
    {0x80000005u, "HKEY_CURRENT_CONFIG", "HKCC", "\\HKCC\\", "HKEY_CURRENT_CONFIG\\"},
    {0x80000006u, "HKEY_DYN_DATA", "HKDD", "\\HKDD\\", ""},
};

HKEY RegistryRootHandle(RegistryRootId id) {
    // The predefined handles are sign-extended 32-bit values.
    intptr_t value = static_cast<int32_t>(kRegistryRoots[id].handleValue);
    // With 64-bit pointers 0x80000002 becomes 0xFFFFFFFF80000002; zero extension would give a
    // different handle.
    return reinterpret_cast<HKEY>(value);
}

namespace {

// Length of `prefix` when the text begins with it (ASCII case ignored), else 0.
size_t MatchPrefixNoCase(const char* text, const char* prefix) {
    size_t n = strlen(prefix);
    for (size_t k = 0; k < n; k++) {
        char a = text[k];
        char b = prefix[k];
        if (a >= 'a' && a <= 'z') {
            a = static_cast<char>(a - 'a' + 'A');
        }
        if (b >= 'a' && b <= 'z') {
            b = static_cast<char>(b - 'a' + 'A');
        }
        // A text shorter than the prefix differs at its ending zero, so the loop stops there and
        // reads nothing beyond it.
        if (a != b || a == 0) {
            return 0;
        }
    }
    return n;
}

// A root name followed by a backslash or the end; the length consumed.
size_t MatchRootName(const char* text, const char* name) {
    size_t n = MatchPrefixNoCase(text, name);
    if (n == 0) {
        return 0;
    }
    // The character after the name decides, so that a longer key name is not taken for a root: for
    // "HKLM", the text "HKLM\Software" gives 5, "HKLM" gives 4 and "HKLMX" gives 0.
    if (text[n] == '\\') {
        return n + 1;
    }
    return text[n] == 0 ? n : 0;
}

}  // namespace

// The table's bracketed form includes both backslashes, so "\hklm\Software\A" leaves "Software\A",
// while "\HKLM" without the second backslash is refused. On failure root and rest are left
// untouched.
bool ParseBracketedRoot(const char* pathText, RegistryRootId* root, String* rest) {
    if (pathText == nullptr) {
        return false;
    }
    for (int id = 0; id < kRootCount; id++) {
        size_t n = MatchPrefixNoCase(pathText, kRegistryRoots[id].bracketed);
        if (n > 0) {
            *root = static_cast<RegistryRootId>(id);
            *rest = pathText + n;
            return true;
        }
    }
    return false;
}

bool ParseNamedRoot(const char* pathText, RegistryRootId* root, String* rest) {
    if (pathText == nullptr) {
        return false;
    }
    // Just one leading backslash is skipped; with two, the second one stays in the text and no
    // root name matches.
    const char* text = pathText[0] == '\\' ? pathText + 1 : pathText;
    for (int id = 0; id < kRootCount; id++) {
        size_t n = MatchRootName(text, kRegistryRoots[id].longName);
        if (n == 0) {
            n = MatchRootName(text, kRegistryRoots[id].shortName);
        }
        if (n > 0) {
            *root = static_cast<RegistryRootId>(id);
            *rest = text + n;
            return true;
        }
    }
    return false;
}

// The zeros are counted in the String's length: the items "a" and "b" give the 5 bytes a, 0, b, 0,
// 0. An empty list gives a single zero byte.
String EncodeRegistryList(const Vector<String>& items, uint32_t options) {
    String data;
    bool quote = (options & kRegQuoteItems) != 0;
    for (int32_t k = 0; k < items.Count(); k++) {
        if (quote) {
            data.AppendChar('"');
        }
        data.Append(items.At(k));
        if (quote) {
            data.AppendChar('"');
        }
        data.AppendChar(0);
    }
    data.AppendChar(0);
    return data;
}

// The 5 bytes a, 0, b, 0, 0 give "a" and "b". A zero between filled items counts as an empty item:
// a, 0, 0, b, 0, 0 gives "a", "" and "b". Data lacking one or both closing zeros still yields its
// last item.
void DecodeRegistryList(const String& data, Vector<String>& items, uint32_t options) {
    items.Clear();
    int32_t end = data.Length();
    // The list's own terminator; an item's terminator before it then ends
    // the last item.
    if (end > 0 && data.CharAt(end - 1) == 0) {
        end--;
    }
    const char* bytes = data.Text();
    // Only zero bytes: the empty list, however many terminators it carries.
    bool allZero = true;
    // With end at 0 the loop does not run and allZero stays true, so empty data also takes the
    // early return.
    for (int32_t k = 0; k < end && allZero; k++) {
        allZero = bytes[k] == 0;
    }
    if (allZero) {
        return;
    }
    int32_t start = 0;
    while (start < end) {
        int32_t stop = start;
        // The bound is needed because the last item may have no zero before end.
        while (stop < end && bytes[stop] != 0) {
            stop++;
        }
        String item(bytes + start, stop - start);
        // A lone quote character is not a pair, so items shorter than two characters are kept as
        // they are.
        if ((options & kRegUnquoteItems) != 0 && item.Length() >= 2) {
            item.StripEnclosing('"');
        }
        items.Add(static_cast<String&&>(item));
        // Steps over the item's zero; after an item that ran up to end, start passes end and the
        // loop finishes.
        start = stop + 1;
    }
}

// Sets kind and type together, so the record describes itself as a REG_DWORD would be read; the
// text stays empty.
RegistryValue RegistryValue::Integer(int32_t value) {
    RegistryValue v;
    v.kind = kRegValueInteger;
    v.integer = value;
    v.type = kRegTypeDword;
    return v;
}

RegistryValue RegistryValue::Text(const String& value) {
    RegistryValue v;
    v.kind = kRegValueText;
    v.text = value;
    v.type = kRegTypeSz;
    return v;
}

// Restores the state the constructor sets up, so a record can be reused without keeping parts of
// an earlier value.
void RegistryValue::Clear() {
    kind = kRegValueAbsent;
    integer = 0;
    text.Clear();
    type = 0;
}
