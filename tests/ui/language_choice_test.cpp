// Which language the language page pre-selects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/language_choice.h"

namespace {

Vector<String> Names(const std::vector<const char*>& names) {
    Vector<String> list;
    for (const char* name : names) *list.AddDefault() = name;
    return list;
}

TEST(LanguageChoice, NativeNamePrefix) {
    EXPECT_EQ(std::string(LanguagePrefixOfNativeName("Deutsch (Deutschland)").Text()), "Deutsch");
    EXPECT_EQ(std::string(LanguagePrefixOfNativeName("English   ").Text()), "English");
    EXPECT_EQ(std::string(LanguagePrefixOfNativeName("Portugu\xEAs (Brasil) (x)").Text()), "Portugu\xEAs");
    EXPECT_EQ(std::string(LanguagePrefixOfNativeName("(none)").Text()), "");
}

TEST(LanguageChoice, Preselection) {
    struct Case {
        std::vector<const char*> languages;
        const char* nativeName;
        int expected;
    };
    const Case cases[] = {
        {{"English", "Deutsch"}, "Deutsch (Deutschland)", 1},
        {{"English", "Deutsch (Schweiz)"}, "Deutsch", 1},  // found by prefix
        {{"English", "deutsch"}, "DEUTSCH", 1},            // ASCII case ignored
        {{"Deutsch", "English"}, "Fran\xE7" "ais (France)", 1},  // no match: "English"
        {{"Deutsch", "English (UK)"}, "Svenska", 1},
        {{"Deutsch", "Italiano"}, "Svenska", 0},           // neither: the first
        {{"Deutsch", "English"}, "", 1},                   // no name: "English"
        {{"Deutsch", "English"}, "(x)", 1},
        {{}, "Deutsch", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nativeName);
        EXPECT_EQ(PreselectedLanguage(Names(c.languages), c.nativeName), c.expected);
    }
}

TEST(LanguageChoice, IndexKeptInRange) {
    EXPECT_EQ(ClampLanguageIndex(-1, 3), 0);
    EXPECT_EQ(ClampLanguageIndex(0, 3), 0);
    EXPECT_EQ(ClampLanguageIndex(2, 3), 2);
    EXPECT_EQ(ClampLanguageIndex(3, 3), 2);
    EXPECT_EQ(ClampLanguageIndex(5, 0), 0);
}

}  // namespace
