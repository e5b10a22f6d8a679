// Reading [languages]: the language list in order, the built-in table each
// language starts from, the project's overrides and each language's own
// licence and read-me texts (text ids 63 and 64).
#include <map>
#include <vector>

#include "archive/setup_format.h"
#include "builder/language_texts.h"
#include "builder/project_parts.h"
#include "builder/text_encoding.h"

namespace {

// Messages of this file ("{}" takes the arguments in turn).
const char kErrNoBase[] = "no built-in texts for \"{}\"; use en or de";
const char kErrCodePage[] = "code page {} is not supported (use 1252)";
const char kErrDocument[] = "{}: {}";
const char kErrTextId[] = "text ids are numbers from 0 to {}, not '{}'";
const char kErrNoOrder[] = "[languages] needs 'order', the list of language names";
const char kErrTooManyLanguages[] = "at most {} languages are allowed";
const char kErrListedTwice[] = "language \"{}\" is listed twice";
const char kErrNotInOrder[] = "[languages.{}] names a language that 'order' does not list";
const char kErrLanguageBase[] = "no built-in texts for language \"{}\"; give [languages.{}] base = \"en\" or \"de\"";

const int kLanguageLicenceText = 63;
const int kLanguageReadmeText = 64;

struct LanguagePlan {
    std::string name;
    const BuiltInLanguage* base = nullptr;
    int codePage = 1252;
    int line = 0;
    std::map<int, std::string> texts;   // 8-bit texts of the overrides
};

void ReadLanguageTable(ProjectReading& r, TomlSection& table, LanguagePlan& plan)
{
    std::string base;
    if (table.Text("base", base)) {
        plan.base = FindBuiltInLanguage(base);
        if (!plan.base)
            table.Fail("base", Fill(kErrNoBase, {base}));
    }
    int64_t codePage = 0;
    if (table.Int("code_page", codePage, 1, 65535)) {
        if (!IsSupportedCodePage(static_cast<int>(codePage)))
            table.Fail("code_page", Fill(kErrCodePage, {std::to_string(codePage)}));
        plan.codePage = static_cast<int>(codePage);
    }
    struct {
        const char* key;
        int id;
    } documents[] = {{"licence", kLanguageLicenceText}, {"readme", kLanguageReadmeText}};
    for (auto& d : documents) {
        std::string path;
        if (!table.FilePath(d.key, path))
            continue;
        std::string text, problem;
        if (!DocumentToCodePage(ReadWholeFile(path, r.context, table.LineOf(d.key)), plan.codePage, text, problem))
            table.Fail(d.key, Fill(kErrDocument, {path, problem}));
        plan.texts[d.id] = text;
    }
    std::unique_ptr<TomlSection> texts;
    if (table.Table("texts", texts)) {
        for (const std::string& key : texts->Keys()) {
            char* end = nullptr;
            long id = strtol(key.c_str(), &end, 10);
            if (key.empty() || *end != '\0' || id < 0 || id >= kMaxTextCount)
                texts->Fail(key.c_str(), Fill(kErrTextId, {std::to_string(kMaxTextCount - 1), key}));
            std::string text, bytes, problem;
            texts->Text(key.c_str(), text);
            if (!Utf8ToCodePage(text, plan.codePage, bytes, problem))
                texts->Fail(key.c_str(), problem);
            plan.texts[static_cast<int>(id)] = bytes;
        }
        texts->Finish();
    }
    table.Finish();
}

}  // namespace

void ReadLanguages(ProjectReading& r, TomlSection& root)
{
    std::vector<LanguagePlan> plans;
    std::unique_ptr<TomlSection> languages;
    if (root.Table("languages", languages)) {
        std::vector<std::string> order;
        if (!languages->TextList("order", order) || order.empty())
            languages->Fail(kErrNoOrder);
        if (static_cast<int>(order.size()) > kMaxLanguages)
            languages->Fail("order", Fill(kErrTooManyLanguages, {std::to_string(kMaxLanguages)}));
        for (const std::string& name : order) {
            for (const LanguagePlan& p : plans)
                if (p.name == name)
                    languages->Fail("order", Fill(kErrListedTwice, {name}));
            LanguagePlan plan;
            plan.name = name;
            plan.base = FindBuiltInLanguage(name);
            if (plan.base)
                plan.codePage = plan.base->codePage;
            plan.line = languages->LineOf("order");
            plans.push_back(plan);
        }
        for (const std::string& key : languages->Keys()) {
            if (key == "order")
                continue;
            LanguagePlan* plan = nullptr;
            for (LanguagePlan& p : plans)
                if (p.name == key)
                    plan = &p;
            if (!plan)
                languages->Fail(key.c_str(), Fill(kErrNotInOrder, {key}));
            std::unique_ptr<TomlSection> table;
            languages->Table(key.c_str(), table);
            plan->line = table->Line();
            ReadLanguageTable(r, *table, *plan);
        }
        languages->Finish();
    } else {
        LanguagePlan english;
        english.name = EnglishLanguage().name;
        english.base = &EnglishLanguage();
        plans.push_back(english);
    }

    int textCount = kBuiltInTextCount;
    for (LanguagePlan& plan : plans) {
        if (!plan.base)
            throw ProjectError(r.context.file, plan.line, Fill(kErrLanguageBase, {plan.name, plan.name}));
        if (!plan.texts.empty())
            textCount = std::max(textCount, plan.texts.rbegin()->first + 1);
    }
    r.codePage = plans.front().codePage;

    InstallScript& s = r.project->script;
    s.languages.Clear();
    s.texts.Clear();
    for (const LanguagePlan& plan : plans)
        *s.languages.AddDefault() = ScriptString(r, plan.name, plan.line);
    s.textCount = textCount;
    for (int id = 0; id < textCount; ++id) {
        for (const LanguagePlan& plan : plans) {
            String& text = *s.texts.AddDefault();
            auto it = plan.texts.find(id);
            if (it != plan.texts.end()) {
                text = String(it->second.data(), static_cast<int32_t>(it->second.size()));
                continue;
            }
            const char* builtIn = BuiltInText(*plan.base, id);
            if (builtIn) {
                std::string bytes, problem;
                Utf8ToCodePage(builtIn, plan.codePage, bytes, problem);
                text = String(bytes.data(), static_cast<int32_t>(bytes.size()));
            }
        }
    }
}
