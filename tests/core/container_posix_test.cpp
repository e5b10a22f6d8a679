// Fatal reports of the containers, checked in child processes: the strict
// index text with the element type's run-time name, and the internal fatal
// error of each operation a hash table does not support.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "core/nr_hashtable.h"
#include "core/nr_list.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

namespace {

// The fatal text as a regular expression: brackets escaped, CR LF kept.
std::string IndexText(const char* typeName, int index, int maxIndex) {
    return std::string("Vector<") + typeName + ">\\[" + std::to_string(index) +
           "\\]\r\nmax_index = " + std::to_string(maxIndex);
}

std::string InternalText(int line) {
    return "Internal Fatal Error\r\nModule: nr_core\r\nLine: " + std::to_string(line);
}

}  // namespace

TEST(ContainerDeathTest, StrictIndexNamesTheElementType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // GCC's run-time type information spells String as "6String".
    EXPECT_STREQ("6String", typeid(String).name());
    Vector<String> three;
    three.Add(String("a"));
    three.Add(String("b"));
    three.Add(String("c"));
    Vector<String> empty;
    List<String> list;
    list.Add(String("a"));
    Vector<int> values;

    EXPECT_EXIT(three.At(3), testing::ExitedWithCode(1), IndexText("6String", 3, 2));
    EXPECT_EXIT(three[-1], testing::ExitedWithCode(1), IndexText("6String", -1, 2));
    EXPECT_EXIT(empty[0], testing::ExitedWithCode(1), IndexText("6String", 0, -1));
    // The same text for every kind; the name is the element type's.
    EXPECT_EXIT(list.At(1), testing::ExitedWithCode(1), IndexText("6String", 1, 0));
    EXPECT_EXIT(values[0], testing::ExitedWithCode(1), IndexText(typeid(int).name(), 0, -1));
}

TEST(ContainerDeathTest, UnsupportedHashTableOperations) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HashTable<int, String> table;
    table.Set(String("a"), 1);
    table.Set(String("b"), 2);
    Container<Bucket<int, String>>& c = table;
    Bucket<int, String> entry(3, String("c"));
    struct Case {
        int line;
        void (*call)(Container<Bucket<int, String>>&, Bucket<int, String>&);
    } cases[] = {
        {kLineHashInsertCopy, [](Container<Bucket<int, String>>& t, Bucket<int, String>& e) { t.InsertAt(0, e); }},
        {kLineHashInsertMove,
         [](Container<Bucket<int, String>>& t, Bucket<int, String>& e) {
             t.InsertAt(0, static_cast<Bucket<int, String>&&>(e));
         }},
        {kLineHashRemoveRange, [](Container<Bucket<int, String>>& t, Bucket<int, String>&) { t.RemoveRange(0, 1); }},
        {kLineHashMove, [](Container<Bucket<int, String>>& t, Bucket<int, String>&) { t.Move(0, 1); }},
        {kLineHashSwap, [](Container<Bucket<int, String>>& t, Bucket<int, String>&) { t.Swap(0, 1); }},
        {kLineHashRotateLeft, [](Container<Bucket<int, String>>& t, Bucket<int, String>&) { t.RotateLeft(1); }},
        {kLineHashRotateRight, [](Container<Bucket<int, String>>& t, Bucket<int, String>&) { t.RotateRight(1); }},
        {kLineHashSort,
         [](Container<Bucket<int, String>>& t, Bucket<int, String>&) {
             t.Sort([](const Bucket<int, String>&, const Bucket<int, String>&) { return 0; });
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EXIT(k.call(c, entry), testing::ExitedWithCode(1), InternalText(k.line) + "\n");
    }
}
