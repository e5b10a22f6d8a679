#include "ui/language_choice.h"

#include "ui/ui_texts.h"

namespace {

// The first name beginning with `prefix`; -1 when none does or the prefix
// is empty.
int FindByPrefix(const Vector<String>& languages, const String& prefix) {
    if (prefix.IsEmpty()) return -1;
    for (int32_t i = 0; i < languages.Count(); ++i) {
        if (languages[i].BeginsWith(prefix.Text(), true)) return i;
    }
    return -1;
}

}  // namespace

String LanguagePrefixOfNativeName(const String& nativeName) {
    String prefix(nativeName);
    int32_t bracket = prefix.FindChar('(');
    if (bracket >= 0) prefix.EraseFrom(bracket);
    prefix.TrimRightChar(' ');
    return prefix;
}

int PreselectedLanguage(const Vector<String>& languages, const String& nativeName) {
    int index = FindByPrefix(languages, LanguagePrefixOfNativeName(nativeName));
    if (index < 0) index = FindByPrefix(languages, String(kFallbackLanguageName));
    return index < 0 ? 0 : index;
}

int ClampLanguageIndex(int index, int count) {
    if (count <= 0 || index < 0) return 0;
    return index >= count ? count - 1 : index;
}
