// project_parts.h - the pieces of the project reader (one file per group
// of tables) and the helpers they share.  Internal to the builder.
#pragma once

#include <string>

#include "builder/project.h"
#include "builder/toml_section.h"
#include "core/nr_string.h"

struct ProjectReading {
    ProjectContext context;
    int codePage = 1252;        // the code page of the script's own texts
    bool fileTimesFromSource = true;
    long long sourceDateEpoch = -1;
    Project* project = nullptr;
};

// A project text (UTF-8) as 8-bit script text in the reading's code page.
String ScriptString(const ProjectReading& reading, const std::string& text, int line);
// Reads `key` of `section` as a script text; false when absent.
bool ScriptText(const ProjectReading& reading, TomlSection& section, const char* key, String& out);
// The whole contents of a file.
std::string ReadWholeFile(const std::string& path, const ProjectContext& context, int line);

// [[file]] tables: collects the payload files.
void ReadPayloadFiles(ProjectReading& reading, TomlSection& root);
// The lists of the script: shortcuts, associations, extra uninstall values,
// firewall lines, deletions, close-window rules, the root shortcut.
void ReadScriptLists(ProjectReading& reading, TomlSection& root);
// [languages]: names, built-in tables, overrides, per-language licence and
// read-me texts.
void ReadLanguages(ProjectReading& reading, TomlSection& root);
// [identity]: the installer's icon and version texts, with their defaults
// from [product] (read after it).
void ReadIdentity(ProjectReading& reading, TomlSection& root);
// [crash_report]: the support form's endpoint, the mailbox, the organisation.
void ReadCrashReport(ProjectReading& reading, TomlSection& root);
