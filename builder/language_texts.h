// language_texts.h - the built-in language tables: for every `LanguageText`
// id the installer and uninstaller show, a text worded for its use, with
// its format placeholders (%s, %d, %u, %c) in the order the program passes
// them.  English and German are built in; a project starts a language from
// one of them and may override any text.  Texts are UTF-8 here; the builder
// converts them to the language's code page.
#pragma once

#include <string>

struct LanguageTextEntry {
    int id;
    const char* text;
};

struct BuiltInLanguage {
    const char* name;        // the language name stored in the script
    const char* code;        // the short name a project may use
    int codePage;            // the Windows ANSI code page of its texts
    const LanguageTextEntry* texts;
    int count;
};

// Number of text ids of the built-in tables (one more than the highest id).
const int kBuiltInTextCount = 105;

const BuiltInLanguage& EnglishLanguage();
const BuiltInLanguage& GermanLanguage();

// The built-in language named `name` (its name or code, ASCII case
// ignored), or null.
const BuiltInLanguage* FindBuiltInLanguage(const std::string& name);

// The text of `id` in `language`, or null when the table has none.
const char* BuiltInText(const BuiltInLanguage& language, int id);
