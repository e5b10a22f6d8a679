// project.h - a project file read into everything a build needs.
//
// Offers LoadProject: reads a TOML project file, checks every key and value
// (unknown keys, wrong types, bad words, missing files, globs matching
// nothing, two files with one destination are errors with their line),
// collects the payload files and fills the install script, the file list
// and the writer settings.  All errors are ProjectError ("file:line:
// message"); warnings are collected in the result.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/install_script.h"
#include "builder/installer_identity.h"
#include "crash/crash_settings.h"

// One payload file as the project collected it.
struct ProjectFile {
    std::string sourcePath;   // the file on disk (read at build time)
    int line = 0;             // the project line that named it
    FileRecord record;
};

struct Project {
    std::string path;          // the project file
    std::string folder;        // sources are relative to it
    InstallScript script;
    std::vector<ProjectFile> files;
    ArchiveWriterSettings settings;
    std::string stubPath;      // from the project; empty: the default stub
    std::string output;        // from the project; empty: next to the project
    bool signedLater = false;  // the installer will be signed after building
    // The installer's icon, version block and execution level; with
    // OriginalFilename not given, the build names the installer's file.
    InstallerIdentity identity;
    bool originalFilenameGiven = false;
    // Where the installer's crash reports go (empty: nowhere).
    CrashReportSettings crashReport;
    std::vector<std::string> warnings;
};

// `defines` are the -D name=value pairs; they replace ${name} in every text
// of the project and take precedence over the project's [defines].
// `sourceDateEpoch` (seconds, or -1) caps the file times taken from disk.
Project LoadProject(const std::string& path, const std::map<std::string, std::string>& defines,
                    long long sourceDateEpoch = -1);
