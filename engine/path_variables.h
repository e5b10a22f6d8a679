// Path variables: the `PathVariables` table of %Name% variables (standard
// folders of this computer and values of this installation) and
// `ExpandPathVariables`, which replaces them in a text, in table order and
// without regard to letter case, and then lets the system expand its own
// environment variables.
//
// The installation's values (folder, uninstall folder, shared folder,
// product name and version) are asked for at every expansion through a
// function the run installs (SetPathRunValuesFunction); until then they are
// taken from the process-wide install script.
#pragma once

#include "core/nr_string.h"
#include "engine/standard_folders.h"

// The values of the current installation that the variables name.
struct PathRunValues {
    String installFolder;    // %InstallDir%, %InstallDrive%
    String uninstallFolder;  // %UninstallDir%
    String sharedFolder;     // %SharedDir%
    String productName;      // %ProductName%
    String productVersion;   // %Version%
};

// Fills the values at the moment of an expansion.
typedef void (*PathRunValuesFunction)(PathRunValues& values);
// Installs the run's function (null restores the script-based default);
// returns the previous one.
PathRunValuesFunction SetPathRunValuesFunction(PathRunValuesFunction function);
// The values as the current function gives them.
PathRunValues CurrentPathRunValues();
// The default: the install script's installation folder, that folder joined
// with the uninstall data subfolder, its shared folder, product name and
// version.
void ScriptPathRunValues(PathRunValues& values);

// One variable: its name with the percent signs and how its value is found.
struct PathVariable {
    const char* name;
    String (*value)(StandardFolders& folders, const PathRunValues& run);
};

const int kPathVariableCount = 35;
// In replacement order.
extern const PathVariable PathVariables[kPathVariableCount];

// Replaces every variable of the table, then the environment variables.
// False when the environment expansion failed; the variable replacements
// stay in the text then.
bool ExpandPathVariables(String& text, PathLookup& lookup, const PathRunValues& run);
// The same with the current lookup and run values.
bool ExpandPathVariables(String& text);

// The value of one variable ("%SystemDir%", any letter case) for the current
// lookup and run values; empty for a name outside the table.
String PathVariableValue(const char* name);
