/*
 * Builds a small installation inside a scratch folder: the constructor sets the texts, makes the
 * folders and only then creates the rules over them. Install passes a record and its contents to
 * these rules, and the results are read back from the harness's log, failures, record, host and
 * lists. Rules made by RulesFor write to the same places, so their results add up with the others.
 */
#include "tests/engine/file_rules_fixture.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include "core/nr_directory.h"
#include "core/nr_fatal.h"
#include "core/nr_path.h"
#include "engine/file_rules_texts.h"

const char kTestCannotCreate[] = "Cannot create folder:";
const char kTestCannotWrite[] = "Cannot write file:";
const char kTestExtracting[] = "Extracting files...";

namespace {

// The native temporary folder is "/tmp"; written with backslashes the
// folders are rooted paths that relative paths resolve against, and the
// native file layer reads them back as "/tmp/...".
String Rooted(const String& path) {
    // For example "/tmp/x/app" becomes "\tmp\x\app"; the caller's string is left alone.
    String rooted(path);
    rooted.ReplaceChar('/', '\\');
    return rooted;
}

// The hook is a plain function without an object, so the folder to remove reaches it through this
// variable.
String g_dyingScratch;

void RemoveScratchAndPrint(const char* text) {
    RemoveDirectoryTree(g_dyingScratch, 0);
    fprintf(stderr, "[%s]", text);
}

}  // namespace

void FileRulesHarness::PrepareForFatalStop() {
    g_dyingScratch = scratch_.Path();
    SetFatalDisplayHook(&RemoveScratchAndPrint);
}

String FileRulesHarness::Scratch(const char* name) const { return Rooted(scratch_.File(name)); }

FileRulesHarness::FileRulesHarness() {
    scope_.SetText(kLangCannotCreateFolder, kTestCannotCreate);
    scope_.SetText(kLangCannotWriteFile, kTestCannotWrite);
    scope_.SetText(kLangExtractingFiles, kTestExtracting);
    folders_.installFolder = Scratch("app");
    folders_.sharedFolder = Scratch("shared");
    // This folder lies inside the installation folder, which is therefore made first.
    folders_.uninstallFolder = JoinPath(folders_.installFolder, "uninst");
    folders_.systemFolder = Scratch("sys");
    folders_.fontsFolder = Scratch("fonts");
    EXPECT_TRUE(MakeDirectory(folders_.installFolder));
    EXPECT_TRUE(MakeDirectory(folders_.sharedFolder));
    EXPECT_TRUE(MakeDirectory(folders_.uninstallFolder));
    EXPECT_TRUE(MakeDirectory(folders_.systemFolder));
    EXPECT_TRUE(MakeDirectory(folders_.fontsFolder));
    Script().installFolder = folders_.installFolder;
    rules_.reset(new FileRules(Script(), folders_, log_, failures_, record_, host_, lists_));
}

String FileRulesHarness::InInstall(const char* relative) const {
    return JoinPath(folders_.installFolder, relative);
}

std::unique_ptr<FileRules> FileRulesHarness::RulesFor(const FileRulesFolders& folders) {
    // The new rules write into members of this harness, so it has to outlive them.
    return std::unique_ptr<FileRules>(
        new FileRules(Script(), folders, log_, failures_, record_, host_, lists_));
}

void FileRulesHarness::Install(const FileRecord& record, const std::string& contents) {
    rules_->InstallFile(record, reinterpret_cast<const uint8_t*>(contents.data()),
                        int32_t(contents.size()));
}

FileRecord MakeFileRecord(const char* name, uint32_t kind, int mode, uint32_t options) {
    FileRecord record;
    record.name = name;
    record.kind = kind;
    // The mode is merged into the option bits, so the options passed in must leave the mode's bits
    // clear.
    record.options = options | (uint32_t(mode) << kEntryModeShift);
    return record;
}
