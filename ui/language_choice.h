// Which entry the language page pre-selects and keeps: the user's language
// (the system's native name of it, cut at its first "(" and stripped of
// trailing spaces) found by prefix among the script's language names
// (ASCII letters compared without case), else "English", else the first
// entry. Portable: the page reads the system's name and shows the list.
#pragma once

#include "core/nr_string.h"
#include "core/nr_vector.h"

// "Deutsch (Deutschland)" gives "Deutsch".
String LanguagePrefixOfNativeName(const String& nativeName);
// The index to pre-select (0 for an empty list).
int PreselectedLanguage(const Vector<String>& languages, const String& nativeName);
// An index kept within the list (0 for an empty list).
int ClampLanguageIndex(int index, int count);
