// The values of the product's uninstall key, as one ordered table built from
// the install script and what the run settled: the uninstall commands, what
// the system's list of programs shows, everything the uninstaller reads back
// (option word, shared files, fonts, batches, the background window's
// appearance), the script's extra values and the installation folder and
// date. Each row carries its registry kind and whether an empty content
// deletes the value instead; the writing itself is uninstall_registration.
#pragma once

#include <stdint.h>

#include "archive/install_script.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

enum UninstallValueKind {
    kUninstallValueText,        // REG_SZ
    kUninstallValueExpandText,  // REG_EXPAND_SZ
    kUninstallValueNumber,      // REG_DWORD
};

// Where a row stands in the writing order: the fixed values, the script's
// extra values (their failures are reported one by one), then the
// installation folder and date.
enum UninstallValueGroup {
    kUninstallGroupFixed,
    kUninstallGroupExtra,
    kUninstallGroupClosing,
};

struct UninstallKeyValue {
    String name;             // value name
    // Empty: the product's uninstall key. Otherwise the registry path text
    // of another key ("\\HKCU\\Software\\Example\\"), from an extra value
    // whose name holds backslashes.
    String keyPath;
    String scriptName;       // extra values: the name as the script gives it
    UninstallValueKind kind = kUninstallValueText;
    UninstallValueGroup group = kUninstallGroupFixed;
    String text;
    uint32_t number = 0;
    bool dropWhenEmpty = false;  // an empty text or a 0 deletes the value
    bool remove = false;         // deleted whatever the content
    // The uninstall command: read back after writing, a failure to write
    // it is reported with its system error.
    bool readBack = false;

    // True when writing this row deletes the value.
    bool Deletes() const;
};

// What the run settled that the table needs beside the script.
struct UninstallKeyFacts {
    String uninstallerPath;
    String installSource;     // the installer's own path as it was started
    String installFolder;
    int64_t requiredSize = 0;
    String fontsText;         // from the component registration
    String sharedFilesText;   // from the component registration
    String defaultTitle;      // the background window's title when the script gives none
    String installDate;       // the local date and time in the default pattern
    // Replaces the path variables in the data of an extra value; null
    // leaves the data as it is.
    bool (*expandPathVariables)(String& text) = nullptr;
};

// `"<uninstaller>" /u:"<key name>"` and `"<uninstaller>" /a /u:"<key name>"`.
String UninstallCommand(const String& uninstallerPath, const String& keyName);
String QuietUninstallCommand(const String& uninstallerPath, const String& keyName);

// The leading decimal number of a version and the one after its first dot;
// false (both 0) when the version has no dot.
bool SplitMajorMinorVersion(const String& version, uint32_t& major, uint32_t& minor);

// Every value of the uninstall key, in writing order.
void BuildUninstallKeyValues(const InstallScript& script, const UninstallKeyFacts& facts,
                             Vector<UninstallKeyValue>& values);

// One extra value of the script as a row (path variables replaced, kind
// mapped, a name with backslashes split into key path and value name).
UninstallKeyValue ExtraUninstallValue(const UninstallValue& extra, const UninstallKeyFacts& facts);
