// Path text operations: joining, parts, extensions, the absolute and
// validity tests, resolving and drive letters.
#include <gtest/gtest.h>

#include "core/nr_path.h"

namespace {

// Runs the path functions over literal inputs and compares the resulting texts, without creating
// any files. The table-driven tests share one pattern: a small struct holds the inputs and the
// expected result, a loop calls the function for each row, and the row's inputs are streamed into
// the failure message. The remaining tests call the functions directly on single examples.
// ResolvePath and SplitPathExtension hand back results through their arguments, so those tests
// look at the variables after the call.
struct TwoIn {
    const char* a;
    const char* b;
    const char* expected;
};

TEST(PathJoin, InsertsOneBackslashOnlyWhereNeeded) {
    // Empty and blank parts drop out without leaving a backslash behind. "C:" gets none either,
    // because C:x.txt means a file in the drive's current folder, while C:\x.txt would mean one in
    // its root.
    const TwoIn cases[] = {
        {"C:\\dir", "x.txt", "C:\\dir\\x.txt"},
        {"C:\\dir\\", "x.txt", "C:\\dir\\x.txt"},
        {"C:\\dir", "\\x.txt", "C:\\dir\\x.txt"},
        {"C:", "x.txt", "C:x.txt"},
        {"", "x.txt", "x.txt"},
        {"  ", "x.txt", "x.txt"},
        {"C:\\dir", "", "C:\\dir"},
        {"C:\\dir", " \t", "C:\\dir"},
    };
    for (const TwoIn& c : cases) {
        EXPECT_STREQ(JoinPath(c.a, c.b).Text(), c.expected) << c.a << " + " << c.b;
    }
    EXPECT_STREQ(JoinPath("C:\\a", "b", "c.txt").Text(), "C:\\a\\b\\c.txt");
}

// The three expected parts of one path. The extension comes without its dot.
struct PartCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
};

TEST(PathParts, FolderNameAndExtension) {
    // The folder loses its last backslash except at a drive root, since "C:" alone would mean the
    // drive's current folder. Only the last dot of the name counts, so x.tar.gz gives gz, and the
    // dot in C:\dir.d gives file no extension. In the row with ";" the folder comes from the first
    // entry but the name from the end of the text.
    const PartCase cases[] = {
        {"C:\\dir\\x.txt", "C:\\dir", "x.txt", "txt"},
        {"C:\\x", "C:\\", "x", ""},
        {"C:", "C:", "", ""},
        {"C:x.dat", "C:", "x.dat", "dat"},
        {"x.tar.gz", "", "x.tar.gz", "gz"},
        {"C:\\dir.d\\file", "C:\\dir.d", "file", ""},
        {"\\\\server\\share\\f.doc", "\\\\server\\share", "f.doc", "doc"},
        // The folder is looked for only in front of the first ";".
        {"C:\\logs\\*.log;D:\\old\\a.txt", "C:\\logs", "a.txt", "txt"},
        {"", "", "", ""},
    };
    for (const PartCase& c : cases) {
        EXPECT_STREQ(PathFolderPart(c.path).Text(), c.folder) << c.path;
        EXPECT_STREQ(PathNamePart(c.path).Text(), c.name) << c.path;
        EXPECT_STREQ(PathExtension(c.path).Text(), c.extension) << c.path;
    }
}

TEST(PathParts, ExtensionEdits) {
    // An extension is added only where there is none, with or without a dot in the argument; f.doc
    // below stays as it is.
    EXPECT_STREQ(AddPathExtension("C:\\a\\f", "txt").Text(), "C:\\a\\f.txt");
    EXPECT_STREQ(AddPathExtension("C:\\a\\f", ".txt").Text(), "C:\\a\\f.txt");
    EXPECT_STREQ(AddPathExtension("C:\\a\\f.doc", "txt").Text(), "C:\\a\\f.doc");
    EXPECT_STREQ(ReplacePathExtension("C:\\a.b\\f.doc", "txt").Text(), "C:\\a.b\\f.txt");
    // With no extension to replace, the new one is appended. The dot in the folder a.b must not be
    // taken for the start of an extension.
    EXPECT_STREQ(ReplacePathExtension("C:\\a.b\\f", "txt").Text(), "C:\\a.b\\f.txt");
    EXPECT_STREQ(RemovePathExtension("C:\\a.b\\f").Text(), "C:\\a.b\\f");
    EXPECT_STREQ(RemovePathExtension("f.tar.gz").Text(), "f.tar");

    String path("C:\\x\\setup.EXE"), stem, extension;
    SplitPathExtension(path, stem, extension);
    EXPECT_STREQ(stem.Text(), "C:\\x\\setup");
    EXPECT_STREQ(extension.Text(), "EXE");
    SplitPathExtension(path, path, extension);  // output aliasing the input
    EXPECT_STREQ(path.Text(), "C:\\x\\setup");

    // The comparison ignores letter case and a leading dot but needs the whole extension, so "ex"
    // does not match EXE.
    EXPECT_TRUE(HasPathExtension("C:\\x\\setup.EXE", "exe"));
    EXPECT_TRUE(HasPathExtension("C:\\x\\setup.EXE", ".Exe"));
    EXPECT_FALSE(HasPathExtension("C:\\x\\setup.EXE", "ex"));
    EXPECT_FALSE(HasPathExtension("C:\\x.exe\\setup", "exe"));
}

// Absolute means a letter, a colon and a backslash, or two leading backslashes. C:x and \x still
// depend on the current folder or drive, so they do not count.
TEST(PathAbsolute, DriveRootsAndUncOnly) {
    EXPECT_TRUE(IsAbsolutePath("C:\\x"));
    EXPECT_TRUE(IsAbsolutePath("\\\\server\\share"));
    EXPECT_FALSE(IsAbsolutePath("C:x"));
    EXPECT_FALSE(IsAbsolutePath("\\x"));
    EXPECT_FALSE(IsAbsolutePath("x\\y"));
    EXPECT_FALSE(IsAbsolutePath("1:\\x"));
    EXPECT_FALSE(IsAbsolutePath(""));
}

struct ValidCase {
    const char* path;
    int mode;
    bool valid;
};

// Strict mode refuses both wildcards, kPathValidWildcards takes * and ?, and kPathValidAllowStar
// takes only *. A double backslash is accepted only at the very start, as in a server path. Quotes
// must come as a pair around a non-empty path.
TEST(PathValid, ForbiddenSetsDriveLetterAndDoubleBackslash) {
    const ValidCase cases[] = {
        {"\\\\server\\share\\x", kPathValidStrict, true},
        {"C:\\dir\\x.txt", kPathValidStrict, true},
        {"C:\\dir\\\\x", kPathValidStrict, false},
        {"1:\\x", kPathValidStrict, false},
        {"a|b", kPathValidStrict, false},
        {"C:\\*.txt", kPathValidWildcards, true},
        {"C:\\*.txt", kPathValidStrict, false},
        {"C:\\?.txt", kPathValidWildcards, true},
        {"C:\\*.txt", kPathValidAllowStar, true},
        {"C:\\?.txt", kPathValidAllowStar, false},
        {"C:\\a:b", kPathValidStrict, false},
        {"C:\\a;b", kPathValidWildcards, false},
        {"C:\\a/b", kPathValidWildcards, false},
        {"C:\\a<b", kPathValidWildcards, false},
        {"C:\\a>b", kPathValidWildcards, false},
        {"\"C:\\dir\\x\"", kPathValidStrict, true},
        {"\"C:\\dir\\x", kPathValidStrict, false},
        {"\"\"", kPathValidStrict, false},
        {"", kPathValidStrict, false},
        {"   ", kPathValidStrict | kPathValidTrim, false},
        {" C:\\x ", kPathValidStrict | kPathValidTrim, true},
        // Untrimmed, the drive colon is no longer the second character.
        {" C:\\x", kPathValidStrict, false},
        {"relative\\name.txt", kPathValidStrict, true},
    };
    for (const ValidCase& c : cases) {
        EXPECT_EQ(IsValidPath(c.path, c.mode), c.valid) << "'" << c.path << "' mode " << c.mode;
    }
    // An embedded zero byte is never part of a valid name.
    EXPECT_FALSE(IsValidPath(String("C:\\a\0b", 6)));
}

// changed is the expected return value. In the rows where it is false the path must come back as
// it went in.
struct ResolveCase {
    const char* path;
    const char* base;
    bool changed;
    const char* expected;
};

TEST(PathResolve, RelativeFormsAgainstTheBase) {
    const ResolveCase cases[] = {
        {"x.txt", "C:\\a\\b", true, "C:\\a\\b\\x.txt"},
        {" x.txt ", " C:\\a\\b", true, "C:\\a\\b\\x.txt"},
        {"..\\x.txt", "C:\\a\\b", true, "C:\\a\\x.txt"},
        {"..\\..\\x.txt", "C:\\a\\b", true, "C:\\x.txt"},
        {"..\\..\\x.txt", "C:\\a\\b\\", true, "C:\\x.txt"},
        // Climbing stops at the root; the rest stays in the path.
        {"..\\..\\x.txt", "C:\\a", true, "C:\\..\\x.txt"},
        {"\\x.txt", "C:\\a\\b", true, "C:\\x.txt"},
        {"D:x.txt", "C:\\a\\b", true, "D:\\a\\b\\x.txt"},
        {"D:x.txt", "C:\\", true, "D:\\x.txt"},
        {"sub\\x", "\\\\srv\\share", true, "\\\\srv\\share\\sub\\x"},
        {"C:\\abs", "D:\\base", false, "C:\\abs"},
        {"\\\\srv\\x", "D:\\base", false, "\\\\srv\\x"},
        {"x", "relative\\base", false, "x"},
        {"", "C:\\a", false, ""},
        {"x", "", false, "x"},
    };
    for (const ResolveCase& c : cases) {
        // ResolvePath edits its argument in place, so each row works on a fresh String.
        String path(c.path);
        EXPECT_EQ(ResolvePath(path, c.base), c.changed) << c.path << " on " << c.base;
        EXPECT_STREQ(path.Text(), c.expected) << c.path << " on " << c.base;
    }
}

// The letter comes back in the case it was written in. A path without a drive letter gives the
// second argument, which is 0 when left out.
TEST(PathDrive, LetterOrFallback) {
    EXPECT_EQ(PathDriveLetter("d:\\x"), 'd');
    EXPECT_EQ(PathDriveLetter("D:"), 'D');
    EXPECT_EQ(PathDriveLetter("\\\\srv\\x", 'C'), 'C');
    EXPECT_EQ(PathDriveLetter("1:\\x", '?'), '?');
    EXPECT_EQ(PathDriveLetter(""), 0);
}

}  // namespace
