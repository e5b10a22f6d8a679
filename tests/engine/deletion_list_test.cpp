// The conditions of the deletion list as a table: date kinds with and
// without a time, size kinds with 64-bit sizes, unknown kinds, unreadable
// dates. The runs over real files are in deletion_list_win32_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "engine/deletion_list.h"

namespace {

DeletionEntry Entry(const char* spec, int kind, const char* value, uint32_t options = 0) {
    DeletionEntry e;
    e.fileSpec = spec;
    e.conditionKind = uint8_t(kind);
    e.conditionValue = value;
    e.options = options;
    return e;
}

struct ConditionCase {
    int kind;
    const char* value;
    FileStamp written;
    int64_t size;
    bool holds;
};

TEST(DeletionList, ConditionTable) {
    const FileStamp noon = {2021, 3, 15, 12, 0, 0};
    const ConditionCase cases[] = {
        {0, "", noon, 5, true},
        {9, "garbage", noon, 5, true},  // unknown kinds have no condition
        {1, "2021-03-15", noon, 0, true},  // without a time: the date alone
        {1, "2021-03-16", noon, 0, false},
        {1, "2021-03-15 12:00:00", noon, 0, true},
        {1, "2021-03-15 12:00:01", noon, 0, false},
        {2, "2021-03-15", noon, 0, true},
        {2, "2021-03-15 12:00:01", noon, 0, false},
        {2, "2021-03-14", noon, 0, true},
        {3, "2021-03-15", noon, 0, true},
        {3, "2021-03-15 11:59:59", noon, 0, false},
        {3, "2021-03-16", noon, 0, true},
        {4, "1000", noon, 1000, true},
        {4, "1000", noon, 1001, false},
        {5, "1000", noon, 999, false},
        {5, "1000", noon, 1000, true},
        {5, "5000000000", noon, 5000000000LL, true},  // 64-bit sizes
        {6, "1000", noon, 1000, true},
        {6, "1000", noon, 1001, false},
    };
    for (const ConditionCase& c : cases) {
        DeletionCondition condition;
        ASSERT_TRUE(ReadDeletionCondition(Entry("x", c.kind, c.value), condition)) << c.value;
        EXPECT_EQ(DeletionConditionHolds(condition, c.written, c.size), c.holds)
            << "kind " << c.kind << " value " << c.value << " size " << c.size;
    }
    DeletionCondition condition;
    EXPECT_FALSE(ReadDeletionCondition(Entry("x", 2, "not a date"), condition));
    EXPECT_FALSE(ReadDeletionCondition(Entry("x", 1, ""), condition));
}

}  // namespace
