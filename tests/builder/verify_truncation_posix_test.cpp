// verify over an installer cut short: a `.setup` section whose raw data runs
// past the end of the file is refused with the code the installer itself
// shows for it, however few bytes are missing, even when only padding is
// gone; the whole file still passes.
#include <gtest/gtest.h>
#include <string.h>

#include "archive/pe_sections.h"
#include "archive/setup_format.h"
#include "builder_fixture.h"

using namespace builder_test;

namespace {

const char kProject[] =
    "[product]\nname = \"Cut\"\nversion = \"1.0\"\npublisher = \"Acme\"\n"
    "[installer]\nfile_times = \"none\"\n"
    "[[file]]\nsource = \"payload/*.txt\"\n";

bool ReadAt(void* context, int64_t offset, void* buffer, int32_t count)
{
    const std::string& s = *static_cast<const std::string*>(context);
    if (offset < 0 || offset + count > static_cast<int64_t>(s.size()))
        return false;
    memcpy(buffer, s.data() + offset, static_cast<size_t>(count));
    return true;
}

struct Truncation {
    const char* what;
    int64_t cut;  // bytes taken off the end of the section's raw data
};

}  // namespace

TEST(VerifyTruncation, SectionRunningPastTheEndOfTheFileIsRefusedWithTheInstallersCode)
{
    TempFolder folder;
    folder.Write("payload/a.txt", std::string(5000, 'a'));
    folder.Write("payload/b.txt", "second file\r\n");
    folder.Write("stub.exe", MakeTestStub());
    folder.Write("project.toml", kProject);
    ToolRun built = RunTool({"build", folder / "project.toml", "--stub", folder / "stub.exe", "-o",
                             folder / "setup.exe"});
    ASSERT_EQ(built.exitCode, 0) << built.err;
    std::string exe = ReadFile(folder / "setup.exe");
    PeSectionLocation at;
    ASSERT_EQ(LocateSetupSection(ReadAt, &exe, static_cast<int64_t>(exe.size()), &at), 0);
    int64_t sectionEnd = int64_t(at.pointerToRawData) + at.sizeOfRawData;
    ASSERT_EQ(sectionEnd, static_cast<int64_t>(exe.size())) << "the section is the file's last part";
    auto field = [&](int offset) {
        uint32_t v;
        memcpy(&v, exe.data() + at.pointerToRawData + offset, 4);
        return int64_t(v);
    };
    int64_t payloadEnd = int64_t(at.pointerToRawData) + kHeaderSizeTable + 4 * field(kHeaderFileCount) +
                         field(kHeaderScriptSize) + field(kHeaderDataSize);
    ASSERT_LT(payloadEnd + 2, sectionEnd) << "the section has padding to cut";

    ASSERT_EQ(RunTool({"verify", folder / "setup.exe"}).exitCode, 0);
    const Truncation cases[] = {
        {"one byte of padding", 1},
        {"half of the padding", (sectionEnd - payloadEnd) / 2},
        {"all padding but one byte", sectionEnd - payloadEnd - 1},
    };
    for (const Truncation& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = folder.Write("cut.exe", exe.substr(0, static_cast<size_t>(sectionEnd - c.cut)));
        ToolRun run = RunTool({"verify", path});
        EXPECT_EQ(run.exitCode, kCorruptTailRead) << run.out << run.err;
        EXPECT_NE(run.err.find("error code " + std::to_string(kCorruptTailRead) + ": "), std::string::npos)
            << run.err;
    }
}
