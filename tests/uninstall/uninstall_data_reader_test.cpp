// Reading "Uninstall.DAT": the section rules on hand-written damaged and odd
// files, the round trip through the writer, the uninstaller's rewrite, and
// the load from disk.
#include <gtest/gtest.h>

#include "core/nr_file.h"
#include "core/nr_path.h"
#include "tests/uninstall/uninstall_fixture.h"
#include "uninstall/uninstall_data.h"

using namespace uninstall_test;

namespace {

std::string Escaped(const String& s)
{
    std::string out;
    for (char c : Std(s)) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Joined(const Vector<String>& lines)
{
    std::string out;
    for (int32_t i = 0; i < lines.Count(); ++i)
        out += (i ? "|" : "") + Escaped(lines.At(i));
    return out;
}

struct Parsed {
    UninstallData data;
    UninstallRecord record;
    InstallScript script;
};

void Parse(const std::string& text, Parsed& p)
{
    ParseUninstallData(Str(text), p.data, p.record, p.script);
}

// Everything the reader produced, one "name: value" line per non-empty list.
std::string Describe(Parsed& p)
{
    std::string out;
    auto add = [&out](const char* name, const std::string& value) {
        if (!value.empty())
            out += std::string(name) + ": " + value + "\n";
    };
    add("files", Joined(p.data.fileLines));
    std::string associations;
    for (int32_t i = 0; i < p.data.associations.Count(); ++i) {
        const FileAssociation& a = p.data.associations.At(i);
        associations += (i ? "|" : "") + Std(a.extension) + "/" + Std(a.className) + "/" + Std(a.verb);
    }
    add("associations", associations);
    add("firewall", Joined(p.data.firewallLines));
    add("inf", Joined(p.data.infLines));
    add("registry", Joined(p.data.registryValueLines));
    std::string rules;
    for (int32_t i = 0; i < p.record.autoCloseRules.Count(); ++i) {
        const AutoCloseRule& r = p.record.autoCloseRules.At(i);
        rules += (i ? "|" : "") + Std(r.windowClass) + "/" + Std(r.windowTitle) + "/" +
                 Std(r.programName) + "/" + std::to_string(r.action) + "/" + std::to_string(r.phases);
    }
    add("rules", rules);
    add("banner", Escaped(p.record.bannerTitle));
    std::string texts;
    for (int id = 0; id <= 1001; ++id) {
        String t = LanguageText(p.script, id);
        if (!t.IsEmpty())
            texts += (texts.empty() ? "" : " ") + std::to_string(id) + "=" + Escaped(t);
    }
    add("texts", texts);
    return out;
}

TEST(UninstallDataReader, SectionRulesOnOddFiles)
{
    struct Case {
        const char* name;
        const char* text;
        const char* described;
    } const cases[] = {
        {"empty", "", ""},
        {"no sections", "C:\\a.exe\r\n~C:\\dir\r\n!Cls\r\n",
         "files: C:\\a.exe|~C:\\dir|!Cls\n"},
        {"lower-case header is an entry", "C:\\a\r\n[strings]\r\n~10\r\nx\r\n",
         "files: C:\\a|[strings]|~10|x\n"},
        {"headers are whole trimmed lines", "[INF]x\r\n [Strings] \r\n~10\r\nx\r\n[INF]x\r\ny\r\n",
         "files: [INF]x\ntexts: 10=x\n"},
        {"ids outside 1 to 1000 ignored",
         "[Strings]\r\n~0\r\nzero\r\n~1000\r\nthousand\r\n~1001\r\nbig\r\n~4294967306\r\nwrap\r\n"
         "~\r\nnone\r\n~x5\r\nletters\r\n",
         "texts: 1000=thousand\n"},
        {"text ends at a line beginning with ~",
         "[Strings]\r\n~10\r\nfirst\r\n~ not a number\r\nlost\r\n~15\r\nok",
         "texts: 10=first 15=ok\n"},
        {"text ends at a line beginning with a section name",
         "[Strings]\r\n~10\r\nline one\r\n[Registry] extra\r\n\\HKCU\\x\\v\r\n~15\r\nb\r\n[Strings]\r\nc\r\n",
         "texts: 10=line one 15=b\\r\\n[Strings]\\r\\nc\n"},
        {"banner and texts: raw lines, end trimmed",
         "[Strings]\r\n~999\r\n  Banner  \r\n\r\n\t\r\n~55\r\nTwo\r\n  lines \r\n\r\n~56 trailing words\r\nn\r\n",
         "banner:   Banner\ntexts: 55=Two\\r\\n  lines 56=n\n"},
        {"associations need three parts",
         "[Associations]\r\n.a~!~A.Doc\r\n.b~!~B.Doc~!~open\r\n .c~!~C.Doc~!~open~!~x \r\n"
         "~!~D~!~open\r\n.e~!~~!~open\r\n.f~!~F~!~\r\n\r\n.g\r\n",
         "associations: .b/B.Doc/open|.c/C.Doc/open~!~x\n"},
        {"auto-close rows need four fields",
         "[AutoClose]\r\nA,B,C\r\nA,B,C,1,5\r\nCls,\"Title, with comma\",  Name,2\r\n"
         "\"q\"\"x\",,P,1\r\n,,,\r\n\" spaced \",*Ed\"it,\"open,\",x\r\n\"open,2\r\n",
         "rules: Cls/Title, with comma/Name/2/4|q\"x//P/1/2|///0/2| spaced /*Ed\"it/open,/0/2\n"},
        {"repeated headers continue their lists",
         "[Firewall]\r\nf1\r\n[INF]\r\ni1\r\n[Firewall]\r\nf2\r\n[Registry]\r\n\\HKCU\\a\\v\r\n",
         "firewall: f1|f2\ninf: i1\nregistry: \\HKCU\\a\\v\n"},
        {"line ends CR, LF, CR LF and LF CR",
         "a\nb\rc\n\rd\r\n\r\ne", "files: a|b|c|d||e\n"},
        {"trimmed lines", "  C:\\a  \t\r\n\t[INF]  \r\n  x  \r\n", "files: C:\\a\ninf: x\n"},
        {"entries after a header belong to it",
         "[INF]\r\nC:\\x.inf\r\nC:\\not-a-file\r\n", "inf: C:\\x.inf|C:\\not-a-file\n"},
    };
    for (const Case& c : cases) {
        Parsed p;
        Parse(c.text, p);
        EXPECT_EQ(Describe(p), c.described) << c.name;
    }
}

TEST(UninstallDataReader, EmbeddedZeroBytesStayInTheirLine)
{
    Parsed p;
    static const char kText[] = "\0\0\r\n[Strings]\r\n~10\r\na\0b\r\n";
    Parse(std::string(kText, sizeof kText - 1), p);
    ASSERT_EQ(p.data.fileLines.Count(), 1);
    EXPECT_EQ(Std(p.data.fileLines.At(0)), std::string("\0\0", 2));
    EXPECT_EQ(Std(LanguageText(p.script, 10)), std::string("a\0b", 3));
}

TEST(UninstallDataReader, TextsGoToLanguageZeroOfAnyTable)
{
    InstallScript script = ScriptWithTexts();
    script.languages.Add(String("Deutsch"));
    script.textCount = 10;
    script.texts.SetCount(20);
    script.texts.At(5 * 2 + 1) = "fünf";
    UninstallData data;
    UninstallRecord record;
    ParseUninstallData(String("[Strings]\r\n~5\r\nfive\r\n~40\r\nforty\r\n"), data, record, script);
    EXPECT_EQ(script.textCount, 41);
    EXPECT_EQ(script.texts.Count(), 82);
    EXPECT_EQ(Std(script.texts.At(10)), "five");
    EXPECT_EQ(Std(script.texts.At(11)), "fünf");
    EXPECT_EQ(Std(script.texts.At(80)), "forty");
}

TEST(UninstallDataReader, RoundTripThroughTheWriter)
{
    InstallScript written = ScriptWithTexts("Example 2.0");
    UninstallRecord record;
    record.AddPath(String("C:\\Program Files\\Example\\app.exe"), kPathKindFile);
    record.AddPath(String("C:\\Program Files\\Example\\data"), kPathKindFolder);
    record.AddPath(String("Example.Document"), kPathKindClassKey);
    record.TakeScriptSettings(written);
    const char* const awkward[] = {"", "Plain", "a,b", "say \"hi\"", "tab\tin", "semi;colon",
                                   "pi|pe", " leading", "trailing ", "'quoted'", "\"", ",", "\"\""};
    int action = 0;
    for (const char* field : awkward) {
        AutoCloseRule* rule = record.autoCloseRules.AddDefault();
        rule->windowClass = field;
        rule->windowTitle = String("*") + field;
        rule->programName = field;
        rule->action = action++ % 3;
        rule->phases = 1;
    }
    record.AddAssociation(String(".exm"), String("Example.Document"), String("open"));
    record.AddFirewallLine(String("8080;Example port;3;0"));
    record.AddInfLine(String("C:\\WINDOWS\\inf\\oem3.inf"));
    record.AddRegistryValue(String("\\HKLM\\SOFTWARE\\Cpls"), String("example"));

    Parsed p;
    Parse(Std(BuildUninstallData(record, written)), p);
    // The two empty lines in front of each header stay with the part before.
    EXPECT_EQ(Joined(p.data.fileLines),
              "C:\\Program Files\\Example\\app.exe|~C:\\Program Files\\Example\\data|!Example.Document||");
    ASSERT_EQ(p.data.associations.Count(), 1);
    EXPECT_EQ(Std(p.data.associations.At(0).verb), "open");
    EXPECT_EQ(Joined(p.data.firewallLines), "8080;Example port;3;0||");
    EXPECT_EQ(Joined(p.data.infLines), "C:\\WINDOWS\\inf\\oem3.inf||");
    EXPECT_EQ(Joined(p.data.registryValueLines), "\\HKLM\\SOFTWARE\\Cpls\\example");
    ASSERT_EQ(p.record.autoCloseRules.Count(), static_cast<int32_t>(sizeof awkward / sizeof *awkward));
    for (int32_t i = 0; i < p.record.autoCloseRules.Count(); ++i) {
        const AutoCloseRule& r = p.record.autoCloseRules.At(i);
        EXPECT_EQ(Std(r.windowClass), awkward[i]) << i;
        EXPECT_EQ(Std(r.windowTitle), std::string("*") + awkward[i]) << i;
        EXPECT_EQ(Std(r.programName), awkward[i]) << i;
        EXPECT_EQ(r.action, i % 3) << i;
        EXPECT_EQ(r.phases, i % 3 == 2 ? 4 : 2) << i;
    }
    EXPECT_EQ(Std(p.record.bannerTitle), "Example 2.0");
    EXPECT_EQ(Std(p.script.bannerTitle), "Example 2.0");
    for (int i = 0; i < kUninstallTextIdCount; ++i) {
        int id = kUninstallTextIds[i];
        EXPECT_EQ(Std(LanguageText(p.script, id)), Std(LanguageText(written, id))) << id;
    }
}

TEST(UninstallDataReader, RewriteKeepsFailedFilesStringsAndAutoClose)
{
    // The uninstaller loads the file, empties the file list, adds back the one
    // file it failed to delete, and writes the record again.
    InstallScript installing = ScriptWithTexts("Example 2.0");
    UninstallRecord installed;
    installed.AddPath(String("C:\\App\\a.dll"), kPathKindFile);
    installed.AddPath(String("C:\\App\\held.exe"), kPathKindFile);
    installed.AddPath(String("C:\\App\\sub"), kPathKindFolder);
    installed.AddAssociation(String(".exm"), String("Example.Document"), String("open"));
    AutoCloseRule* rule = installed.autoCloseRules.AddDefault();
    rule->windowClass = "ExampleMain";
    rule->action = 2;
    String first = BuildUninstallData(installed, installing);

    Parsed p;
    ParseUninstallData(first, p.data, p.record, p.script);
    p.record.ClearFileList();
    p.record.AddPath(String("C:\\App\\held.exe"), kPathKindFile);
    std::string rewritten = Std(BuildUninstallData(p.record, p.script));

    std::string expected = "C:\\App\\held.exe\r\n";
    std::string full = Std(first);
    size_t strings = full.find("\r\n\r\n[Strings]");
    size_t associations = full.find("\r\n\r\n[Associations]");
    expected += full.substr(strings, associations - strings);
    EXPECT_EQ(rewritten, expected);
    EXPECT_NE(rewritten.find("[AutoClose]\r\nExampleMain,,,2\r\n"), std::string::npos);
}

TEST(UninstallDataReader, LoadsFromDiskOrReportsTheFileError)
{
    ScratchFolder folder;
    String path = UninstallDataPath(folder.Path());
    Parsed p;
    EXPECT_EQ(LoadUninstallData(path, p.data, p.record, p.script), kFileNotFound);
    EXPECT_EQ(p.data.fileLines.Count(), 0);

    ASSERT_EQ(SaveFile(path, String("C:\\App\\a.dll\r\n\r\n\r\n[INF]\r\nC:\\x.inf\r\n")), kFileOk);
    EXPECT_EQ(LoadUninstallData(path, p.data, p.record, p.script), kFileOk);
    EXPECT_EQ(Joined(p.data.fileLines), "C:\\App\\a.dll||");
    EXPECT_EQ(Joined(p.data.infLines), "C:\\x.inf");
}

}  // namespace
