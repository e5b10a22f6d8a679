// The key tree of the project file against the reader and the reference:
// every declared key is one the reader takes (a wrong value for it is
// refused as that key's, never as an unknown key), the reader can't take a
// key the tree does not declare, the reference names every key, and the
// schema command prints the tree.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "builder/project.h"
#include "builder/project_error.h"
#include "builder/project_keys.h"
#include "builder/toml_section.h"
#include "builder_fixture.h"

using namespace builder_test;

namespace {

// One concrete key to try: the TOML lines that reach its table, the key and
// its kind.
struct KeyCase {
    std::string path;        // e.g. "[window.second_line]" or "[[file]]"
    std::string header;      // the table lines, with the required siblings
    std::string key;
    KeyKind kind;
};

// A value of the wrong type for each kind.
std::string WrongValue(KeyKind kind)
{
    switch (kind) {
    case KeyKind::kBool:
    case KeyKind::kInteger:
    case KeyKind::kNumber:
    case KeyKind::kWords:
    case KeyKind::kTextList:
    case KeyKind::kDate:
    case KeyKind::kTable:
    case KeyKind::kTableArray:
        return "\"wrong\"";
    default:
        return "[1]";
    }
}

// A sound value for a required key.
std::string RequiredValue(const ProjectKey& k)
{
    return k.kind == KeyKind::kTextList ? "[\"English\"]" : "\"a.txt\"";
}

// Keys a table needs before the reader reaches the others, beside its
// required ones.
std::string SoundSiblings(const std::string& tablePath)
{
    if (tablePath == "close_window")
        return "class = \"Widget\"\n";
    if (tablePath == "firewall")
        return "port = 80\n";
    return "";
}

// Names for "*" keys: a language of the order, a text number, any define.
std::string AnyName(const KeySection& section)
{
    for (int i = 0; i < section.count; ++i)
        if (std::string(section.keys[i].name) == "order")
            return "English";
    for (int i = 0; i < section.count; ++i)
        if (section.keys[i].pattern)
            return "42";
    return "some_name";
}

void Collect(const KeySection& section, const std::string& tablePath, bool array, const std::string& prefix,
             std::vector<KeyCase>& out)
{
    // The lines that open this table, with its required keys filled in.
    std::string header = prefix;
    if (!tablePath.empty()) {
        header += array ? "[[" + tablePath + "]]\n" : "[" + tablePath + "]\n";
        header += SoundSiblings(tablePath);
        for (int i = 0; i < section.count; ++i) {
            const ProjectKey& k = section.keys[i];
            if (k.required && k.kind != KeyKind::kTable && std::string(k.name) != "*")
                header += std::string(k.name) + " = " + RequiredValue(k) + "\n";
        }
    }
    auto add = [&](const std::string& name, const ProjectKey& k) {
        std::string child = tablePath.empty() ? name : tablePath + "." + name;
        std::string own = header;
        // Remove the key's own line among the siblings: it is the one tried.
        for (const std::string& line : {name + " = " + RequiredValue(k) + "\n", SoundSiblings(tablePath)}) {
            size_t at = own.rfind(line);
            if (!line.empty() && line.compare(0, name.size() + 3, name + " = ") == 0 && at != std::string::npos &&
                at >= prefix.size())
                own.erase(at, line.size());
        }
        out.push_back({tablePath.empty() ? "top level" : tablePath, own, name, k.kind});
        if (k.section && (k.kind == KeyKind::kTable || k.kind == KeyKind::kTextOrTable))
            Collect(*k.section, child, false, header, out);
        if (k.section && k.kind == KeyKind::kTableArray)
            Collect(*k.section, child, true, header, out);
    };
    for (int i = 0; i < section.count; ++i) {
        const ProjectKey& k = section.keys[i];
        if (std::string(k.name) != "*") {
            add(k.name, k);
        } else if (k.words) {
            for (int n = 0; n < k.words().count; ++n)
                add(k.words().entries[n].name, k);
        } else {
            add(AnyName(section), k);
        }
    }
}

std::vector<KeyCase> AllKeys()
{
    std::vector<KeyCase> cases;
    Collect(ProjectKeys(), "", false, "", cases);
    return cases;
}

int LineCount(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

TEST(ProjectKeys, EveryDeclaredKeyIsTakenByTheReader)
{
    TempFolder folder;
    folder.Write("a.txt", "a");
    std::vector<KeyCase> cases = AllKeys();
    ASSERT_GT(cases.size(), 200u);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("[" + c.path + "] " + c.key);
        // Every project has its product; a top-level key comes before any
        // table.
        const std::string product = "[product]\nname = \"W\"\n";
        std::string wrong = c.key + " = " + WrongValue(c.kind) + "\n";
        std::string text;
        int line = 1;
        if (c.path == "top level") {
            text = wrong + (c.key == "product" ? "" : product);
        } else {
            text = (c.path == "product" ? "" : product) + c.header;
            line = LineCount(text) + 1;
            text += wrong;
        }
        std::string path = folder.Write("project.toml", text);
        try {
            LoadProject(path, {});
            ADD_FAILURE() << "accepted:\n" << text;
        } catch (const ProjectError& error) {
            EXPECT_EQ(error.Line(), line) << error.what() << "\n" << text;
            EXPECT_EQ(error.Message().find("unknown key"), std::string::npos) << error.what() << "\n" << text;
            EXPECT_EQ(error.Message().find("key table"), std::string::npos) << error.what() << "\n" << text;
        }
    }
}

TEST(ProjectKeys, TheReaderCantTakeAKeyTheTreeDoesNotDeclare)
{
    ProjectContext context;
    context.file = "p.toml";
    toml::table document = toml::parse("[window]\ntitle_size = 2\n");
    TomlSection root(document, context, "", ProjectKeys());
    std::string text;
    EXPECT_THROW(root.Text("no_such_table", text), ProjectError);
    std::unique_ptr<TomlSection> window;
    ASSERT_TRUE(root.Table("window", window));
    // Declared, but as a number: reading it as a text, or an integer with
    // another range than declared, is a reader that drifted from the tree.
    int64_t n = 0;
    double size = 0;
    for (const std::function<void()>& drifted :
         std::vector<std::function<void()>>{[&] { window->Text("title_size", text); },
                                            [&] { window->Int("title_shadow", n, 0, 99); },
                                            [&] { window->Text("no_such_key", text); }}) {
        try {
            drifted();
            ADD_FAILURE() << "a drifted read was let through";
        } catch (const ProjectError& error) {
            EXPECT_NE(error.Message().find("key table"), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(window->Real("title_size", size));
    EXPECT_EQ(size, 2.0);
}

TEST(ProjectKeys, TheReferenceNamesEveryKey)
{
    std::ifstream in(std::string(OST_SOURCE_DIR) + "/docs/project-file.md");
    std::stringstream reference;
    reference << in.rdbuf();
    for (const KeyCase& c : AllKeys()) {
        if (c.key == "English" || c.key == "42" || c.key == "some_name")
            continue;   // names the project chooses
        // A table is named with its brackets and its whole path.
        std::string full = c.path == "top level" ? c.key : c.path + "." + c.key;
        bool named = reference.str().find("`" + c.key + "`") != std::string::npos ||
                     reference.str().find("`[" + full + "]`") != std::string::npos ||
                     reference.str().find("`[[" + full + "]]`") != std::string::npos;
        EXPECT_TRUE(named) << "[" << c.path << "] " << c.key;
    }
}

TEST(ProjectKeys, TheSchemaCommandPrintsTheTree)
{
    ToolRun run = RunTool({"schema"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json schema;
    ASSERT_TRUE(ParseJson(run.out, schema));
    const Json& product = schema["properties"]["product"];
    EXPECT_EQ(product["properties"]["name"]["type"].text, "string");
    EXPECT_EQ(product["required"][0].text, "name");
    EXPECT_FALSE(product["additionalProperties"].boolean);
    const Json& flags = schema["properties"]["flags"]["properties"];
    for (const OptionTable* table : {&ProductFlagNames(), &InstallOptionNames()})
        for (int i = 0; i < table->count; ++i) {
            const Json& flag = flags[table->entries[i].name];
            EXPECT_EQ(flag["type"].text, "boolean") << table->entries[i].name;
            EXPECT_EQ(flag["default"].boolean, table->entries[i].defaultOn) << table->entries[i].name;
        }
    const Json& level = schema["properties"]["installer"]["properties"]["compression_level"];
    EXPECT_EQ(level["minimum"].number, 1);
    EXPECT_EQ(level["maximum"].number, 9);
    const Json& kind = schema["properties"]["file"]["items"]["properties"]["kind"]["enum"];
    ASSERT_EQ(kind.items.size(), static_cast<size_t>(FileKindNames().count));
    EXPECT_EQ(kind[0].text, "normal");
}
