// The window-free rules of the folder and progress pages: Start-menu names
// OK accepts, the placement of the progress page, the drive letter of a
// typed path and the space-line texts.
#include <gtest/gtest.h>

#include <string>

#include "ui/page_rules.h"
#include "ui/wizard_pages.h"

namespace {

TEST(StartMenuName, ForbiddenCharactersAndBackslashRules) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"Tools\\Backup", true}, {"", true},         {"Tools", true},         {"Tools\\", true},
        {"A B\\C-D (x)", true},  {"\\Tools", false}, {"Tools\\\\Backup", false}, {"\\", false},
        {"A:B", false},          {"a/b", false},     {"a\"b", false},         {"a<b", false},
        {"a>b", false},          {"a|b", false},     {"a*b", false},          {"a?b", false},
        {"a;b", false},          {"Tools\\\\", false}, {"\xE4\xF6\\\xFC", true},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidStartMenuName(c.name), c.valid) << c.name;
}

TEST(PagePlacement, CodesAlignOrKeepEachAxis) {
    const PageRect area = {100, 50, 1100, 850};  // 1000 x 800
    const PageRect page = {300, 400, 500, 550};  // 200 x 150
    struct Case {
        uint32_t code;
        PageRect expected;
    };
    const Case cases[] = {
        {0, {300, 400, 500, 550}},    {1, {100, 400, 300, 550}},   {2, {900, 400, 1100, 550}},
        {3, {500, 400, 700, 550}},    {8, {300, 50, 500, 200}},    {16, {300, 700, 500, 850}},
        {24, {300, 375, 500, 525}},   {9, {100, 50, 300, 200}},    {27, {500, 375, 700, 525}},
        {18, {900, 700, 1100, 850}},  {4, {300, 400, 500, 550}},   {0xFFFFFFE4u, {300, 400, 500, 550}},
        {0xFFFFFFFFu, {500, 375, 700, 525}},
    };
    for (const Case& c : cases) {
        PageRect placed = PlacePageRect(page, area, c.code);
        EXPECT_EQ(placed.left, c.expected.left) << c.code;
        EXPECT_EQ(placed.top, c.expected.top) << c.code;
        EXPECT_EQ(placed.right, c.expected.right) << c.code;
        EXPECT_EQ(placed.bottom, c.expected.bottom) << c.code;
    }
    // A page larger than the area keeps its size; centring puts it half
    // outside on each side.
    PageRect large = PlacePageRect({0, 0, 1200, 900}, area, 27);
    EXPECT_EQ(large.left, 0);
    EXPECT_EQ(large.top, 0);
    EXPECT_EQ(large.right - large.left, 1200);
}

TEST(TypedPath, DriveLetter) {
    struct Case {
        const char* path;
        char drive;
    };
    const Case cases[] = {
        {"C:\\Program Files", 'C'}, {"d:\\x", 'D'}, {"z:", 'Z'}, {"C", 0},   {"", 0},
        {"\\\\server\\share", 0},    {"1:\\x", 0},   {":\\x", 0}, {"\\x", 0}, {"relative\\C:", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TypedPathDrive(c.path), c.drive) << c.path;
}

TEST(SpaceLine, LabelSpaceAndSize) {
    EXPECT_STREQ(SpaceLine("Needed:", 0).Text(), "Needed: 0 bytes");
    EXPECT_STREQ(SpaceLine("Needed:", 1536).Text(), "Needed: 1.50 KB");
    EXPECT_STREQ(SpaceLine("Free:", int64_t(5) << 30).Text(), "Free: 5.00 GB");
    EXPECT_STREQ(SpaceLine("", 1023).Text(), " 1023 bytes");
}

}  // namespace
