// The commands over a built installer: inspect --json shows the project's
// files and fields, extract gives back the input bytes, verify finds a
// flipped byte in each layer and passes a sound installer, and two builds
// of the same inputs are identical.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>
#include <functional>

#include "archive/block_codec.h"
#include "archive/pe_sections.h"
#include "archive/setup_format.h"
#include "builder_fixture.h"

using namespace builder_test;
namespace fs = std::filesystem;

namespace {

// A project with three files (one in a subfolder, one empty), a shortcut
// and two languages.
const char kProject[] =
    "[product]\nname = \"Widget\"\nversion = \"3.1\"\npublisher = \"Acme\"\n"
    "[installer]\nfile_times = \"none\"\n"
    "[languages]\norder = [\"English\", \"Deutsch\"]\n"
    "[[shortcut]]\ntarget = \"%InstallDir%\\\\widget.exe\"\ncaption = \"Widget\"\nstart_menu = true\n"
    "[[file]]\nsource = \"payload/widget.exe\"\nkind = \"versioned\"\nversion = \"3.1.0\"\n"
    "[[file]]\nsource = \"payload/**/*.txt\"\n"
    "[[file]]\nsource = \"payload/empty.dat\"\npermanent = true\n"
    "[flags]\nno_greeting = true\n";

struct Built {
    TempFolder folder;
    std::string exe;
    std::map<std::string, std::string> inputs;   // stored relative path -> bytes
};

std::string Payload(size_t n, unsigned seed)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = static_cast<char>((seed >> 16) % 7 == 0 ? (seed >> 8) : 'a' + (i % 5));
    }
    return bytes;
}

void MakeInputs(Built& b, const std::string& extra = "")
{
    b.inputs = {{"widget.exe", Payload(70000, 1)},
                {"readme.txt", "Read me.\r\n"},
                {"notes/notes.txt", Payload(3000, 2)},
                {"empty.dat", ""}};
    for (auto& [name, bytes] : b.inputs)
        b.folder.Write("payload/" + name, bytes);
    b.folder.Write("stub.exe", MakeTestStub());
    b.folder.Write("project.toml", std::string(kProject) + extra);
}

int BuildWith(Built& b, const std::string& output, const std::string& extra = "")
{
    if (b.inputs.empty())
        MakeInputs(b, extra);
    ToolRun run = RunTool({"build", b.folder / "project.toml", "--stub", b.folder / "stub.exe", "-o", output});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.exitCode;
}

uint32_t Load32(const std::string& s, size_t at)
{
    uint32_t v;
    memcpy(&v, s.data() + at, 4);
    return v;
}

void Store32(std::string& s, size_t at, uint32_t v) { memcpy(&s[at], &v, 4); }

bool ReadAt(void* context, int64_t offset, void* buffer, int32_t count)
{
    const std::string& s = *static_cast<const std::string*>(context);
    if (offset < 0 || offset + count > static_cast<int64_t>(s.size()))
        return false;
    memcpy(buffer, s.data() + offset, static_cast<size_t>(count));
    return true;
}

// Where the parts of the installer lie, from its own header.
struct Layout {
    size_t section = 0;
    size_t script = 0;
    size_t data = 0;
    int32_t dataSize = 0;
};

Layout Locate(const std::string& exe)
{
    PeSectionLocation at;
    EXPECT_EQ(LocateSetupSection(ReadAt, const_cast<std::string*>(&exe), static_cast<int64_t>(exe.size()), &at), 0);
    Layout l;
    l.section = at.pointerToRawData;
    int32_t files = static_cast<int32_t>(Load32(exe, l.section + kHeaderFileCount));
    l.script = l.section + kHeaderSizeTable + 4 * files;
    l.data = l.script + Load32(exe, l.section + kHeaderScriptSize);
    l.dataSize = static_cast<int32_t>(Load32(exe, l.section + kHeaderDataSize));
    return l;
}

// Restores the whole-area checksum after a change inside the area, so the
// check of the layer below is reached.
void FixAreaChecksum(std::string& exe, const Layout& l)
{
    Store32(exe, l.section + kHeaderDataChecksum, BlockChecksum(exe.data() + l.data, l.dataSize));
}

int VerifyCode(const std::string& path)
{
    ToolRun run = RunTool({"verify", path});
    if (run.exitCode != 0) {
        EXPECT_NE(run.err.find("error code " + std::to_string(run.exitCode) + ": "), std::string::npos) << run.err;
    }
    return run.exitCode;
}

}  // namespace

TEST(InstallerCommands, InspectJsonListsTheProjectsFilesAndFields)
{
    Built b;
    ASSERT_EQ(BuildWith(b, b.folder / "setup.exe"), 0);
    ToolRun run = RunTool({"inspect", "--json", b.folder / "setup.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json report;
    ASSERT_TRUE(ParseJson(run.out, report)) << run.out;

    const Json& files = report["files"];
    ASSERT_EQ(files.kind, Json::kArray);
    std::vector<std::string> names;
    for (const Json& f : files.items)
        names.push_back(f["name"].text);
    // Project order: widget.exe, the glob sorted by path, then empty.dat.
    std::vector<std::string> expected = {"widget.exe", "notes.txt", "readme.txt", "empty.dat"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(files[0]["kind"].text, "versioned");
    EXPECT_EQ(files[0]["version"].text, "3.1.0");
    EXPECT_EQ(files[0]["size"].number, 70000);
    EXPECT_EQ(files[1]["destination"].text, "notes\\");
    EXPECT_EQ(files[3]["options"][0].text, "permanent");
    EXPECT_EQ(files[3]["size"].number, 0);

    const Json& script = report["script"];
    EXPECT_EQ(script["product_name"].text, "Widget");
    EXPECT_EQ(script["product_version"].text, "3.1");
    EXPECT_EQ(script["publisher"].text, "Acme");
    // As stored: no defaults of the installer's reader.
    EXPECT_EQ(script["description"].text, "");
    std::vector<std::string> flags;
    for (const Json& f : script["product_flags"].items)
        flags.push_back(f.text);
    for (const char* flag : {"can_uninstall", "compressed", "checksums", "no_greeting"})
        EXPECT_NE(std::find(flags.begin(), flags.end(), flag), flags.end()) << flag;
    ASSERT_EQ(script["shortcuts"].items.size(), 1u);
    EXPECT_EQ(script["shortcuts"][0]["caption"].text, "Widget");
    ASSERT_EQ(report["languages"].items.size(), 2u);
    EXPECT_EQ(report["languages"][1]["name"].text, "Deutsch");
    EXPECT_EQ(report["languages"][1]["texts"]["49"].text, "Abbrechen");
    EXPECT_EQ(report["languages"][1]["texts"]["7"].text, "M\xC3\xB6" "chten Sie sie \xC3\xBC" "berschreiben?");
    EXPECT_EQ(report["status"]["code"].number, 0);
}

TEST(InstallerCommands, InspectShowsTheRegistryEntries)
{
    Built b;
    // kProject ends inside [flags].
    std::string extra =
        "path_in_autoexec = true\n"
        "[[association]]\nextension = \".wdg\"\nclass = \"!Widget.Document\"\nverb = \"open\"\n"
        "[[uninstall_value]]\nname = \"\\\\HKCU\\\\Software\\\\Widget\\\\Mode\"\nkind = \"number\"\ndata = \"3\"\n"
        "[[firewall]]\nport = 8080\nname = \"Widget server\"\nprotocols = [\"tcp\", \"udp\"]\n"
        "[[firewall]]\nprogram = \"widget.exe\"\nname = \"Widget\"\nkeep_at_uninstall = true\n";
    ASSERT_EQ(BuildWith(b, b.folder / "setup.exe", extra), 0);
    ToolRun run = RunTool({"inspect", "--json", b.folder / "setup.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json report;
    ASSERT_TRUE(ParseJson(run.out, report)) << run.out;
    const Json& script = report["script"];
    std::vector<std::string> flags;
    for (const Json& f : script["product_flags"].items)
        flags.push_back(f.text);
    EXPECT_NE(std::find(flags.begin(), flags.end(), "path_in_autoexec"), flags.end());
    EXPECT_EQ(script["associations"][0]["class"].text, "!Widget.Document");
    EXPECT_EQ(script["uninstall_values"][0]["name"].text, "\\HKCU\\Software\\Widget\\Mode");
    EXPECT_EQ(script["uninstall_values"][0]["kind"].text, "number");
    const Json& firewall = script["firewall_exceptions"];
    ASSERT_EQ(firewall.items.size(), 2u);
    EXPECT_EQ(firewall[0]["port"].text, "8080");
    ASSERT_EQ(firewall[0]["protocols"].items.size(), 2u);
    EXPECT_EQ(firewall[0]["protocols"][1].text, "udp");
    EXPECT_EQ(firewall[0]["name"].text, "Widget server");
    EXPECT_FALSE(firewall[0]["keep_at_uninstall"].boolean);
    EXPECT_EQ(firewall[1]["program"].text, "widget.exe");
    EXPECT_TRUE(firewall[1]["keep_at_uninstall"].boolean);
}

TEST(InstallerCommands, ExtractGivesBackTheInputBytes)
{
    Built b;
    ASSERT_EQ(BuildWith(b, b.folder / "setup.exe"), 0);
    ToolRun run = RunTool({"extract", b.folder / "setup.exe", b.folder / "out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (auto& [name, bytes] : b.inputs) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(FileExists(b.folder / ("out/" + name)));
        EXPECT_TRUE(ReadFile(b.folder / ("out/" + name)) == bytes);
    }
}

TEST(InstallerCommands, VerifyFindsEachFlippedLayer)
{
    Built plain;
    ASSERT_EQ(BuildWith(plain, plain.folder / "setup.exe"), 0);
    const std::string sound = ReadFile(plain.folder / "setup.exe");
    EXPECT_EQ(VerifyCode(plain.folder / "setup.exe"), 0);

    // Stored blocks, so that a content byte can be flipped in place.
    Built stored;
    ASSERT_EQ(BuildWith(stored, stored.folder / "setup.exe", "compressed = false\n"), 0);
    const std::string uncompressed = ReadFile(stored.folder / "setup.exe");

    struct Flip {
        const char* name;
        const std::string* base;
        std::vector<int> codes;
        std::function<void(std::string&, const Layout&)> change;
    };
    std::vector<Flip> flips = {
        {"the head", &sound, {kCorruptHeadChecksum}, [](std::string& e, const Layout&) { e[0x300] ^= 0x10; }},
        {"the script block", &sound, {kCorruptScriptChecksum, kCorruptScriptDecode},
         [](std::string& e, const Layout& l) { e[l.script + 20] ^= 0x01; }},
        {"the data area", &sound, {kCorruptDataChecksum},
         [](std::string& e, const Layout& l) { e[l.data + 12] ^= 0x01; }},
        {"a block behind a sound area checksum", &sound, {kCorruptBlockChecksum},
         [](std::string& e, const Layout& l) {
             e[l.data + 12] ^= 0x01;
             FixAreaChecksum(e, l);
         }},
        {"a file's contents behind sound block checksums", &uncompressed, {kCorruptFileChecksum},
         [&stored](std::string& e, const Layout& l) {
             // Stored blocks hold the contents as they are; all of them fit
             // in the first block.
             size_t contents = e.find(stored.inputs["widget.exe"].substr(0, 64), l.data);
             ASSERT_NE(contents, std::string::npos);
             e[contents + 10] ^= 0x01;
             int32_t blockSize = static_cast<int32_t>(Load32(e, l.data));
             ASSERT_GT(static_cast<size_t>(l.data + 8 + blockSize), contents + 10);
             Store32(e, l.data + 4, BlockChecksum(e.data() + l.data + 8, blockSize));
             FixAreaChecksum(e, l);
         }},
    };
    for (const Flip& f : flips) {
        SCOPED_TRACE(f.name);
        std::string damaged = *f.base;
        Layout l = Locate(damaged);
        f.change(damaged, l);
        std::string path = plain.folder.Write("damaged.exe", damaged);
        int code = VerifyCode(path);
        EXPECT_NE(std::find(f.codes.begin(), f.codes.end(), code), f.codes.end()) << "code " << code;
    }
}

TEST(InstallerCommands, VolumesAreWrittenCheckedAndMissed)
{
    Built b;
    ASSERT_EQ(BuildWith(b, b.folder / "setup.exe", "[volumes]\nbase_name = \"widget\"\nsize = 20000\n"), 0);
    ASSERT_TRUE(FileExists(b.folder / "widget2.SEA"));
    EXPECT_EQ(VerifyCode(b.folder / "setup.exe"), 0);
    ToolRun extract = RunTool({"extract", b.folder / "setup.exe", b.folder / "out"});
    ASSERT_EQ(extract.exitCode, 0) << extract.err;
    EXPECT_TRUE(ReadFile(b.folder / "out/widget.exe") == b.inputs["widget.exe"]);
    fs::remove(b.folder / "widget2.SEA");
    EXPECT_EQ(VerifyCode(b.folder / "setup.exe"), 8);
}

TEST(InstallerCommands, TwoBuildsAreByteIdentical)
{
    // The installer's file name is an input too (its version block names
    // it), so both builds write setup.exe, in folders of their own.
    Built b;
    b.folder.Write("first/.keep", "");
    b.folder.Write("second/.keep", "");
    ASSERT_EQ(BuildWith(b, b.folder / "first/setup.exe"), 0);
    ASSERT_EQ(BuildWith(b, b.folder / "second/setup.exe"), 0);
    EXPECT_TRUE(ReadFile(b.folder / "first/setup.exe") == ReadFile(b.folder / "second/setup.exe"));
}

TEST(InstallerCommands, HelpVersionAndUsage)
{
    ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("ostrivane ", 0), 0u);
    for (const char* command : {"build", "inspect", "verify", "extract"}) {
        ToolRun help = RunTool({command, "--help"});
        EXPECT_EQ(help.exitCode, 0) << command;
        EXPECT_NE(help.out.find("Exit codes:"), std::string::npos) << command;
    }
    EXPECT_EQ(RunTool({"build"}).exitCode, 2);
    EXPECT_EQ(RunTool({"frobnicate"}).exitCode, 2);
    Built b;
    ASSERT_EQ(BuildWith(b, b.folder / "setup.exe"), 0);
    std::string renamed = ReadFile(b.folder / "setup.exe");
    size_t name = renamed.find(".setup");
    ASSERT_NE(name, std::string::npos);
    renamed.replace(name, 6, ".other");
    EXPECT_EQ(RunTool({"verify", b.folder.Write("plain.exe", renamed)}).exitCode, 6);
    EXPECT_EQ(RunTool({"verify", b.folder / "missing.exe"}).exitCode, 1);
}

TEST(InstallerCommands, TheHelloExampleBuildsAndVerifies)
{
    TempFolder folder;
    std::string stub = folder.Write("stub.exe", MakeTestStub());
    std::string program = folder.Write("hello.exe", "MZ stand-in for the compiled example program");
    std::string output = folder / "hello-setup.exe";
    ToolRun build = RunTool({"build", std::string(OST_SOURCE_DIR) + "/examples/hello/hello.toml", "-D",
                             "program=" + program, "--stub", stub, "-o", output});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    EXPECT_EQ(VerifyCode(output), 0);
    ToolRun inspect = RunTool({"inspect", "--json", output});
    Json report;
    ASSERT_TRUE(ParseJson(inspect.out, report));
    EXPECT_EQ(report["languages"].items.size(), 2u);
    EXPECT_EQ(report["files"][0]["name"].text, "hello.exe");
    std::vector<std::string> options;
    for (const Json& option : report["files"][0]["options"].items)
        options.push_back(option.text);
    EXPECT_THAT(options, ::testing::UnorderedElementsAre("desktop_shortcut", "start_menu_shortcut"));
    EXPECT_FALSE(report["script"]["uninstaller_file_name"].text.empty());
}

TEST(InstallerCommands, ExtractNeverWritesOutsideItsFolder)
{
    TempFolder folder;
    folder.Write("a.txt", "a");
    folder.Write("stub.exe", MakeTestStub());
    folder.Write("project.toml",
                 "[product]\nname = \"W\"\n"
                 "[[file]]\nsource = \"a.txt\"\ndestination = \"..\\\\..\\\\up.txt\"\n"
                 "[[file]]\nsource = \"a.txt\"\ndestination = \"C:\\\\Windows\\\\abs.txt\"\n"
                 "[[file]]\nsource = \"a.txt\"\ndestination = \"%SystemDir%\\\\..\\\\var.txt\"\n");
    ToolRun build = RunTool({"build", folder / "project.toml", "--stub", folder / "stub.exe", "-o", folder / "s.exe"});
    ASSERT_EQ(build.exitCode, 0) << build.err;
    fs::create_directories(folder / "deep/inside");
    ToolRun run = RunTool({"extract", folder / "s.exe", folder / "deep/inside/out"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> written;
    for (auto& entry : fs::recursive_directory_iterator(folder.Path()))
        if (entry.is_regular_file() && entry.path().extension() == ".txt" && entry.path().filename() != "a.txt")
            written.push_back(fs::relative(entry.path(), folder.Path()).generic_string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected = {"deep/inside/out/%SystemDir%/var.txt", "deep/inside/out/C_/Windows/abs.txt",
                                         "deep/inside/out/up.txt"};
    EXPECT_EQ(written, expected);
}

TEST(InstallerCommands, AStubThatCantTakeThePayloadLeavesNothing)
{
    TempFolder folder;
    folder.Write("project.toml", "[product]\nname = \"W\"\n");
    // A stub of ours whose section table has no room for the payload's.
    folder.Write("stub.exe", MakeTestStub(kArchiveFormatVersion, 15, 0));
    ToolRun run = RunTool({"build", folder / "project.toml", "--stub", folder / "stub.exe", "-o", folder / "s.exe"});
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_NE(run.err.find("can't build the installer"), std::string::npos) << run.err;
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(folder.Path()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"project.toml", "stub.exe"}));
}
