// [crash_report]: the settings a project gives land in the installer's
// resources as the block the crash handler reads (the stub's own resources
// kept), a project without them leaves the stub's resources alone, and
// addresses the installer could not use are refused at their line.
#include <gtest/gtest.h>

#include <string>

#include "builder/installer_build.h"
#include "builder/pe_resources.h"
#include "builder/project_crash_report.h"
#include "builder/project.h"
#include "builder/project_error.h"
#include "builder/stub_check.h"
#include "builder_fixture.h"
#include "crash/crash_settings.h"

using namespace builder_test;

namespace {

const std::string kHead = "[product]\nname = \"Widget\"\nversion = \"1.0\"\n";  // lines 1-3

// The CRASHSETTINGS resource of an executable, or null.
const PeResource* SettingsResource(const PeResourceTable& table)
{
    return FindPeResource(table, PeResourceId::Number(kCrashSettingsResourceType),
                          PeResourceId::Name(kCrashSettingsResourceName));
}

// Builds the project over the test stub and reads the installer's resources.
bool BuildAndRead(const TempFolder& folder, const std::string& project, PeResourceTable& table, Project* loaded)
{
    std::string path = folder.Write("project.toml", project);
    *loaded = LoadProject(path, {});
    std::string stub = folder.Write("stub.exe", MakeTestStub());
    BuildResult result;
    std::string error;
    if (!BuildInstaller(*loaded, stub, folder / "setup.exe", result, error)) {
        ADD_FAILURE() << error;
        return false;
    }
    return ReadPeResources(ReadFile(folder / "setup.exe"), table, error);
}

TEST(CrashReportSettings, LandInTheInstallersResources)
{
    TempFolder folder;
    PeResourceTable table;
    Project project;
    ASSERT_TRUE(BuildAndRead(folder,
                             kHead + "[crash_report]\n"
                                     "endpoint = \"http://127.0.0.1:8080/support/crash\"\n"
                                     "mailbox = \"support@example.test\"\n"
                                     "organisation = \"\xC3\x84rger & S\xC3\xB6hne\"\n",
                             table, &project));
    EXPECT_TRUE(project.warnings.empty());
    const PeResource* resource = SettingsResource(table);
    ASSERT_NE(resource, nullptr);
    CrashReportSettings settings;
    ASSERT_TRUE(DecodeCrashSettings(resource->data.data(), static_cast<int32_t>(resource->data.size()), settings));
    EXPECT_EQ(Std(settings.endpoint), "http://127.0.0.1:8080/support/crash");
    EXPECT_EQ(Std(settings.mailbox), "support@example.test");
    // In the script's code page, as the dialog shows it.
    EXPECT_EQ(Std(settings.organisation), "\xC4rger & S\xF6hne");
    // The stub's own resources stay: the builder still takes it for a stub.
    std::string error;
    EXPECT_TRUE(CheckStub("setup.exe", ReadFile(folder / "setup.exe"), error)) << error;
}

TEST(CrashReportSettings, WithoutThemTheStubStaysAsItIs)
{
    TempFolder folder;
    PeResourceTable table;
    Project project;
    ASSERT_TRUE(BuildAndRead(folder, kHead, table, &project));
    EXPECT_EQ(SettingsResource(table), nullptr);
    std::string stub = MakeTestStub();
    std::string error;
    ASSERT_TRUE(ApplyCrashReportSettings(project, stub, error)) << error;
    EXPECT_TRUE(stub == MakeTestStub());
}

TEST(CrashReportSettings, HalfASettingWarns)
{
    struct Case {
        std::string table;
        const char* warning;
    };
    const Case cases[] = {
        {"endpoint = \"support.example.test/crash\"\n", "no mailbox"},
        {"mailbox = \"support@example.test\"\n", "no endpoint"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        Project project = LoadProject(folder.Write("project.toml", kHead + "[crash_report]\n" + c.table), {});
        ASSERT_EQ(project.warnings.size(), 1u) << c.table;
        EXPECT_NE(project.warnings[0].find(c.warning), std::string::npos) << project.warnings[0];
    }
}

TEST(CrashReportSettings, AddressesTheInstallerCantUseAreRefused)
{
    struct Case {
        const char* line;
        const char* message;  // a part of it; null: accepted
    };
    const Case cases[] = {
        {"endpoint = \"https://support.example.test/crash\"", "no transport security"},
        {"endpoint = \"HTTPS://support.example.test/crash\"", "no transport security"},
        {"endpoint = \"ftp://support.example.test/crash\"", "must be an http: address"},
        {"endpoint = \"http://support.example.test/a b\"", "printable ASCII without spaces"},
        {"endpoint = \"http://b\xC3\xBC" "cher.example/crash\"", "printable ASCII without spaces"},
        {"mailbox = \"support@example.test\\r\\nBcc: x@y\"", "printable ASCII without spaces"},
        {"endpoint = \"support.example.test:8080/crash\"", nullptr},
        {"endpoint = \"HTTP://support.example.test/crash\"", nullptr},
        {"endpoint = \"support.example.test/crash?a=b:c\"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TempFolder folder;
        std::string path = folder.Write("project.toml", kHead + "[crash_report]\n" + c.line + "\n");
        try {
            LoadProject(path, {});
            EXPECT_EQ(c.message, nullptr) << "accepted";
        } catch (const ProjectError& error) {
            ASSERT_NE(c.message, nullptr) << error.what();
            EXPECT_EQ(error.Line(), 5);
            EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
        }
    }
}

}  // namespace
