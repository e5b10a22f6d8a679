// project_keys.h - every table and key a project file may hold, in one tree.
//
// Offers ProjectKeys(): the top level of the project file as a KeySection,
// each key with its kind, its range or words, whether it is required and
// its meaning in a line.  The project reader's checked getters
// (toml_section.h) look every key they take up here and refuse one that is
// missing or declared as another kind, so the reader cannot take a key this
// tree does not describe; the JSON Schema of the project file
// (project_schema.h) is made from the same tree.
#pragma once

#include <stdint.h>

#include <string>

#include "builder/option_names.h"

enum class KeyKind {
    kText,
    kBool,
    kInteger,      // within lo..hi
    kNumber,       // an integer or a float
    kWord,         // one word of `words`
    kWords,        // an array of words of `words`
    kTextList,     // an array of texts
    kColour,       // "#RRGGBB"
    kDate,         // a TOML date or date-time
    kFile,         // a file name relative to the project
    kTable,        // a sub-table described by `section`
    kTableArray,   // [[key]] tables described by `section`
    kTextOrTable,  // a text, or a table described by `section`
};

struct KeySection;

// `name` "*" stands for several keys: with `words`, each name of that table
// (all of kind `kind`); without, any name matching `pattern` (any at all
// when null).
struct ProjectKey {
    const char* name;
    KeyKind kind;
    const char* meaning;
    bool required;
    int64_t lo, hi;
    const OptionTable& (*words)();
    const KeySection* section;
    const char* pattern;
};

struct KeySection {
    const ProjectKey* keys;
    int count;
};

const KeySection& ProjectKeys();

// The declaration of `name` in `section`, or null.
const ProjectKey* FindProjectKey(const KeySection& section, const std::string& name);
