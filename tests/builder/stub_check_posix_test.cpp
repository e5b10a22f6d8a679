// The stub check: `build` takes only a stub of this system and payload
// format (its OSTRIVANE_STUB resource), refusing anything else with exit
// code 4 and the reason, and the PE resource reader under it survives
// damaged images.
#include <gtest/gtest.h>
#include <string.h>

#include <filesystem>

#include "archive/setup_format.h"
#include "builder/pe_resources.h"
#include "builder/stub_check.h"
#include "builder_fixture.h"

using namespace builder_test;
namespace fs = std::filesystem;

namespace {

const int kExitBuild = 4;
const int kExitIo = 1;

std::vector<std::string> FolderNames(const TempFolder& folder)
{
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(StubCheck, TheTestStubCarriesTheMarker)
{
    PeResourceTable table;
    std::string error;
    ASSERT_TRUE(ReadPeResources(MakeTestStub(), table, error)) << error;
    const PeResource* marker =
        FindPeResource(table, PeResourceId::Number(kPeResourceRcData), PeResourceId::Name(kStubMarkerName));
    ASSERT_NE(marker, nullptr);
    ASSERT_EQ(marker->data.size(), 4u);
    int32_t version = 0;
    memcpy(&version, marker->data.data(), 4);
    EXPECT_EQ(version, kArchiveFormatVersion);
    EXPECT_EQ(marker->name.Text(), "OSTRIVANE_STUB");
    EXPECT_TRUE(CheckStub("stub.exe", MakeTestStub(), error)) << error;
}

TEST(StubCheck, BuildRefusesWhatIsNotAStubOfThisFormat)
{
    std::string damaged = MakeTestStub();
    // The root directory's entry count, far past the section.
    size_t root = damaged.size() - 0x200;
    damaged[root + 0x0E] = '\x7F';
    damaged[root + 0x0F] = '\x7F';
    struct Case {
        const char* name;
        std::string stub;
        const char* reason;
    } cases[] = {
        {"a text file", "just some text, not a program\n", "is not an installer stub: not a PE executable"},
        {"a PE without resources", MakeTestStub(kNoMarker), "has no OSTRIVANE_STUB resource"},
        {"a stub of another format", MakeTestStub(2600), "is a stub of payload format 26, but this ostrivane writes format 25.1"},
        {"a damaged resource directory", damaged, "the resource directory is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("a.txt", "a");
        folder.Write("project.toml", "[product]\nname = \"W\"\n[[file]]\nsource = \"a.txt\"\n");
        std::string stub = folder.Write("stub.exe", c.stub);
        ToolRun run = RunTool({"build", folder / "project.toml", "--stub", stub, "-o", folder / "setup.exe"});
        EXPECT_EQ(run.exitCode, kExitBuild);
        EXPECT_NE(run.err.find(stub), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"a.txt", "project.toml", "stub.exe"}));
    }
    TempFolder folder;
    folder.Write("project.toml", "[product]\nname = \"W\"\n");
    ToolRun missing = RunTool({"build", folder / "project.toml", "--stub", folder / "nothing.exe", "-o", folder / "s.exe"});
    EXPECT_EQ(missing.exitCode, kExitIo);
    EXPECT_NE(missing.err.find("can't read the stub"), std::string::npos) << missing.err;
}

TEST(StubCheck, TheResourceReaderSurvivesDamagedImages)
{
    // Every byte of the headers and the resource section set to values that
    // stretch offsets and counts: the reader answers, sound or refused,
    // and never reads outside the image (the sanitizers watch).
    const std::string stub = MakeTestStub();
    const size_t resources = stub.size() - 0x200;
    std::vector<size_t> positions;
    for (size_t i = 0; i < 0x200; ++i)
        positions.push_back(i);
    for (size_t i = resources; i < resources + 0x90; ++i)
        positions.push_back(i);
    int refused = 0;
    for (size_t at : positions) {
        for (unsigned char value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            std::string image = stub;
            image[at] = static_cast<char>(value);
            PeResourceTable table;
            std::string error;
            if (!ReadPeResources(image, table, error)) {
                ++refused;
                EXPECT_FALSE(error.empty());
            }
        }
    }
    EXPECT_GT(refused, 0);
    for (size_t length = 0; length < stub.size(); length += 7) {
        PeResourceTable table;
        std::string error;
        ReadPeResources(stub.substr(0, length), table, error);
    }
}

TEST(StubCheck, ADirectoryThatPointsAtItselfIsRefused)
{
    // The type directory's entry leads back to the root: a loop the reader
    // must not follow for ever.
    std::string stub = MakeTestStub();
    size_t root = stub.size() - 0x200;
    uint32_t loop = 0x80000000u;
    memcpy(&stub[root + 0x14], &loop, 4);
    PeResourceTable table;
    std::string error;
    EXPECT_FALSE(ReadPeResources(stub, table, error));
    EXPECT_EQ(error, "the resource directory is damaged");
}
