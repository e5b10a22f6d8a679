// new_command.h - `ostrivane new NAME`: starts a project.
//
// Offers RunNewCommand: makes a folder holding NAME.toml, a commented
// project file that builds as it is, a payload/ folder with a read-me to
// install, and the project file's JSON Schema, which the project file names
// in a `#:schema` line for TOML editors.  It never writes into a folder that
// already holds something.
#pragma once

#include <string>

// `folder` empty: ./NAME.  Returns the command's exit code (0, 1 when a
// file could not be written or the folder is taken, 2 for a name that can't
// be a product's).
int RunNewCommand(const std::string& name, const std::string& folder);
