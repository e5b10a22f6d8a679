// A second installation over an earlier one of the same product: the
// version comparison tells a reinstallation of the same version, an
// upgrade and an older version over a newer one apart, and that decides
// which of the Upgrade and Reinstall batches run, whether or not the
// reinstall question was shown. The log names the run a reinstallation
// and the version it replaced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/product_flags.h"
#include "e2e_fixture.h"
#include "installer_spec.h"

namespace {

struct UpgradeCase {
    const char* what;
    const char* installed;  // the version of the first installation
    const char* product;    // the version of the second
    const char* arguments;  // of the second run
    bool compareVersions;   // ProductFlags bit 36
    bool noQuestion;        // ProductFlags bit 28
    std::vector<std::string> boxes;  // of the second run ("{folder}" replaced)
    bool upgradeBatch;
    bool reinstallBatch;
};

std::string Fill(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find("{folder}")) != std::string::npos;) text.replace(at, 8, folder);
    return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

void RunUpgradeCase(const UpgradeCase& c) {
    SCOPED_TRACE(c.what);
    e2e::ScratchFolder scratch;
    std::string product = "OstrivaneTest E2E upgrade " + std::to_string(GetCurrentProcessId()) + " " + c.what;
    std::string folder = scratch.Path() + "\\App";
    auto script = [&](const char* version) {
        ArchiveWriter writer;
        writer.script = e2e::BaseScript(product, folder);
        writer.script.productVersion = version;
        writer.script.SetProductFlag(kFlagAlwaysWriteLog, true);
        writer.script.SetProductFlag(kFlagCompareVersionsOnReinstall, c.compareVersions);
        writer.script.SetProductFlag(kFlagNoReinstallQuestion, c.noQuestion);
        writer.script.SetProductFlag(kFlagHideUpgradeBatch, true);
        writer.script.SetProductFlag(kFlagHideReinstallBatch, true);
        // The Reinstall Batch only for the same version again.
        writer.script.installOptions |= 1u << kOptionReinstallBatchSameVersionOnly;
        writer.script.batches[kBatchUpgrade] = "echo upgrade batch ran\r\n";
        writer.script.batches[kBatchReinstall] = "echo reinstall batch ran\r\n";
        writer.AddFile("a.txt", String(version));
        return writer;
    };
    std::string first = scratch.File("first.exe"), second = scratch.File("second.exe"), error;
    ASSERT_TRUE(e2e::WriteInstaller(script(c.installed), first, error)) << error;
    ASSERT_TRUE(e2e::WriteInstaller(script(c.product), second, error)) << error;

    e2e::Outcome earlier = e2e::Run("\"" + first + "\" /a", 0, 60000);
    ASSERT_EQ(e2e::UninstallValue(product, "DisplayVersion"), c.installed);
    size_t firstLength = e2e::ReadFileText(folder + "\\Uninstall\\Install.LOG").size();
    e2e::Outcome run = e2e::Run("\"" + second + "\" " + c.arguments, 0, 60000);
    std::string version = e2e::UninstallValue(product, "DisplayVersion");
    e2e::DeleteUninstallKey(product);
    ASSERT_FALSE(earlier.timedOut);
    ASSERT_FALSE(run.timedOut);

    std::vector<std::string> texts, expected;
    for (const auto& box : run.boxes) texts.push_back(box.text);
    for (const std::string& box : c.boxes) expected.push_back(Fill(box, folder));
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(version, c.product);
    EXPECT_EQ(e2e::ReadFileText(folder + "\\a.txt"), c.product);

    // The second run's block of the log.
    std::string log = e2e::ReadFileText(folder + "\\Uninstall\\Install.LOG");
    ASSERT_GT(log.size(), firstLength) << log;
    std::string block = log.substr(firstLength);
    EXPECT_TRUE(Contains(block, "Install type: Reinstall\r\n")) << block;
    EXPECT_TRUE(Contains(block, std::string("Product version: ") + c.product + "\r\n")) << block;
    EXPECT_TRUE(Contains(block, std::string("Overwriting version: ") + c.installed + "\r\n")) << block;
    EXPECT_EQ(Contains(block, "upgrade batch ran"), c.upgradeBatch) << block;
    EXPECT_EQ(Contains(block, "reinstall batch ran"), c.reinstallBatch) << block;
}

TEST(Upgrade, VersionComparisonChoosesTheBatches) {
    const std::string upgradeQuestion = "5:en\r\n{folder}\r\n\r\n7:en";
    const UpgradeCase cases[] = {
        {"automatic upgrade", "2.3.1", "2.4.0", "/a", true, false, {}, true, false},
        {"automatic same version", "2.4.0", "2.4.0", "/a", true, false, {}, false, true},
        {"automatic over a newer version", "2.5", "2.4.0", "/a", true, false, {}, false, false},
        {"asked upgrade", "2.3.1", "2.4.0", "", true, false, {"1:en", upgradeQuestion, "42:en"}, true, false},
        {"upgrade without the question", "2.3.1", "2.4.0", "", true, true, {"1:en", "42:en"}, true, false},
        // Without the comparison nothing is known about the versions.
        {"automatic, versions not compared", "2.3.1", "2.4.0", "/a", false, false, {}, false, false},
    };
    for (const UpgradeCase& c : cases) RunUpgradeCase(c);
}

}  // namespace
