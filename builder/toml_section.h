// toml_section.h - checked access to one table of a project file.
//
// Offers TomlSection: typed getters that report a wrong type, a value out
// of range or an unknown word as a ProjectError at the value's line, expand
// ${name} defines in texts, resolve file names against the project folder,
// and, at Finish, reject every key that no getter asked for.  Each section
// knows its part of the key tree (project_keys.h): a getter asking for a key
// the tree does not declare as that kind is refused.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "builder/option_names.h"
#include "builder/project_error.h"
#include "builder/project_keys.h"
#include "core/nr_filestamp.h"

struct ProjectContext {
    std::string file;      // the project file, as named in messages
    std::string folder;    // relative paths start here
    std::map<std::string, std::string> defines;
};

class TomlSection {
public:
    TomlSection(const toml::table& table, const ProjectContext& context, std::string name, const KeySection& keys);

    const std::string& Name() const { return name_; }
    int Line() const;
    int LineOf(const char* key) const;
    bool Has(const char* key) const;

    [[noreturn]] void Fail(const std::string& message) const;
    [[noreturn]] void Fail(const char* key, const std::string& message) const;

    // Each getter returns false when the key is absent (out unchanged).
    bool Text(const char* key, std::string& out);
    bool Bool(const char* key, bool& out);
    bool Int(const char* key, int64_t& out, int64_t lo, int64_t hi);
    bool Real(const char* key, double& out);
    bool Word(const char* key, const OptionTable& table, int& out);
    // An array of words whose values are or-ed together.
    bool Mask(const char* key, const OptionTable& table, uint32_t& out);
    bool TextList(const char* key, std::vector<std::string>& out);
    // A colour "#RRGGBB", stored as the Windows colour value 0x00BBGGRR.
    bool Colour(const char* key, uint32_t& out);
    // A TOML local date, local date-time or offset date-time.
    bool Stamp(const char* key, FileStamp& out);
    // A file name relative to the project folder that must exist.
    bool FilePath(const char* key, std::string& out);
    // A sub-table and an array of tables.
    bool Table(const char* key, std::unique_ptr<TomlSection>& out);
    bool TableArray(const char* key, std::vector<TomlSection>& out);
    // The keys of the table in file order (for open-ended tables).
    std::vector<std::string> Keys() const;
    const toml::node* Node(const char* key);

    // Rejects every key no getter asked for.
    void Finish() const;

    // ${name} replaced from the defines; "$${" stays "${".
    std::string Expand(const std::string& text, int line) const;
    // A path relative to the project folder, checked to exist.
    std::string ResolveFile(const std::string& name, int line) const;

private:
    // The key's node (null when absent), once its declaration is checked
    // against the kind the getter reads.
    const toml::node* Take(const char* key, KeyKind kind, const ProjectKey** declared = nullptr);
    bool TakeText(const char* key, KeyKind kind, std::string& out, const ProjectKey** declared = nullptr);

    const toml::table* table_;
    const ProjectContext* context_;
    std::string name_;
    const KeySection* keys_;
    std::set<std::string> used_;
};

int NodeLine(const toml::node& node);
