// Damaged installers read natively: each damage ends in its code (the same
// table runs against the real installer under Wine).
#include <gtest/gtest.h>

#include "archive/archive_report.h"
#include "archive/setup_format.h"
#include "archive_fixture.h"

using namespace archive_test;

namespace {

void RunCases(const std::vector<DamageCase>& cases)
{
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveWriter w = BasicWriter();
        c.before(w);
        ArchiveOutput out = BuildOrDie(w);
        c.after(out);
        TestHost host;
        InstallScript script;
        ReadResult r = ReadInstaller(out.executable, host, script);
        EXPECT_EQ(r.code, c.code) << r.stage;
    }
}

TEST(ArchiveCorruption, ContainerAndDataCodes) { RunCases(ContainerDamageCases()); }

TEST(ArchiveCorruption, ScriptCodes) { RunCases(ScriptDamageCases()); }

TEST(ArchiveCorruption, ReportTexts)
{
    EXPECT_EQ(Std(CorruptArchiveText(47)),
              "This installation program is corrupt.  This is usually caused by a faulty download, but it "
              "can also be caused by a virus on your computer.  The installation cannot proceed.\r\n\r\n"
              "Delete the corrupted installer (to prevent caching), then re-download it.  If the problem "
              "persists, check your system for viruses.\r\n\r\nError code: 47");
    // A script text is filled without printf: stray conversions stay as they are.
    int32_t args[2] = {3, 'E'};
    EXPECT_EQ(Std(FormatScriptText(String("%s disk %d in %c: 100%% %d"), args, 2)), "%s disk 3 in E: 100% %d");
}

}  // namespace
