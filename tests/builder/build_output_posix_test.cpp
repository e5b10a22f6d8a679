// What a build tells and where it writes: progress lines (terminal and
// plain, --quiet), files too large refused from their size before they are
// read, a missing output folder made (or refused with the reason), the file
// text shown under its meaning by inspect, and a warning for a destination
// that leaves the installation folder.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/resource.h>

#include <filesystem>

#include "builder/build_progress.h"
#include "builder/project.h"
#include "builder_fixture.h"

using namespace builder_test;
namespace fs = std::filesystem;

namespace {

const int kExitIo = 1;
const int kExitBuild = 4;

std::string Captured(const std::function<void(FILE*)>& write)
{
    FILE* f = tmpfile();
    write(f);
    fflush(f);
    rewind(f);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    fclose(f);
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Feeds `progress` 20 blocks of an 8 MiB payload in 4 files, one second of
// the fake clock per block.
void Feed(BuildProgress& progress, double& now)
{
    const int64_t total = 8 << 20;
    for (int block = 1; block <= 20; ++block) {
        now += 1.0;
        progress.Update(total * block / 20, total, 1 + (block - 1) / 5);
    }
    progress.Finish();
}

std::string ProjectText(const std::string& files)
{
    return "[product]\nname = \"W\"\n[installer]\nfile_times = \"none\"\n" + files;
}

}  // namespace

TEST(BuildOutput, ProgressLinesPlainAndOnATerminal)
{
    double now = 0;
    auto clock = [&now] { return now; };
    std::string plain = Captured([&](FILE* f) {
        BuildProgress progress(ProgressMode::kAuto, f, false, 4, clock);
        Feed(progress, now);
    });
    std::vector<std::string> lines = Lines(plain);
    // The first line, then one at each tenth of the way, the last with the
    // whole time.
    ASSERT_EQ(lines.size(), 11u) << plain;
    EXPECT_EQ(lines[0], "compressing 0.4 of 8.0 MiB (4%), 1 of 4 files, 0:19 left");
    EXPECT_EQ(lines[5], "compressing 4.0 of 8.0 MiB (50%), 2 of 4 files, 0:10 left");
    EXPECT_EQ(lines[10], "compressing 8.0 of 8.0 MiB (100%), 4 of 4 files, 0:20 in all");

    now = 0;
    std::string terminal = Captured([&](FILE* f) {
        BuildProgress progress(ProgressMode::kAuto, f, true, 4, clock);
        Feed(progress, now);
    });
    // One line rewritten in place, ended once.
    EXPECT_EQ(terminal.find('\n'), terminal.size() - 1) << terminal;
    EXPECT_NE(terminal.find("\rcompressing 0.4 of 8.0 MiB (4%), 1 of 4 files, 0:19 left\x1b[K"), std::string::npos);
    EXPECT_NE(terminal.find("\rcompressing 8.0 of 8.0 MiB (100%), 4 of 4 files, 0:20 in all\x1b[K\n"),
              std::string::npos);

    // A build done within its first second shows nothing, unless asked.
    for (ProgressMode mode : {ProgressMode::kAuto, ProgressMode::kNever, ProgressMode::kAlways}) {
        now = 0;
        std::string quick = Captured([&](FILE* f) {
            BuildProgress progress(mode, f, false, 1, clock);
            progress.Update(100, 1000, 1);
            progress.Update(1000, 1000, 1);
            progress.Finish();
        });
        EXPECT_EQ(quick, mode == ProgressMode::kAlways
                             ? "compressing 100 of 1000 bytes (10%), 1 of 1 files\n"
                               "compressing 1000 of 1000 bytes (100%), 1 of 1 files, 0:00 in all\n"
                             : "");
    }
}

TEST(BuildOutput, TheCommandShowsProgressOrNothing)
{
    TempFolder folder;
    std::string payload(300000, 'x');
    for (size_t i = 0; i < payload.size(); i += 7)
        payload[i] = static_cast<char>(i * 31);
    folder.Write("a.bin", payload);
    folder.Write("b.bin", payload.substr(0, 1000));
    folder.Write("stub.exe", MakeTestStub());
    folder.Write("project.toml", "[product]\nname = \"W\"\n[installer]\nfile_times = \"none\"\nblock_size = 4096\n"
                                 "[[file]]\nsource = \"a.bin\"\n[[file]]\nsource = \"b.bin\"\n");
    ToolRun shown = RunTool({"build", folder / "project.toml", "--stub", folder / "stub.exe", "-o",
                             folder / "s.exe", "--progress"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    std::vector<std::string> lines = Lines(shown.err);
    ASSERT_GE(lines.size(), 2u) << shown.err;
    EXPECT_EQ(lines.front().rfind("compressing ", 0), 0u) << shown.err;
    EXPECT_NE(lines.back().find("(100%), 2 of 2 files"), std::string::npos) << shown.err;
    EXPECT_NE(shown.out.find("s.exe: "), std::string::npos);

    ToolRun quiet = RunTool({"build", folder / "project.toml", "--stub", folder / "stub.exe", "-o",
                             folder / "quiet/s.exe", "--quiet"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out + quiet.err, "");
    EXPECT_TRUE(ReadFile(folder / "quiet/s.exe") == ReadFile(folder / "s.exe"));
}

TEST(BuildOutput, FilesTooLargeAreRefusedFromTheirSize)
{
    // Sparse files: their sizes are real, their blocks are not on disk.
    TempFolder folder;
    folder.Write("stub.exe", MakeTestStub());
    folder.Write("small.txt", "small");
    auto sparse = [&](const std::string& name, uintmax_t size) {
        std::string path = folder.Write(name, "");
        fs::resize_file(path, size);
    };
    sparse("huge.iso", uintmax_t(kMaxStoredFileSize) + 1);
    sparse("part1.bin", 800u << 20);
    sparse("part2.bin", 800u << 20);
    struct Case {
        const char* name;
        std::string files;
        const char* message;
    } cases[] = {
        {"one file over 1 GiB", "[[file]]\nsource = \"small.txt\"\n[[file]]\nsource = \"huge.iso\"\n",
         "huge.iso holds 1073741825 bytes, more than an installer can hold (1 GiB per file)"},
        {"files over the limit together", "[[file]]\nsource = \"part*.bin\"\n",
         "the files come to 1677721600 bytes, more than an installer can hold (1.5 GiB in all)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("project.toml", ProjectText(c.files));
        ToolRun run = RunTool({"build", folder / "project.toml", "--stub", folder / "stub.exe", "-o", folder / "s.exe"});
        EXPECT_EQ(run.exitCode, kExitBuild);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(folder / "s.exe"));
    }
    // Refused before reading: no run of the tool held anything like the
    // gigabyte it would have read.
    struct rusage usage;
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 512 * 1024) << "KiB at most in one run";
}

TEST(BuildOutput, AMissingOutputFolderIsMade)
{
    TempFolder folder;
    folder.Write("a.txt", "a");
    folder.Write("stub.exe", MakeTestStub());
    folder.Write("full.exe", MakeTestStub(kArchiveFormatVersion, 15, 0));
    folder.Write("project.toml", ProjectText("[[file]]\nsource = \"a.txt\"\n"));
    folder.Write("blocker", "a file where a folder should be");
    auto build = [&](const std::string& stub, const std::string& output) {
        return RunTool({"build", folder / "project.toml", "--stub", folder / stub, "-o", output});
    };

    ToolRun made = build("stub.exe", folder / "out/deeper/setup.exe");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(RunTool({"verify", folder / "out/deeper/setup.exe"}).exitCode, 0);

    ToolRun blocked = build("stub.exe", folder / "blocker/setup.exe");
    EXPECT_EQ(blocked.exitCode, kExitIo);
    EXPECT_NE(blocked.err.find("is not a folder"), std::string::npos) << blocked.err;
    ToolRun below = build("stub.exe", folder / "blocker/sub/setup.exe");
    EXPECT_EQ(below.exitCode, kExitIo);
    EXPECT_NE(below.err.find("can't make the folder"), std::string::npos) << below.err;

    // A build that fails leaves no folder it made behind.
    ToolRun failed = build("full.exe", folder / "new/setup.exe");
    EXPECT_EQ(failed.exitCode, kExitBuild);
    EXPECT_FALSE(FileExists(folder / "new"));
}

TEST(BuildOutput, InspectShowsTheFileTextUnderItsMeaning)
{
    TempFolder folder;
    folder.Write("app.exe", "app");
    folder.Write("lib.dll", "lib");
    folder.Write("font.ttf", "font");
    folder.Write("stub.exe", MakeTestStub());
    folder.Write("project.toml",
                 ProjectText("[[file]]\nsource = \"app.exe\"\nstart_menu_shortcut = true\ncaption = \"The App\"\n"
                         "[[file]]\nsource = \"lib.dll\"\nkind = \"versioned\"\nversion = \"1.2\"\n"
                         "[[file]]\nsource = \"font.ttf\"\nkind = \"font\"\nfont_name = \"Sans\"\n"));
    ASSERT_EQ(RunTool({"build", folder / "project.toml", "--stub", folder / "stub.exe", "-o", folder / "s.exe"}).exitCode, 0);
    Json report;
    ASSERT_TRUE(ParseJson(RunTool({"inspect", "--json", folder / "s.exe"}).out, report));
    const Json& files = report["files"];
    ASSERT_EQ(files.items.size(), 3u);
    EXPECT_EQ(files[0]["caption"].text, "The App");
    EXPECT_EQ(files[0]["version"].kind, Json::kNull);
    EXPECT_EQ(files[1]["version"].text, "1.2");
    EXPECT_EQ(files[2]["font_name"].text, "Sans");
    std::string text = RunTool({"inspect", folder / "s.exe"}).out;
    EXPECT_NE(text.find("caption: The App"), std::string::npos) << text;
    EXPECT_EQ(text.find("version: The App"), std::string::npos) << text;
}

TEST(BuildOutput, DestinationsOutsideTheInstallationFolderWarn)
{
    TempFolder folder;
    folder.Write("a.txt", "a");
    struct Case {
        const char* destination;
        const char* kind;
        bool warns;
    } cases[] = {
        {"..\\\\..\\\\Windows\\\\", "normal", true},
        {"C:\\\\Evil\\\\", "normal", true},
        {"\\\\\\\\server\\\\share\\\\a.txt", "normal", true},
        {"\\\\Temp\\\\", "normal", true},
        {"%SystemDir%\\\\", "normal", true},
        {"%InstallDir%\\\\..\\\\b.txt", "normal", true},
        {"Docs\\\\..\\\\..\\\\b.txt", "normal", true},
        {"..\\\\b.txt", "shared", true},
        {"Docs\\\\", "normal", false},
        {"Docs\\\\..\\\\b.txt", "normal", false},
        {"%InstallDir%\\\\bin\\\\", "normal", false},
        {"%UninstallDir%\\\\b.txt", "normal", false},
        {"%SharedDir%\\\\Acme\\\\", "shared", false},
        {"renamed.txt", "normal", false},
        {"", "normal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        for (bool meant : {false, true}) {
            std::string path = folder.Write(
                "project.toml", ProjectText(std::string("[[file]]\nsource = \"a.txt\"\nkind = \"") + c.kind +
                                        "\"\ndestination = \"" + c.destination + "\"\n" +
                                        (meant ? "outside_install_folder = true\n" : "")));
            Project project = LoadProject(path, {});
            size_t expected = c.warns && !meant ? 1 : 0;
            ASSERT_EQ(project.warnings.size(), expected) << (project.warnings.empty() ? "" : project.warnings[0]);
            if (expected) {
                EXPECT_NE(project.warnings[0].find("line 6: a.txt is installed to"), std::string::npos)
                    << project.warnings[0];
                EXPECT_NE(project.warnings[0].find("outside_install_folder = true"), std::string::npos);
            }
        }
    }
    // The command shows the warning and still builds.
    folder.Write("stub.exe", MakeTestStub());
    folder.Write("project.toml", ProjectText("[[file]]\nsource = \"a.txt\"\ndestination = \"C:\\\\Evil\\\\\"\n"));
    ToolRun run = RunTool({"build", folder / "project.toml", "--stub", folder / "stub.exe", "-o", folder / "s.exe"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("project.toml: warning: line 6: a.txt is installed to C:\\Evil\\, outside the installation folder"),
              std::string::npos)
        << run.err;
}
