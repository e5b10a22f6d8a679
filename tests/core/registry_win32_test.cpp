// Registry access against the real registry, each test in a throwaway key
// below HKCU\Software\OstrivaneTest that is removed afterwards.
#include <windows.h>
#include <shlwapi.h>

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/nr_fatal.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"

namespace {

// Runs RegistryKey against real keys and compares its results with direct Win32 calls, so that
// matching errors in its reading and writing cannot hide each other. SetUp creates a base key for
// each test and TearDown deletes it with everything below. RawSet plants values of a chosen type
// and exact size, while RawGet and RawExists show what is really stored. The tests cover the stack
// of opened keys, path texts, value types and limits, lists, deletion, enumeration and the
// level-wise settings calls, and they often check GetLastError along with the result.
const char kTestRoot[] = "Software\\OstrivaneTest";

// Error boxes are captured instead of shown.
std::vector<std::string> g_boxes;
// Caption and text are joined with "|", so a test can compare both at once.
void CaptureBox(const char* text, const char* caption) {
    g_boxes.push_back(std::string(caption) + "|" + text);
}

// base_ is relative to HKEY_CURRENT_USER and has no trailing backslash. Sub extends it for calls
// that take a subkey, and FullPath builds the form that RegistryKey::Path reports, with the root's
// long name and a backslash at the end.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts through the whole run, so tests that start within the same tick still get
        // different keys. The process id separates runs that go on at the same time.
        static int serial = 0;
        char name[128];
        snprintf(name, sizeof name, "%s\\registry_%lu_%lu_%d", kTestRoot, GetCurrentProcessId(),
                 GetTickCount(), ++serial);
        base_ = name;
        HKEY key;
        // Creates the missing levels above the key as well. The handle is closed at once, because
        // the tests open the key by name.
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, base_.c_str(), 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &key, nullptr));
        RegCloseKey(key);
        g_boxes.clear();
        previousBox_ = SetErrorBoxFunction(&CaptureBox);
    }
    void TearDown() override {
        SetErrorBoxFunction(previousBox_);
        // SHDeleteKeyA also removes subkeys, which RegDeleteKey would refuse to do. Only this
        // test's key goes; the root above it stays.
        SHDeleteKeyA(HKEY_CURRENT_USER, base_.c_str());
    }

    std::string Sub(const char* rest) const { return base_ + "\\" + rest; }
    std::string FullPath(const char* rest) const {
        return "HKEY_CURRENT_USER\\" + base_ + "\\" + rest + "\\";
    }
    // Any failure to open counts as absent, not only a missing key.
    bool RawExists(const char* rest) const {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, Sub(rest).c_str(), 0, KEY_READ, &key) != 0) {
            return false;
        }
        RegCloseKey(key);
        return true;
    }
    // Stores exactly size bytes without adding a terminator: "x" with size 2 includes it, "abc"
    // with size 3 does not. A failed ASSERT leaves only this helper, and the calling test goes on.
    void RawSet(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key;
        ASSERT_EQ(0, RegOpenKeyExA(HKEY_CURRENT_USER, base_.c_str(), 0, KEY_SET_VALUE, &key));
        ASSERT_EQ(0, RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }
    // The stored type and bytes of a value; type 0 when absent.
    std::string RawGet(const char* name, DWORD* type) {
        HKEY key;
        *type = 0;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, base_.c_str(), 0, KEY_QUERY_VALUE, &key) != 0) {
            return "";
        }
        DWORD size = 0;
        std::string data;
        // The first query has no buffer and only reports type and size; the second fills the
        // string, which is then cut to the size actually read.
        if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == 0) {
            data.resize(size);
            RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(&data[0]), &size);
            data.resize(size);
        }
        RegCloseKey(key);
        return data;
    }
    // Asks for delete access, which the tests that remove values or subkeys need. As in RawSet, a
    // failed ASSERT ends the helper but not the test.
    void OpenBase(RegistryKey& key) {
        ASSERT_EQ(kRegOpenedExisting, key.Open(HKEY_CURRENT_USER, base_.c_str(), kRegOpenOnly,
                                               kRegAccessDelete));
    }

    std::string base_;
    ErrorBoxFunction previousBox_ = nullptr;
};

// Opening on a key that is already open stacks the earlier one. The first Open leaves 0 parents,
// reopening A\B makes 1 and OpenSub makes 2. Each Close then goes back one step, and the third
// leaves nothing open and an empty path.
TEST_F(RegistryTest, PathsEndInBackslashAndCloseReturnsToParent) {
    RegistryKey key;
    EXPECT_EQ(kRegCreated, key.Open(HKEY_CURRENT_USER, Sub("A\\B").c_str()));
    EXPECT_EQ(FullPath("A\\B"), key.Path().Text());
    EXPECT_EQ(0, key.ParentCount());
    ASSERT_TRUE(key.WriteText("Here", "B"));

    // A subkey given with a trailing backslash names the same key.
    EXPECT_EQ(kRegOpenedExisting, key.Open(HKEY_CURRENT_USER, Sub("A\\B\\").c_str()));
    EXPECT_EQ(FullPath("A\\B"), key.Path().Text());
    EXPECT_EQ(kRegCreated, key.OpenSub("C"));
    EXPECT_EQ(FullPath("A\\B\\C"), key.Path().Text());
    EXPECT_EQ(2, key.ParentCount());

    key.Close();
    EXPECT_EQ(FullPath("A\\B"), key.Path().Text());
    key.Close();
    // The path is the same as before this Close because A\B was opened twice. The read below shows
    // that the stacked handle is still usable.
    EXPECT_EQ(FullPath("A\\B"), key.Path().Text());
    EXPECT_STREQ("B", key.ReadText("Here").Text());
    key.Close();
    EXPECT_FALSE(key.IsOpen());
    EXPECT_TRUE(key.Path().IsEmpty());

    // Replacing keeps the stack as it was.
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Sub("A").c_str()));
    // B takes the place of A instead of being stacked on it, so no later Close leads back to A.
    ASSERT_TRUE(key.OpenSub("B", kRegReplace));
    EXPECT_EQ(0, key.ParentCount());
    EXPECT_EQ(FullPath("A\\B"), key.Path().Text());
}

TEST_F(RegistryTest, FailedOpensLeaveKeyAndPathAlone) {
    RegistryKey key;
    // A subkey needs an open key to start from, so this fails with an invalid handle before any
    // name is looked up.
    EXPECT_EQ(kRegOpenFailed, key.OpenSub("X"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());

    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, base_.c_str()));
    // kRegOpenOnly is what makes this fail; by default a missing subkey is created, as A\B was in
    // the test above.
    EXPECT_EQ(kRegOpenFailed, key.OpenSub("Missing", kRegOpenOnly));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_FALSE(RawExists("Missing"));
    EXPECT_EQ(0, key.ParentCount());
    EXPECT_EQ("HKEY_CURRENT_USER\\" + base_ + "\\", key.Path().Text());
    EXPECT_TRUE(g_boxes.empty());

    // With the error option the failure is also shown.
    EXPECT_EQ(kRegOpenFailed, key.OpenSub("Missing", kRegOpenOnly | kRegShowErrors));
    ASSERT_EQ(1u, g_boxes.size());
    // The system's message depends on the Windows language, so the expected text is looked up in
    // the same way instead of being written out.
    EXPECT_EQ(std::string("Registry Error|") + SystemErrorText(ERROR_FILE_NOT_FOUND).Text(),
              g_boxes[0]);
    // The error code must still be there after the box was built and shown, so that the caller can
    // act on it.
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
}

// OpenPath wants a backslash followed by the short root name, in any letter case. The long root
// name and a missing first backslash are refused, and \HKLMX shows that the root name must end
// where the next backslash begins.
TEST_F(RegistryTest, PathTextsNeedTheirRootForm) {
    struct Case {
        const char* text;
        bool opens;
    };
    const Case cases[] = {
        {"\\HKLM\\Software", true},
        {"\\hklm\\software", true},
        {"\\HkLm\\Software\\", true},
        {"HKLM\\Software", false},
        {"\\HKEY_LOCAL_MACHINE\\Software", false},
        {"\\HKLMX\\Software", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RegistryKey key;
        int result = key.OpenPath(c.text, kRegOpenOnly, kRegAccessRead);
        if (c.opens) {
            EXPECT_EQ(kRegOpenedExisting, result);
            // Compared without regard to case, as the rows spell root and key in different letter
            // cases.
            EXPECT_EQ(0, key.Path().CompareNoCase("HKEY_LOCAL_MACHINE\\Software\\"))
                << key.Path().Text();
        } else {
            EXPECT_EQ(kRegOpenFailed, result);
            EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_PATHNAME), GetLastError());
        }
    }

    RegistryKey key;
    std::string path = "\\hkcu\\" + base_ + "\\P";
    // With default options the missing key P is created.
    EXPECT_EQ(kRegCreated, key.OpenPath(path.c_str()));
    EXPECT_EQ(FullPath("P"), key.Path().Text());
}

// This call takes more forms than OpenPath: short or long root names, with or without the first
// backslash. The last part of the text is the value's name, and the rest is the key.
TEST_F(RegistryTest, DeleteValueByPathText) {
    struct Case {
        const char* prefix;
        int first;
        int second;
    };
    const Case cases[] = {
        {"HKCU\\", kRegDeleted, kRegNotFound},
        {"HKEY_CURRENT_USER\\", kRegDeleted, kRegNotFound},
        {"\\hkey_current_user\\", kRegDeleted, kRegNotFound},
        {"\\HkCu\\", kRegDeleted, kRegNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // The value is planted anew for each row, since the row before has deleted it.
        RawSet("Name", REG_SZ, "x", 2);
        std::string text = c.prefix + base_ + "\\Name";
        EXPECT_EQ(c.first, RegistryKey::DeleteValueAtPath(text.c_str()));
        EXPECT_EQ(c.second, RegistryKey::DeleteValueAtPath(text.c_str()));
    }
    std::string missingKey = "HKCU\\" + base_ + "\\NoKey\\Name";
    // A well-formed path to a missing key counts as not found, unlike the malformed texts below,
    // which give kRegBadPath.
    EXPECT_EQ(kRegNotFound, RegistryKey::DeleteValueAtPath(missingKey.c_str()));
    for (const char* bad : {"HKXX\\Software\\Name", "HKCUX\\Software\\Name", "Name", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(kRegBadPath, RegistryKey::DeleteValueAtPath(bad));
        EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_PATHNAME), GetLastError());
    }
}

// A value marked as REG_DWORD is accepted only with its proper size. Otherwise Read fails and
// leaves the kind at absent, and ReadInt gives its default.
TEST_F(RegistryTest, DwordReadsOnlyWithFourBytes) {
    struct Case {
        DWORD size;
        bool reads;
    };
    const Case cases[] = {{4, true}, {8, false}, {2, false}, {0, false}};
    // In little-endian order the first four bytes are 42. The 8-byte and 2-byte values start the
    // same way, so a reader that ignored the size could return 42 where -7 is expected.
    const unsigned char bytes[8] = {0x2a, 0, 0, 0, 0x01, 0, 0, 0};
    RegistryKey key;
    OpenBase(key);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        RawSet("D", REG_DWORD, bytes, c.size);
        RegistryValue value;
        EXPECT_EQ(c.reads, key.Read("D", value));
        EXPECT_EQ(c.reads ? kRegValueInteger : kRegValueAbsent, value.kind);
        EXPECT_EQ(c.reads ? 42 : -7, key.ReadInt("D", -7));
    }
}

TEST_F(RegistryTest, TextReadsAndTerminators) {
    RegistryKey key;
    OpenBase(key);
    // Four bytes include the terminator and the three of "Bare" do not, yet both read as three
    // characters. Only kRegKeepTerminator lets the fourth byte through.
    RawSet("Sz", REG_SZ, "abc", 4);
    RawSet("Bare", REG_SZ, "abc", 3);
    RawSet("Expand", REG_EXPAND_SZ, "%PATH%", 7);
    RawSet("Bin", REG_BINARY, "a\0b", 3);
    RawSet("Qword", REG_QWORD, "\1\0\0\0\0\0\0\0", 8);

    EXPECT_EQ(std::string("abc"), key.ReadText("Sz").Text());
    EXPECT_EQ(3, key.ReadText("Bare").Length());
    EXPECT_EQ(4, key.ReadText("Sz", "", kRegKeepTerminator).Length());
    // The variable name comes back as stored, without being replaced by its content.
    EXPECT_STREQ("%PATH%", key.ReadText("Expand").Text());
    String binary = key.ReadText("Bin");
    EXPECT_EQ(3, binary.Length());
    // Binary data may contain zeros, so length and bytes are compared instead of a text that would
    // end after "a".
    EXPECT_EQ(0, memcmp("a\0b", binary.Data(), 3));
    // A 64-bit integer has no text reading here, so it gives the default just as a missing value
    // does.
    EXPECT_STREQ("default", key.ReadText("Qword", "default").Text());
    EXPECT_STREQ("default", key.ReadText("Missing", "default").Text());
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

    // The wide read gives UTF-16 text without its two-byte terminator.
    String wide = key.ReadText("Sz", "", kRegWide);
    // Three characters of two bytes each; with the wide terminator it would be 8.
    ASSERT_EQ(6, wide.Length());
    EXPECT_EQ(0, memcmp("a\0b\0c\0", wide.Data(), 6));

    // Values above the first query's 32 bytes are read whole.
    std::string long_text(5000, 'q');
    RawSet("Long", REG_SZ, long_text.c_str(), static_cast<DWORD>(long_text.size() + 1));
    EXPECT_EQ(long_text, key.ReadText("Long").Text());
}

TEST_F(RegistryTest, ValuesAboveOneMebibyteAreRefused) {
    RegistryKey key;
    OpenBase(key);
    // One byte over the limit. The same buffer serves both values: "Big" stores all of it and
    // "Limit" one byte less, which shows that the limit itself is still allowed.
    std::string data(kRegMaxValueSize + 1, 'z');
    RawSet("Big", REG_BINARY, data.data(), static_cast<DWORD>(data.size()));
    RawSet("Limit", REG_BINARY, data.data(), kRegMaxValueSize);
    RegistryValue value;
    EXPECT_FALSE(key.Read("Big", value));
    EXPECT_EQ(kRegValueAbsent, value.kind);
    ASSERT_TRUE(key.Read("Limit", value));
    EXPECT_EQ(static_cast<int32_t>(kRegMaxValueSize), value.text.Length());
}

TEST_F(RegistryTest, WritesStoreTheirTypesAndDeleteOnEmpty) {
    RegistryKey key;
    OpenBase(key);
    DWORD type;
    ASSERT_TRUE(key.WriteText("Sz", "abc"));
    // The length 4 keeps the zero in the expected string, so the check covers the stored
    // terminator too.
    EXPECT_EQ(std::string("abc\0", 4), RawGet("Sz", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
    ASSERT_TRUE(key.WriteText("Expand", "%TEMP%", kRegExpandable));
    EXPECT_EQ(std::string("%TEMP%\0", 7), RawGet("Expand", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), type);
    ASSERT_TRUE(key.WriteText("Bin", "xy", kRegBinary));
    // Binary text is stored without a terminator, so just the two bytes are there.
    EXPECT_EQ("xy", RawGet("Bin", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_BINARY), type);
    ASSERT_TRUE(key.WriteBool("Flag", true));
    // A bool is stored as a four-byte integer, low byte first.
    EXPECT_EQ(std::string("\1\0\0\0", 4), RawGet("Flag", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    ASSERT_TRUE(key.WriteReal("Real", 2.5));
    EXPECT_DOUBLE_EQ(2.5, key.ReadReal("Real"));
    // The stored real 2.5 can also be read as an integer and gives 2.
    EXPECT_EQ(2, key.ReadInt("Real"));
    EXPECT_TRUE(key.ReadBool("Flag"));

    // Without the option an empty text is an empty REG_SZ; with it the
    // value goes, as does an integer 0.
    ASSERT_TRUE(key.WriteText("Sz", ""));
    EXPECT_EQ(std::string("\0", 1), RawGet("Sz", &type));
    EXPECT_TRUE(key.WriteText("Sz", "", kRegDeleteIfEmpty));
    RawGet("Sz", &type);
    EXPECT_EQ(0u, type);
    // Deleting a value that has already gone still counts as a successful write.
    EXPECT_TRUE(key.WriteText("Sz", "", kRegDeleteIfEmpty));
    EXPECT_TRUE(key.WriteInt("Flag", 0, kRegDeleteIfEmpty));
    EXPECT_FALSE(key.ValueExists("Flag"));
    // A RegistryValue with nothing in it removes the stored value, without needing the delete
    // option.
    EXPECT_TRUE(key.WriteValue("Real", RegistryValue()));
    EXPECT_FALSE(key.ValueExists("Real"));

    EXPECT_EQ(kRegNotFound, key.DeleteValue("Never"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(kRegDeleted, key.DeleteValue("Bin"));
    RegistryKey closed;
    // The result is the same as for a missing value. Only the last error tells a closed key from
    // an absent name.
    EXPECT_EQ(kRegNotFound, closed.DeleteValue("Bin"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), GetLastError());
    EXPECT_FALSE(closed.WriteText("X", "y"));
}

TEST_F(RegistryTest, ListsRoundTripWithQuotes) {
    RegistryKey key;
    OpenBase(key);
    Vector<String> items;
    items.Add(String("one"));
    items.Add(String("two words"));
    ASSERT_TRUE(key.WriteList("List", items, kRegQuoteItems));
    DWORD type;
    // The 19 bytes are "one" in quotes and its zero (6), "two words" in quotes and its zero (12),
    // and the zero that ends the list (1).
    EXPECT_EQ(std::string("\"one\"\0\"two words\"\0\0", 19), RawGet("List", &type));
    EXPECT_EQ(static_cast<DWORD>(REG_MULTI_SZ), type);

    Vector<String> read;
    ASSERT_TRUE(key.ReadList("List", read, kRegUnquoteItems));
    ASSERT_EQ(2, read.Count());
    EXPECT_STREQ("one", read.At(0).Text());
    EXPECT_STREQ("two words", read.At(1).Text());
    // Without the option the quotes stay part of each item.
    ASSERT_TRUE(key.ReadList("List", read));
    EXPECT_STREQ("\"one\"", read.At(0).Text());

    Vector<String> none;
    ASSERT_TRUE(key.WriteList("Empty", none));
    ASSERT_TRUE(key.ReadList("Empty", read));
    // The two items of the earlier read are gone, so ReadList replaces the contents. An empty list
    // comes back with no items, not with one empty item.
    EXPECT_EQ(0, read.Count());
    // An item written without its terminator, and a single quote as item.
    RawSet("Odd", REG_MULTI_SZ, "a\0\"", 3);
    // The last item is taken up to the end of the data. A lone quote is not a pair around an item,
    // so it is left in place.
    ASSERT_TRUE(key.ReadList("Odd", read, kRegUnquoteItems));
    ASSERT_EQ(2, read.Count());
    EXPECT_STREQ("\"", read.At(1).Text());
}

TEST_F(RegistryTest, RequiredValueMissingIsFatal) {
    RegistryKey key;
    OpenBase(key);
    std::string expected = "The following registry key is required by";
    // The statement runs in a child process, so its hook and application name do not reach the
    // other tests. The hook prints the fatal text to stderr, where the pattern is searched for,
    // and the child must end with code 1.
    EXPECT_EXIT(
        {
            SetFatalDisplayHook([](const char* text) { fprintf(stderr, "%s", text); });
            SetApplicationName("TestApp");
            RegistryValue value;
            key.Read("Needed", value, kRegRequired);
        },
        ::testing::ExitedWithCode(1), "required by TestApp, but is invalid");
    // A present value reads normally with the option.
    RawSet("Needed", REG_SZ, "ok", 3);
    EXPECT_STREQ("ok", key.ReadText("Needed", "", kRegRequired).Text());
}

TEST_F(RegistryTest, KeyTreesAreDeletedDepthFirst) {
    RegistryKey key;
    OpenBase(key);
    // Opening T\A\X also creates T and T\A on the way. The value V makes each of the four opened
    // keys non-empty.
    for (const char* path : {"T\\A\\X", "T\\A\\Y", "T\\B", "E"}) {
        RegistryKey child;
        ASSERT_TRUE(child.Open(HKEY_CURRENT_USER, Sub(path).c_str()));
        ASSERT_TRUE(child.WriteText("V", "v"));
    }
    ASSERT_TRUE(key.OpenSub("E"));
    ASSERT_EQ(kRegDeleted, key.DeleteValue("V"));
    // Goes back to the base key, as the names in the calls below are relative to it.
    key.Close();

    // Only direct subkeys count, which are A and B; X and Y lie one level deeper.
    EXPECT_EQ(2, key.SubkeyCount("T"));
    EXPECT_TRUE(key.HasSubkeys("T"));
    EXPECT_FALSE(key.IsEmpty("T"));
    EXPECT_TRUE(key.IsEmpty("E"));
    // A key that does not exist counts as empty.
    EXPECT_TRUE(key.IsEmpty("Nothing"));

    // T is refused as a whole, so nothing below it may have been deleted by the time the call
    // returns.
    EXPECT_EQ(kRegNotEmpty, key.DeleteKey("T", kRegOnlyIfEmpty));
    EXPECT_TRUE(RawExists("T\\A\\X"));
    EXPECT_EQ(kRegDeleted, key.DeleteKey("E", kRegOnlyIfEmpty));
    EXPECT_EQ(kRegDeleted, key.DeleteKey("T"));
    EXPECT_FALSE(RawExists("T"));
    EXPECT_EQ(kRegNotFound, key.DeleteKey("T"));
    // An empty name is not taken to mean the open key itself, so the base key survives.
    EXPECT_EQ(kRegNotFound, key.DeleteKey(""));
    EXPECT_TRUE(g_boxes.empty());

    for (const char* path : {"U\\A\\X", "U\\B"}) {
        RegistryKey child;
        ASSERT_TRUE(child.Open(HKEY_CURRENT_USER, Sub(path).c_str()));
    }
    // Removes A, A\X and B but keeps U. With nothing left to remove, the second call gives
    // kRegNotFound.
    EXPECT_EQ(kRegDeleted, key.DeleteSubkeys("U"));
    EXPECT_TRUE(RawExists("U"));
    EXPECT_EQ(0, key.SubkeyCount("U"));
    EXPECT_EQ(kRegNotFound, key.DeleteSubkeys("U"));
    EXPECT_EQ(kRegDeleted, RegistryKey::DeleteKeyAt(HKEY_CURRENT_USER, Sub("U").c_str()));
    EXPECT_EQ(kRegNotFound, RegistryKey::DeleteKeyAt(HKEY_CURRENT_USER, Sub("U").c_str()));
    // A missing parent gives the same answer as a missing key.
    EXPECT_EQ(kRegNotFound,
              RegistryKey::DeleteKeyAt(HKEY_CURRENT_USER, Sub("NoParent\\U").c_str()));
}

TEST_F(RegistryTest, ExistsEnumerationAndPathValues) {
    for (const char* path : {"K\\One", "K\\Two"}) {
        RegistryKey child;
        ASSERT_TRUE(child.Open(HKEY_CURRENT_USER, Sub(path).c_str()));
    }
    EXPECT_TRUE(RegistryKey::Exists(HKEY_CURRENT_USER, Sub("K").c_str(), true));
    EXPECT_TRUE(RegistryKey::Exists(HKEY_CURRENT_USER, Sub("K").c_str(), false));
    EXPECT_FALSE(RegistryKey::Exists(HKEY_CURRENT_USER, Sub("None").c_str(), true));
    // A blank name is an invalid parameter, not another way of naming the root key.
    EXPECT_FALSE(RegistryKey::Exists(HKEY_CURRENT_USER, "  ", true));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Sub("K").c_str(), kRegOpenOnly));
    Vector<String> names;
    ASSERT_TRUE(key.EnumerateSubkeys(names));
    // A completed enumeration leaves no error code behind.
    EXPECT_EQ(0u, GetLastError());
    ASSERT_EQ(2, names.Count());
    EXPECT_STREQ("One", names.At(0).Text());
    EXPECT_STREQ("Two", names.At(1).Text());

    std::string text = "\\HKCU\\" + base_ + "\\K\\Name";
    // As in DeleteValueAtPath, the last part names the value, so this writes "Name" in the key K.
    EXPECT_TRUE(RegistryKey::WriteAtPath(text.c_str(), "value"));
    EXPECT_STREQ("value", RegistryKey::ReadAtPath(text.c_str()).Text());
    std::string missing = "\\HKCU\\" + base_ + "\\NoKey\\Name";
    // A missing key reads as an empty text, and reading does not create it.
    EXPECT_STREQ("", RegistryKey::ReadAtPath(missing.c_str()).Text());
    EXPECT_FALSE(RawExists("NoKey"));

    std::string relative = base_ + "\\K\\Name";
    EXPECT_STREQ("value",
                 RegistryKey::ReadAt(HKEY_CURRENT_USER, relative.c_str(), "d").Text());
    std::string absent = base_ + "\\Made\\Name";
    // This must come before the plain read below. ReadAt creates a missing key unless kRegOpenOnly
    // is given, so afterwards Made would exist and the check could not tell the two apart.
    EXPECT_STREQ("d", RegistryKey::ReadAt(HKEY_CURRENT_USER, absent.c_str(), "d",
                                          kRegOpenOnly).Text());
    EXPECT_FALSE(RawExists("Made"));
    EXPECT_STREQ("d", RegistryKey::ReadAt(HKEY_CURRENT_USER, absent.c_str(), "d").Text());
    EXPECT_TRUE(RawExists("Made"));
}

// The Exchange calls work in both directions: in write mode they store the variable, in read mode
// they fill it. OpenLevels splits the text at the separator and returns how many keys it opened,
// or 0 on failure.
TEST_F(RegistryTest, SettingsStoreWritesAndReadsLevels) {
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, base_.c_str(), kRegOpenOnly));
    EXPECT_EQ('\\', key.Separator());

    key.SetWriteMode(true);
    ASSERT_EQ(2, key.OpenLevels("S1\\S2"));
    String text("saved");
    int32_t number = 17;
    EXPECT_TRUE(key.ExchangeText("Text", text));
    EXPECT_TRUE(key.ExchangeInt("Number", number));
    // The count must match what OpenLevels returned, so that the key is back at the base for the
    // calls below.
    key.CloseLevels(2);
    EXPECT_TRUE(RawExists("S1\\S2"));

    key.SetWriteMode(false);
    // An empty text opens nothing, and neither does one that starts with a separator.
    EXPECT_EQ(0, key.OpenLevels(""));
    EXPECT_EQ(0, key.OpenLevels("\\S1"));
    // A missing level closes what the call opened.
    EXPECT_EQ(0, key.OpenLevels("S1\\Absent\\S2"));
    EXPECT_EQ(0, key.ParentCount());
    EXPECT_FALSE(RawExists("S1\\Absent"));

    ASSERT_EQ(2, key.OpenLevels("S1\\S2"));
    String readText("default");
    int32_t readNumber = 0;
    EXPECT_TRUE(key.ExchangeText("Text", readText));
    EXPECT_TRUE(key.ExchangeInt("Number", readNumber));
    EXPECT_STREQ("saved", readText.Text());
    EXPECT_EQ(17, readNumber);
    String kept("kept");
    // A value that is not there leaves the variable alone, so a caller can put its default in
    // beforehand.
    EXPECT_FALSE(key.ExchangeText("Missing", kept));
    EXPECT_STREQ("kept", kept.Text());
}

}  // namespace
