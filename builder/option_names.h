// option_names.h - the words of project files for the install script's
// numbers: every named ProductFlags and InstallOptions bit, file kinds,
// overwrite modes, deletion conditions, shortcut show commands, excluded
// systems, close-window actions and extra-value kinds.  The project reader
// turns words into numbers, inspect turns numbers back into words.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct OptionName {
    const char* name;
    int value;          // bit number for flags, the stored value otherwise
    bool defaultOn;     // flags only: set unless the project says otherwise
    const char* meaning;
};

// A table of names with its lookups.
struct OptionTable {
    const OptionName* entries;
    int count;

    // The entry of `name`, or null.
    const OptionName* Find(const std::string& name) const;
    // The entry of `value`, or null.
    const OptionName* FindValue(int value) const;
    // "a, b, c": the names, for error messages.
    std::string NameList() const;
};

const OptionTable& ProductFlagNames();
const OptionTable& InstallOptionNames();
const OptionTable& FileKindNames();
const OptionTable& OverwriteModeNames();
const OptionTable& DeletionConditionNames();
const OptionTable& ShowCommandNames();
const OptionTable& ExcludedSystemNames();    // values are mask bits
const OptionTable& CloseActionNames();
const OptionTable& UninstallValueKindNames();
const OptionTable& FileAttributeNames();     // values are attribute bits
const OptionTable& AdminRequirementNames();
const OptionTable& RunModeNames();
const OptionTable& SharedFolderBaseNames();
const OptionTable& FileTimeNames();           // installer.file_times
const OptionTable& FirewallProtocolNames();   // values are mask bits
const OptionTable& ClosePhaseNames();         // values are mask bits

// The names of the set bits of a word (bits without a name as "bit N").
std::vector<std::string> FlagWords(const OptionTable& table, uint64_t word);
// The names of the set bits of a mask whose table values are the bits.
std::vector<std::string> MaskWords(const OptionTable& table, uint64_t mask);
// The name of a value, or its number as text.
std::string ValueWord(const OptionTable& table, int value);
