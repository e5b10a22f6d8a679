// Writing the key tree as a JSON Schema.
#include "builder/project_schema.h"

#include "builder/project_keys.h"
#include "builder/report_writer.h"

namespace {

// Draft 4: the newest that every TOML editor plug-in reads.
const char kSchemaDialect[] = "http://json-schema.org/draft-04/schema#";
const char kSchemaTitle[] = "Ostrivane Setup project file";
const char kSchemaDescription[] =
    "The project file of `ostrivane build` (docs/project-file.md). Made by `ostrivane schema`.";
const char kColourPattern[] = "^#[0-9A-Fa-f]{6}$";

std::string WordsMeaning(const OptionTable& words)
{
    std::string text;
    for (int i = 0; i < words.count; ++i) {
        text += i ? ", " : "";
        text += words.entries[i].name;
        if (*words.entries[i].meaning)
            text += std::string(" (") + words.entries[i].meaning + ")";
    }
    return text;
}

std::vector<std::string> WordList(const OptionTable& words)
{
    std::vector<std::string> list;
    for (int i = 0; i < words.count; ++i)
        list.push_back(words.entries[i].name);
    return list;
}

void WriteSection(ReportWriter& w, const KeySection& section);

// The schema of one value, as the members of an object already begun.
void WriteValue(ReportWriter& w, const ProjectKey& key)
{
    std::string meaning = key.meaning;
    switch (key.kind) {
    case KeyKind::kText:
    case KeyKind::kDate:   // TOML dates reach schema checkers as texts
        w.Text("type", "string");
        break;
    case KeyKind::kFile:
        w.Text("type", "string");
        meaning += " (a file, relative to the project)";
        break;
    case KeyKind::kBool:
        w.Text("type", "boolean");
        break;
    case KeyKind::kInteger:
        w.Text("type", "integer");
        w.Number("minimum", key.lo);
        w.Number("maximum", key.hi);
        break;
    case KeyKind::kNumber:
        w.Text("type", "number");
        break;
    case KeyKind::kColour:
        w.Text("type", "string");
        w.Text("pattern", kColourPattern);
        meaning += " (\"#RRGGBB\")";
        break;
    case KeyKind::kWord:
        w.Text("type", "string");
        w.Words("enum", WordList(key.words()));
        meaning += ": " + WordsMeaning(key.words());
        break;
    case KeyKind::kWords:
        w.Text("type", "array");
        w.BeginObject("items");
        w.Text("type", "string");
        w.Words("enum", WordList(key.words()));
        w.EndObject();
        meaning += ": any of " + WordsMeaning(key.words());
        break;
    case KeyKind::kTextList:
        w.Text("type", "array");
        w.BeginObject("items");
        w.Text("type", "string");
        w.EndObject();
        break;
    case KeyKind::kTable:
        WriteSection(w, *key.section);
        break;
    case KeyKind::kTableArray:
        w.Text("type", "array");
        w.BeginObject("items");
        WriteSection(w, *key.section);
        w.EndObject();
        break;
    case KeyKind::kTextOrTable:
        w.BeginArray("anyOf");
        w.BeginObject(nullptr);
        w.Text("type", "string");
        w.EndObject();
        w.BeginObject(nullptr);
        WriteSection(w, *key.section);
        w.EndObject();
        w.EndArray();
        break;
    }
    if (!meaning.empty())
        w.Text("description", meaning);
}

void WriteSection(ReportWriter& w, const KeySection& section)
{
    w.Text("type", "object");
    w.BeginObject("properties");
    const ProjectKey* any = nullptr;
    for (int i = 0; i < section.count; ++i) {
        const ProjectKey& key = section.keys[i];
        if (std::string(key.name) != "*") {
            w.BeginObject(key.name);
            WriteValue(w, key);
            w.EndObject();
        } else if (key.words) {
            // Each name of the table is a key of its own.
            const OptionTable& names = key.words();
            for (int n = 0; n < names.count; ++n) {
                ProjectKey named = key;
                named.name = names.entries[n].name;
                named.meaning = names.entries[n].meaning;
                w.BeginObject(named.name);
                WriteValue(w, named);
                if (key.kind == KeyKind::kBool)
                    w.Bool("default", names.entries[n].defaultOn);
                w.EndObject();
            }
        } else {
            any = &key;
        }
    }
    w.EndObject();
    std::vector<std::string> required;
    for (int i = 0; i < section.count; ++i)
        if (section.keys[i].required)
            required.push_back(section.keys[i].name);
    if (!required.empty())
        w.Words("required", required);
    if (any && any->pattern) {
        w.BeginObject("patternProperties");
        w.BeginObject(any->pattern);
        WriteValue(w, *any);
        w.EndObject();
        w.EndObject();
        w.Bool("additionalProperties", false);
    } else if (any) {
        w.BeginObject("additionalProperties");
        WriteValue(w, *any);
        w.EndObject();
    } else {
        w.Bool("additionalProperties", false);
    }
}

}  // namespace

std::string ProjectSchemaJson()
{
    ReportWriter w(true);
    w.BeginObject(nullptr);
    w.Text("$schema", kSchemaDialect);
    w.Text("title", kSchemaTitle);
    w.Text("description", kSchemaDescription);
    WriteSection(w, ProjectKeys());
    w.EndObject();
    return w.Result();
}
