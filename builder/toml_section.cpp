// Checked access to the tables of a project file.
#include "builder/toml_section.h"

#include <algorithm>
#include <filesystem>

namespace {

// Messages of the checked getters ("{}" takes the arguments in turn).
const char kErrUnterminatedDefine[] = "unterminated ${ in \"{}\"";
const char kErrUndefinedName[] = "undefined name ${{}} (give it with -D {}=... or in [defines])";
const char kErrNotText[] = "'{}' must be a text, not {}";
const char kErrNotBool[] = "'{}' must be true or false, not {}";
const char kErrNotInteger[] = "'{}' must be an integer, not {}";
const char kErrOutOfRange[] = "'{}' must lie between {} and {}, not {}";
const char kErrNotNumber[] = "'{}' must be a number, not {}";
const char kErrBadWord[] = "'{}' can't be \"{}\"; use one of: {}";
const char kErrNotWordArray[] = "'{}' must be an array of words, not {}";
const char kErrNotWord[] = "'{}' holds words, not {}";
const char kErrBadArrayWord[] = "'{}' can't hold \"{}\"; use: {}";
const char kErrNotTextArray[] = "'{}' must be an array of texts, not {}";
const char kErrNotArrayText[] = "'{}' holds texts, not {}";
const char kErrNotColour[] = "'{}' must be a colour \"#RRGGBB\", not \"{}\"";
const char kErrNotDate[] = "'{}' must be a date or a date and time, not {}";
const char kErrFileNotFound[] = "file not found: {}";
const char kErrNotTable[] = "'{}' must be a table, not {}";
const char kErrNotTableArray[] = "'{}' must be written as [[{}]] tables";
const char kErrUnknownTopKey[] = "unknown key '{}' at the top level";
const char kErrUnknownKey[] = "unknown key '{}' in [{}]";
const char kErrUndeclared[] =
    "the builder reads '{}' of {} in a way its key table (builder/project_keys.cpp) does not declare";

// Whether a getter reading `read` may take a key declared as `declared`.
bool KindFits(KeyKind declared, KeyKind read)
{
    if (declared == read)
        return true;
    return declared == KeyKind::kTextOrTable && (read == KeyKind::kText || read == KeyKind::kTable);
}

const char* TypeWord(const toml::node& node)
{
    switch (node.type()) {
    case toml::node_type::string: return "a text";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a number";
    case toml::node_type::boolean: return "true or false";
    case toml::node_type::date: return "a date";
    case toml::node_type::time: return "a time";
    case toml::node_type::date_time: return "a date and time";
    case toml::node_type::array: return "an array";
    case toml::node_type::table: return "a table";
    default: return "nothing";
    }
}

}  // namespace

int NodeLine(const toml::node& node) { return static_cast<int>(node.source().begin.line); }

TomlSection::TomlSection(const toml::table& table, const ProjectContext& context, std::string name,
                         const KeySection& keys)
    : table_(&table), context_(&context), name_(std::move(name)), keys_(&keys) {}

int TomlSection::Line() const { return NodeLine(*table_); }

int TomlSection::LineOf(const char* key) const
{
    const toml::node* node = table_->get(key);
    return node ? NodeLine(*node) : Line();
}

bool TomlSection::Has(const char* key) const { return table_->get(key) != nullptr; }

void TomlSection::Fail(const std::string& message) const { throw ProjectError(context_->file, Line(), message); }

void TomlSection::Fail(const char* key, const std::string& message) const
{
    throw ProjectError(context_->file, LineOf(key), message);
}

const toml::node* TomlSection::Take(const char* key, KeyKind kind, const ProjectKey** declared)
{
    const ProjectKey* entry = FindProjectKey(*keys_, key);
    if (!entry || !KindFits(entry->kind, kind))
        Fail(key, Fill(kErrUndeclared, {key, name_.empty() ? "the top level" : "[" + name_ + "]"}));
    if (declared)
        *declared = entry;
    const toml::node* node = table_->get(key);
    if (node)
        used_.insert(key);
    return node;
}

const toml::node* TomlSection::Node(const char* key)
{
    const ProjectKey* entry = FindProjectKey(*keys_, key);
    return Take(key, entry ? entry->kind : KeyKind::kText);
}

bool TomlSection::TakeText(const char* key, KeyKind kind, std::string& out, const ProjectKey** declared)
{
    const toml::node* node = Take(key, kind, declared);
    if (!node)
        return false;
    const auto* value = node->as_string();
    if (!value)
        Fail(key, Fill(kErrNotText, {key, TypeWord(*node)}));
    out = Expand(value->get(), NodeLine(*node));
    return true;
}

std::string TomlSection::Expand(const std::string& text, int line) const
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, "$${") == 0) {
            out += "${";
            i += 2;
            continue;
        }
        if (text.compare(i, 2, "${") != 0) {
            out.push_back(text[i]);
            continue;
        }
        size_t end = text.find('}', i + 2);
        if (end == std::string::npos)
            throw ProjectError(context_->file, line, Fill(kErrUnterminatedDefine, {text}));
        std::string name = text.substr(i + 2, end - i - 2);
        auto it = context_->defines.find(name);
        if (it == context_->defines.end())
            throw ProjectError(context_->file, line, Fill(kErrUndefinedName, {name, name}));
        out += it->second;
        i = end;
    }
    return out;
}

bool TomlSection::Text(const char* key, std::string& out) { return TakeText(key, KeyKind::kText, out); }

bool TomlSection::Bool(const char* key, bool& out)
{
    const toml::node* node = Take(key, KeyKind::kBool);
    if (!node)
        return false;
    const auto* value = node->as_boolean();
    if (!value)
        Fail(key, Fill(kErrNotBool, {key, TypeWord(*node)}));
    out = value->get();
    return true;
}

bool TomlSection::Int(const char* key, int64_t& out, int64_t lo, int64_t hi)
{
    const ProjectKey* declared = nullptr;
    const toml::node* node = Take(key, KeyKind::kInteger, &declared);
    // The range is declared once; a reader asking for another one drifted.
    if (declared->lo != lo || declared->hi != hi)
        Fail(key, Fill(kErrUndeclared, {key, name_.empty() ? "the top level" : "[" + name_ + "]"}));
    if (!node)
        return false;
    const auto* value = node->as_integer();
    if (!value)
        Fail(key, Fill(kErrNotInteger, {key, TypeWord(*node)}));
    int64_t v = value->get();
    if (v < lo || v > hi)
        Fail(key, Fill(kErrOutOfRange, {key, std::to_string(lo), std::to_string(hi), std::to_string(v)}));
    out = v;
    return true;
}

bool TomlSection::Real(const char* key, double& out)
{
    const toml::node* node = Take(key, KeyKind::kNumber);
    if (!node)
        return false;
    if (const auto* i = node->as_integer())
        out = static_cast<double>(i->get());
    else if (const auto* f = node->as_floating_point())
        out = f->get();
    else
        Fail(key, Fill(kErrNotNumber, {key, TypeWord(*node)}));
    return true;
}

bool TomlSection::Word(const char* key, const OptionTable& table, int& out)
{
    std::string word;
    const ProjectKey* declared = nullptr;
    bool present = TakeText(key, KeyKind::kWord, word, &declared);
    if (&declared->words() != &table)
        Fail(key, Fill(kErrUndeclared, {key, name_.empty() ? "the top level" : "[" + name_ + "]"}));
    if (!present)
        return false;
    const OptionName* entry = table.Find(word);
    if (!entry)
        Fail(key, Fill(kErrBadWord, {key, word, table.NameList()}));
    out = entry->value;
    return true;
}

bool TomlSection::Mask(const char* key, const OptionTable& table, uint32_t& out)
{
    const ProjectKey* declared = nullptr;
    const toml::node* node = Take(key, KeyKind::kWords, &declared);
    if (&declared->words() != &table)
        Fail(key, Fill(kErrUndeclared, {key, name_.empty() ? "the top level" : "[" + name_ + "]"}));
    if (!node)
        return false;
    const auto* array = node->as_array();
    if (!array)
        Fail(key, Fill(kErrNotWordArray, {key, TypeWord(*node)}));
    uint32_t mask = 0;
    for (const toml::node& item : *array) {
        const auto* word = item.as_string();
        if (!word)
            throw ProjectError(context_->file, NodeLine(item), Fill(kErrNotWord, {key, TypeWord(item)}));
        const OptionName* entry = table.Find(word->get());
        if (!entry)
            throw ProjectError(context_->file, NodeLine(item),
                               Fill(kErrBadArrayWord, {key, word->get(), table.NameList()}));
        mask |= static_cast<uint32_t>(entry->value);
    }
    out = mask;
    return true;
}

bool TomlSection::TextList(const char* key, std::vector<std::string>& out)
{
    const toml::node* node = Take(key, KeyKind::kTextList);
    if (!node)
        return false;
    const auto* array = node->as_array();
    if (!array)
        Fail(key, Fill(kErrNotTextArray, {key, TypeWord(*node)}));
    out.clear();
    for (const toml::node& item : *array) {
        const auto* text = item.as_string();
        if (!text)
            throw ProjectError(context_->file, NodeLine(item), Fill(kErrNotArrayText, {key, TypeWord(item)}));
        out.push_back(Expand(text->get(), NodeLine(item)));
    }
    return true;
}

bool TomlSection::Colour(const char* key, uint32_t& out)
{
    std::string text;
    if (!TakeText(key, KeyKind::kColour, text))
        return false;
    bool ok = text.size() == 7 && text[0] == '#' &&
              std::all_of(text.begin() + 1, text.end(), [](char c) { return isxdigit(static_cast<unsigned char>(c)); });
    if (!ok)
        Fail(key, Fill(kErrNotColour, {key, text}));
    uint32_t rgb = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
    out = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    return true;
}

bool TomlSection::Stamp(const char* key, FileStamp& out)
{
    const toml::node* node = Take(key, KeyKind::kDate);
    if (!node)
        return false;
    FileStamp stamp = {0, 0, 0, -1, 0, 0};
    if (const auto* d = node->as_date()) {
        stamp.year = d->get().year;
        stamp.month = d->get().month;
        stamp.day = d->get().day;
    } else if (const auto* dt = node->as_date_time()) {
        const toml::date_time& v = dt->get();
        stamp.year = v.date.year;
        stamp.month = v.date.month;
        stamp.day = v.date.day;
        stamp.hour = v.time.hour;
        stamp.minute = v.time.minute;
        stamp.second = v.time.second;
    } else {
        Fail(key, Fill(kErrNotDate, {key, TypeWord(*node)}));
    }
    out = stamp;
    return true;
}

std::string TomlSection::ResolveFile(const std::string& name, int line) const
{
    namespace fs = std::filesystem;
    fs::path path(name);
    if (path.is_relative())
        path = fs::path(context_->folder) / path;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        throw ProjectError(context_->file, line, Fill(kErrFileNotFound, {name}));
    return path.lexically_normal().string();
}

bool TomlSection::FilePath(const char* key, std::string& out)
{
    std::string name;
    if (!TakeText(key, KeyKind::kFile, name))
        return false;
    out = ResolveFile(name, LineOf(key));
    return true;
}

bool TomlSection::Table(const char* key, std::unique_ptr<TomlSection>& out)
{
    const ProjectKey* declared = nullptr;
    const toml::node* node = Take(key, KeyKind::kTable, &declared);
    if (!node)
        return false;
    const auto* table = node->as_table();
    if (!table)
        Fail(key, Fill(kErrNotTable, {key, TypeWord(*node)}));
    std::string name = name_.empty() ? key : name_ + "." + key;
    out.reset(new TomlSection(*table, *context_, name, *declared->section));
    return true;
}

bool TomlSection::TableArray(const char* key, std::vector<TomlSection>& out)
{
    const ProjectKey* declared = nullptr;
    const toml::node* node = Take(key, KeyKind::kTableArray, &declared);
    if (!node)
        return false;
    const auto* array = node->as_array();
    if (!array || !array->is_array_of_tables())
        Fail(key, Fill(kErrNotTableArray, {key, key}));
    out.clear();
    for (const toml::node& item : *array)
        out.emplace_back(*item.as_table(), *context_, std::string(key), *declared->section);
    return true;
}

std::vector<std::string> TomlSection::Keys() const
{
    std::vector<std::pair<int, std::string>> keyed;
    for (const auto& entry : *table_)
        keyed.emplace_back(NodeLine(entry.second), std::string(entry.first.str()));
    std::stable_sort(keyed.begin(), keyed.end());
    std::vector<std::string> keys;
    for (auto& k : keyed)
        keys.push_back(k.second);
    return keys;
}

void TomlSection::Finish() const
{
    // Report the first unknown key in file order.
    for (const std::string& key : Keys()) {
        if (used_.count(key) != 0)
            continue;
        throw ProjectError(context_->file, LineOf(key.c_str()),
                           name_.empty() ? Fill(kErrUnknownTopKey, {key}) : Fill(kErrUnknownKey, {key, name_}));
    }
}
