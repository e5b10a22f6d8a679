// The texts the component registration leaves for the uninstall key, read
// back with the uninstaller's own readers, and the use-count decisions over
// a store in memory.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/nr_stream.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "uninstall/shared_files.h"
#include "uninstall/uninstall_run_lists.h"

namespace {

std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// Counts by path, letter case ignored as the registry does.
class MemoryCounts : public SharedUseCounts {
public:
    uint32_t openError = 0;
    uint32_t writeError = 0;
    std::map<std::string, uint32_t> counts;
    int closes = 0;

    uint32_t Open() override { return openError; }
    uint32_t Read(const String& path) override {
        auto it = counts.find(Lower(Std(path)));
        return it == counts.end() ? 0 : it->second;
    }
    uint32_t Write(const String& path, uint32_t count) override {
        if (writeError == 0) counts[Lower(Std(path))] = count;
        return writeError;
    }
    void Close() override { ++closes; }
};

Vector<String> List(std::initializer_list<const char*> items) {
    Vector<String> list;
    for (const char* item : items) list.Add(String(item));
    return list;
}

TEST(ComponentTexts, FontEntriesReadBackByTheUninstaller) {
    String fonts;
    AppendFontEntry(fonts, "Ostri Sans", "ostrisans.ttf");
    AppendFontEntry(fonts, "Quote \"Bold\"", "q.ttf");
    EXPECT_EQ(Std(fonts), "\"Ostri Sans\" \"ostrisans.ttf\" \"Quote \"\"Bold\"\"\" \"q.ttf\" ");

    Vector<FontPair> pairs;
    ParseFontPairs(fonts, pairs);
    ASSERT_EQ(pairs.Count(), 2);
    EXPECT_EQ(Std(pairs[0].name), "Ostri Sans");
    EXPECT_EQ(Std(pairs[0].file), "ostrisans.ttf");
    EXPECT_EQ(Std(pairs[1].name), "Quote \"Bold\"");
    EXPECT_EQ(Std(pairs[1].file), "q.ttf");
}

TEST(ComponentTexts, NamelessFontDoesNotHideLaterFonts) {
    String fonts;
    AppendFontEntry(fonts, "", "first.ttf");
    AppendFontEntry(fonts, "Second", "second.ttf");
    Vector<FontPair> pairs;
    ParseFontPairs(fonts, pairs);
    ASSERT_EQ(pairs.Count(), 1);
    EXPECT_EQ(Std(pairs[0].name), "Second");
}

TEST(SharedFileCounting, CountsEachEntryOnceAndWritesTheUninstallersFormat) {
    MemoryCounts counts;
    counts.counts["c:\\sys\\old.dll"] = 4;
    String text;
    MemoryStream log;
    String failures;
    Vector<String> shared = List({"C:\\Sys\\a.dll^", "c:\\SYS\\A.DLL^", "C:\\Sys\\a.dll\xA9",
                                  "C:\\Sys\\old.dll ", "C:\\Shared\\plain.dll"});
    CountSharedFiles(shared, counts, text, log, failures);

    // The same path and mark in another letter case is counted once; the
    // same path with another mark is a second use.
    EXPECT_EQ(counts.counts["c:\\sys\\a.dll"], 2u);
    EXPECT_EQ(counts.counts["c:\\sys\\old.dll"], 5u);
    EXPECT_EQ(counts.counts["c:\\shared\\plain.dll"], 1u);
    EXPECT_EQ(Std(text),
              "\"C:\\Sys\\a.dll^\";\"C:\\Sys\\a.dll\xA9\";\"C:\\Sys\\old.dll \";\"C:\\Shared\\plain.dll\"");
    EXPECT_TRUE(failures.IsEmpty());
    EXPECT_TRUE(log.Buffer().IsEmpty());
    EXPECT_EQ(counts.closes, 1);

    // The uninstaller takes the entries back with their marks.
    struct Expected { const char* path; bool selfRegistering, typeLibrary, countOnly; };
    const Expected expected[] = {{"C:\\Sys\\a.dll", true, false, false},
                                 {"C:\\Sys\\a.dll", false, true, false},
                                 {"C:\\Sys\\old.dll", false, false, true},
                                 {"C:\\Shared\\plain.dll", false, false, false}};
    String rest(text);
    for (const Expected& e : expected) {
        SharedFileEntry entry;
        ASSERT_TRUE(TakeSharedFileEntry(rest, entry)) << e.path;
        EXPECT_EQ(Std(entry.path), e.path);
        EXPECT_EQ(entry.selfRegistering, e.selfRegistering) << e.path;
        EXPECT_EQ(entry.typeLibrary, e.typeLibrary) << e.path;
        EXPECT_EQ(entry.countOnly, e.countOnly) << e.path;
    }
    SharedFileEntry none;
    EXPECT_FALSE(TakeSharedFileEntry(rest, none));
}

TEST(SharedFileCounting, EntriesOfTheReplacedInstallationAreNotCountedAgain) {
    MemoryCounts counts;
    counts.counts["c:\\sys\\a.dll"] = 1;
    String text("\"c:\\sys\\A.dll^\"");
    MemoryStream log;
    String failures;
    CountSharedFiles(List({"C:\\Sys\\a.dll^", "C:\\Sys\\b.dll "}), counts, text, log, failures);
    EXPECT_EQ(counts.counts["c:\\sys\\a.dll"], 1u);
    EXPECT_EQ(counts.counts["c:\\sys\\b.dll"], 1u);
    EXPECT_EQ(Std(text), "\"c:\\sys\\A.dll^\";\"C:\\Sys\\b.dll \"");
}

TEST(SharedFileCounting, StoreFailures) {
    {
        // No store: nothing counted, nothing recorded, the summary says so.
        MemoryCounts counts;
        counts.openError = 2;
        String text;
        MemoryStream log;
        String failures;
        CountSharedFiles(List({"C:\\Sys\\a.dll"}), counts, text, log, failures);
        EXPECT_TRUE(counts.counts.empty());
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_EQ(Std(failures), "Registry error: unable to increment shared file reference counts.\r\n\r\n");
    }
    {
        // No store and no shared file: nothing to report.
        MemoryCounts counts;
        counts.openError = 2;
        String text;
        MemoryStream log;
        String failures;
        CountSharedFiles(Vector<String>(), counts, text, log, failures);
        EXPECT_TRUE(failures.IsEmpty());
    }
    {
        // A count that can't be written is logged and the entry is left
        // out, so that the uninstaller does not lower a count never raised.
        MemoryCounts counts;
        counts.writeError = 5;
        String text;
        MemoryStream log;
        String failures;
        CountSharedFiles(List({"C:\\Sys\\a.dll^"}), counts, text, log, failures);
        EXPECT_EQ(Std(log.Buffer()), "Failed to increment reference count of shared file \"C:\\Sys\\a.dll\" : " +
                                         Std(SystemErrorText(5)) + "\r\n");
        EXPECT_TRUE(text.IsEmpty());
        EXPECT_TRUE(failures.IsEmpty());
    }
}

}  // namespace
