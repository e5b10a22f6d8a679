// Expanding path and pattern lists over a small tree:
//   logs\a.log (1 byte), logs\b.log (2), logs\old.txt (3), logs\sub\c.log (4)
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_filespec.h"
#include "tests/core/file_fixture.h"

namespace {

// Builds the tree afresh for each test and keeps the outcome of the latest Expand call in ok_ and
// messages_, for the test to check afterwards.
class FileSpecTree : public ::testing::Test {
protected:
    void SetUp() override {
        // One call has to make both levels, logs and sub, before files can be written into them.
        // If it fails, the test body is not run.
        ASSERT_TRUE(MakeDirectory(dir_ / "logs\\sub"));
        dir_.Write("logs\\a.log", "a");
        dir_.Write("logs\\b.log", "bb");
        dir_.Write("logs\\old.txt", "ccc");
        dir_.Write("logs\\sub\\c.log", "dddd");
        logs_ = dir_ / "logs";
    }

    // Expands and returns the listed paths relative to logs, sorted.
    std::vector<std::string> Expand(const String& text, uint32_t options = 0,
                                    const String& defaultFolder = String()) {
        Vector<String> files;
        // Expansion appends to the messages it is given, so without this a test would see those of
        // its previous call.
        messages_.Clear();
        ok_ = ExpandFileSpecification(text, files, defaultFolder, options, messages_);
        std::vector<std::string> out;
        for (int32_t i = 0; i < files.Count(); ++i) {
            String name = files[i];
            // A path outside logs doesn't have this prefix and so stays whole, which makes it
            // stand out in a comparison.
            name.RemovePrefix((logs_ + "\\").Text());
            out.push_back(name.Text());
        }
        // The system lists a folder in no promised order.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Joins without a separator, so rest brings its own backslash. With a list such as
    // "\\*.log;old.txt" only the first item becomes absolute.
    String L(const char* rest) const { return logs_ + rest; }

    FileScratchFolder dir_;
    String logs_;
    String messages_;
    // Result of the latest Expand call.
    bool ok_ = false;
};

typedef std::vector<std::string> Names;

TEST_F(FileSpecTree, WildcardsAndNamesOnOneLine) {
    // The bare name after the semicolon is looked up in the folder of the item before it.
    EXPECT_EQ(Expand(L("\\*.log;old.txt")), (Names{"a.log", "b.log", "old.txt"}));
    EXPECT_TRUE(ok_);
    EXPECT_STREQ(messages_.Text(), "");

    Vector<String> files;
    String messages;
    int64_t total = 0;
    EXPECT_TRUE(ExpandFileSpecification(L("\\*.log;old.txt"), files, String(), 0, messages, &total));
    // Sizes of the three listed files: 1 + 2 + 3 bytes.
    EXPECT_EQ(total, 6);
}

TEST_F(FileSpecTree, RecursionByLineSuffixOrItemSuffix) {
    EXPECT_EQ(Expand(L("\\*.log /s")), (Names{"a.log", "b.log", "sub\\c.log"}));
    // " /s" ending the line applies to every item of it ...
    EXPECT_EQ(Expand(L("\\old.txt;c.log /s")), (Names{"old.txt", "sub\\c.log"}));
    // ... " /S" in another case only to the last item, through the listing.
    EXPECT_EQ(Expand(L("\\c.log;*.log /S")), (Names{"a.log", "b.log", "sub\\c.log"}));
    EXPECT_STREQ(messages_.Text(), (String("The file \"") + L("\\c.log") + "\" does not exist.\r\n").Text());
}

TEST_F(FileSpecTree, DuplicatesAreReportedUnlessAllowed) {
    String text = L("\\a.log\r\n") + L("\\*.LOG");
    // The second line matches a.log again, whatever the case of the pattern. The file is listed
    // once, yet the call fails because of the message.
    EXPECT_EQ(Expand(text), (Names{"a.log", "b.log"}));
    EXPECT_FALSE(ok_);
    EXPECT_STREQ(messages_.Text(),
                 (String("The file \"") + L("\\a.log") + "\" occurs more than once.\r\n").Text());
    EXPECT_EQ(Expand(text, kSpecAllowDuplicates), (Names{"a.log", "a.log", "b.log"}));
    EXPECT_TRUE(ok_);
}

TEST_F(FileSpecTree, RelativeItemsAndTheDefaultFolder) {
    EXPECT_EQ(Expand("*.log;old.txt", 0, logs_), (Names{"a.log", "b.log", "old.txt"}));
    EXPECT_EQ(Expand("sub\\*.log", 0, logs_), (Names{"sub\\c.log"}));
    // The second item starts from sub, the folder of the first, so going up one level gives
    // logs\a.log.
    EXPECT_EQ(Expand("sub\\c.log;..\\a.log", 0, logs_), (Names{"a.log", "sub\\c.log"}));
    // Here the default folder itself is sub, and going up from it leads to the same file.
    EXPECT_EQ(Expand("..\\a.log", 0, logs_ + "\\sub"), (Names{"a.log"}));

    String missing = dir_ / "nowhere";
    // A missing default folder is reported even though the absolute item doesn't need it, and that
    // item is still listed.
    EXPECT_EQ(Expand(L("\\a.log"), 0, missing), (Names{"a.log"}));
    EXPECT_STREQ(messages_.Text(),
                 (String("The default directory \"") + missing + "\" does not exist.\r\n").Text());
}

TEST_F(FileSpecTree, EveryMessage) {
    // An empty expected text also means that the call must succeed. Blank lines count towards the
    // line numbers, and a text of a single line gets no number.
    struct Case {
        String text;
        uint32_t options;
        String expected;
    };
    const String none = L("\\none.txt");
    const String noMatch = L("\\*.none");
    const Case cases[] = {
        {"relative\\x.txt", 0,
         "The file specification \"relative\\x.txt\" is not an absolute path.  Please include "
         "the drive and directory.\r\n"},
        {L("\\a.log\r\nrelative\\x.txt"), 0,
         "The file specification \"relative\\x.txt\" on line 2 is not an absolute path.  "
         "Please include the drive and directory.\r\n"},
        {none, 0, String("The file \"") + none + "\" does not exist.\r\n"},
        {noMatch, 0, String("The file specification \"") + noMatch + "\" does not match any files.\r\n"},
        {String("\r\n") + none, 0, String("The file \"") + none + "\" on line 2 does not exist.\r\n"},
        {String("\r\n") + none, kSpecNoLineNumbers, String("The file \"") + none + "\" does not exist.\r\n"},
        {none + "\r\n" + noMatch, kSpecNoMissingMessages, ""},
        {"  \r\n ", kSpecRequireFiles, "No files were specified.\r\n"},
        {"", 0, ""},
        {String(";") + none + "\r\n" + L("\\a.log"), kSpecSkipComments, ""},
    };
    for (const Case& c : cases) {
        Expand(c.text, c.options);
        EXPECT_STREQ(messages_.Text(), c.expected.Text()) << c.text.Text();
        // Success and an empty message text go together in each of these cases, also where an
        // option has silenced the message.
        EXPECT_EQ(ok_, c.expected.IsEmpty()) << c.text.Text();
    }
}

TEST_F(FileSpecTree, MessagesAndListAccumulateUnlessCleared) {
    Vector<String> files;
    String messages("earlier\r\n");
    ExpandFileSpecification(L("\\a.log"), files, String(), 0, messages);
    // A path already in the list counts as listed.
    EXPECT_FALSE(ExpandFileSpecification(L("\\a.log;b.log"), files, String(), 0, messages));
    EXPECT_EQ(files.Count(), 2);
    EXPECT_TRUE(messages.BeginsWith("earlier\r\nThe file \""));
    // With the list cleared first, a.log is no longer a duplicate and the same path succeeds.
    EXPECT_TRUE(ExpandFileSpecification(L("\\a.log"), files, String(),
                                        kSpecClearMessages | kSpecClearList, messages));
    EXPECT_EQ(files.Count(), 1);
    EXPECT_STREQ(messages.Text(), "");
}

}  // namespace
