// Shared helpers of the file-rule tests: a throwaway installation (folders
// for the installation, shared, system and fonts kinds inside a scratch
// folder), a host that records what the rules hand on, and the log, failure
// text and uninstall record the rules write to.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/script_fields.h"
#include "core/nr_stream.h"
#include "engine/file_rules.h"
#include "tests/engine/engine_io_fixture.h"
#include "uninstall/uninstall_record.h"

class RecordingFileHost : public FileRulesHost {
public:
    void ShowFileProgress(const String& text) override { progress.push_back(text.Text()); }
    void RegisterFont(const String& name, const String& path, bool) override {
        calls.push_back("font " + std::string(name.Text()) + " " + path.Text());
    }
    void InstallPackage(const String& path, uint32_t level) override {
        calls.push_back("package " + std::string(path.Text()) + " " + std::to_string(level));
    }
    void RegisterApplet(const String& name, const String& path) override {
        calls.push_back("applet " + std::string(name.Text()) + " " + path.Text());
    }
    void BindExecutable(const String& path) override { calls.push_back("bind " + std::string(path.Text())); }

    std::vector<std::string> progress;
    std::vector<std::string> calls;
};

class FileRulesHarness {
public:
    FileRulesHarness();

    InstallScript& Script() { return scope_.Script(); }
    FileRules& Rules() { return *rules_; }
    const FileRulesFolders& Folders() const { return folders_; }
    String Scratch(const char* name) const;
    // A path inside the installation folder.
    String InInstall(const char* relative) const;

    // For death tests, whose dying child runs no destructors: a fatal stop
    // in this process removes the scratch folder, then prints its text.
    void PrepareForFatalStop();

    // Rules over other folders, writing to the same log, failures and lists.
    std::unique_ptr<FileRules> RulesFor(const FileRulesFolders& folders);

    // Installs one record with the given contents.
    void Install(const FileRecord& record, const std::string& contents);

    std::string Log() const { return log_.Buffer().Text(); }
    std::string Failures() const { return failures_.Text(); }
    std::string FileList() const { return record_.fileList.Text(); }
    InstalledFileLists& Lists() { return lists_; }
    RecordingFileHost& Host() { return host_; }

private:
    ScriptScope scope_;
    EngineScratchFolder scratch_;
    FileRulesFolders folders_;
    MemoryStream log_;
    String failures_;
    UninstallRecord record_;
    RecordingFileHost host_;
    InstalledFileLists lists_;
    std::unique_ptr<FileRules> rules_;
};

// A record of a kind with options; mode goes into bits 2 to 4.
FileRecord MakeFileRecord(const char* name, uint32_t kind, int mode = 0, uint32_t options = 0);

// Language texts the rules use, as the tests expect them.
extern const char kTestCannotCreate[];  // 25
extern const char kTestCannotWrite[];   // 31
extern const char kTestExtracting[];    // 54
