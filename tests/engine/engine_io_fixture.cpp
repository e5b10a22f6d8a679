/*
 * Gives engine tests a throwaway folder that lives as long as its object, and a process-wide
 * script whose state is saved, emptied and put back around a scope. Texts are set by id once the
 * script is emptied.
 */
#include "tests/engine/engine_io_fixture.h"

#include <gtest/gtest.h>
#include <time.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"

namespace {
int g_scratchCounter = 0;
}

EngineScratchFolder::EngineScratchFolder() {
    String name;
    // The counter keeps folders apart that one process makes within the same second.
    name.Format("ost-engine-io-%d-%d", int(time(nullptr) % 1000000), ++g_scratchCounter);
    path_ = JoinPath(TemporaryFolder(), name);
    EXPECT_TRUE(MakeDirectory(path_)) << path_.Text();
}

EngineScratchFolder::~EngineScratchFolder() { RemoveDirectoryTree(path_, 0); }

String EngineScratchFolder::File(const char* name) const { return JoinPath(path_, name); }

// The copy is taken before the body empties the script; the destructor assigns it back.
ScriptScope::ScriptScope() : saved_(TheInstallScript()) {
    InstallScript& script = TheInstallScript();
    script.productFlags = 0;
    script.automatic = false;
    script.uninstall = false;
    script.languages.Clear();
    script.texts.Clear();
    script.textCount = 0;
    script.currentLanguage = 0;
    for (String& text : script.endTexts) text.Clear();
    for (String& text : script.batches) text.Clear();
}

ScriptScope::~ScriptScope() { TheInstallScript() = saved_; }

void ScriptScope::SetText(int id, const char* text) {
    InstallScript& script = TheInstallScript();
    if (script.languages.Count() == 0) script.languages.Add(String("English"));
    // Setting id 25 in an empty list first adds entries 0 to 25, so skipped ids read as empty.
    while (script.textCount <= id) {
        script.texts.Add(String());
        script.textCount++;
    }
    script.texts[id] = text;
}

String FileText(const String& path) {
    String text;
    LoadFile(path, text);
    return text;
}
