// The built-in language tables: every text id the installer and the
// uninstaller show is there in both languages, with the placeholders the
// program passes, in its order.
#include <gtest/gtest.h>

#include <set>

#include <fstream>
#include <sstream>

#include "builder/language_texts.h"
#include "builder/option_names.h"

namespace {

// Ids the program uses, with the conversions it fills (in order).
const struct {
    int id;
    const char* placeholders;
} kUsedTexts[] = {
    {0, ""}, {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {9, ""}, {10, "s"}, {11, ""},
    {12, "s"}, {13, "d"}, {14, ""}, {15, ""}, {16, "c"}, {17, ""}, {18, "s"}, {19, "ucu"}, {20, ""}, {21, ""},
    {22, "s"}, {23, "s"}, {24, ""}, {25, ""}, {26, "dc"}, {27, ""}, {28, ""}, {29, ""}, {30, ""}, {31, ""},
    {32, ""}, {33, ""}, {34, ""}, {35, ""}, {37, ""}, {38, "s"}, {39, ""}, {40, "s"}, {41, ""}, {42, ""},
    {43, ""}, {44, ""}, {45, ""}, {46, ""}, {47, ""}, {48, ""}, {49, ""}, {50, ""}, {51, ""}, {52, ""},
    {53, ""}, {54, ""}, {55, ""}, {56, "s"}, {57, ""}, {58, ""}, {59, "s"}, {61, "s"}, {62, ""}, {65, ""},
    {66, ""}, {67, ""}, {68, ""}, {69, ""}, {70, ""}, {71, ""}, {72, ""}, {73, "s"}, {74, ""}, {77, ""},
    {78, ""}, {79, ""}, {80, ""}, {81, ""}, {82, ""}, {83, ""}, {84, ""}, {85, ""}, {86, ""}, {87, ""},
    {88, ""}, {89, ""}, {90, ""}, {91, ""}, {92, ""}, {93, ""}, {94, ""}, {95, ""}, {96, "c"}, {98, ""},
    {99, "s"}, {100, ""}, {101, ""}, {103, ""}, {104, ""},
};

// Texts a language may leave empty (a project gives them).
const std::set<int> kMayBeEmpty = {63, 64};

std::string Conversions(const char* text)
{
    std::string found;
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        if (p[1] != '\0')
            found.push_back(*++p);
    }
    return found;
}

}  // namespace

TEST(LanguageTexts, EveryUsedIdWithItsPlaceholders)
{
    for (const BuiltInLanguage* language : {&EnglishLanguage(), &GermanLanguage()}) {
        SCOPED_TRACE(language->name);
        std::set<int> seen;
        for (int i = 0; i < language->count; ++i) {
            EXPECT_TRUE(seen.insert(language->texts[i].id).second) << "id " << language->texts[i].id << " twice";
            EXPECT_LT(language->texts[i].id, kBuiltInTextCount);
        }
        for (const auto& used : kUsedTexts) {
            SCOPED_TRACE(used.id);
            const char* text = BuiltInText(*language, used.id);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(Conversions(text), used.placeholders);
            if (!kMayBeEmpty.count(used.id)) {
                EXPECT_STRNE(text, "");
            }
        }
    }
}

TEST(LanguageTexts, FoundByNameOrCode)
{
    EXPECT_EQ(FindBuiltInLanguage("english"), &EnglishLanguage());
    EXPECT_EQ(FindBuiltInLanguage("de"), &GermanLanguage());
    EXPECT_EQ(FindBuiltInLanguage("German"), &GermanLanguage());
    EXPECT_EQ(FindBuiltInLanguage("Klingon"), nullptr);
}

TEST(ProjectReference, NamesEveryFlag)
{
    std::ifstream in(std::string(OST_SOURCE_DIR) + "/docs/project-file.md");
    std::stringstream text;
    text << in.rdbuf();
    for (const OptionTable* table : {&ProductFlagNames(), &InstallOptionNames(), &FileKindNames()})
        for (int i = 0; i < table->count; ++i)
            EXPECT_NE(text.str().find(std::string("`") + table->entries[i].name + "`"), std::string::npos)
                << table->entries[i].name;
}
