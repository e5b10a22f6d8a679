// Shared helpers of the log, batch and reboot-operation tests: a throwaway
// folder under the temporary folder, and a script state that each test
// starts from and that is restored afterwards.
#pragma once

#include "archive/install_script.h"
#include "core/nr_string.h"

class EngineScratchFolder {
public:
    EngineScratchFolder();
    ~EngineScratchFolder();
    EngineScratchFolder(const EngineScratchFolder&) = delete;
    EngineScratchFolder& operator=(const EngineScratchFolder&) = delete;

    const String& Path() const { return path_; }
    String File(const char* name) const;

private:
    String path_;
};

// Replaces the process-wide script's flags, automatic mode, texts and end
// texts for the scope of a test.
class ScriptScope {
public:
    ScriptScope();
    ~ScriptScope();
    ScriptScope(const ScriptScope&) = delete;
    ScriptScope& operator=(const ScriptScope&) = delete;

    InstallScript& Script() { return TheInstallScript(); }
    // One language ("English") with texts by id; other ids stay empty.
    void SetText(int id, const char* text);

private:
    InstallScript saved_;
};

// The whole contents of a file ("" when it can't be read).
String FileText(const String& path);
