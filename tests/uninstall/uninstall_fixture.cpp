#include "tests/uninstall/uninstall_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "uninstall/uninstall_data.h"

namespace uninstall_test {

namespace {
int gScratchCounter = 0;
}

std::string Std(const String& s)
{
    return std::string(s.Text(), static_cast<size_t>(s.Length()));
}

String Str(const std::string& s)
{
    return String(s.data(), static_cast<int32_t>(s.size()));
}

InstallScript ScriptWithTexts(const char* bannerTitle)
{
    InstallScript script;
    script.languages.Add(String("English"));
    script.textCount = 102;
    script.texts.SetCount(script.textCount);
    for (int i = 0; i < kUninstallTextIdCount; ++i) {
        int id = kUninstallTextIds[i];
        script.texts.At(id) = Str("text " + std::to_string(id));
    }
    script.texts.At(55) = "Remove <product>\r\nsecond line";
    script.productName = "Example";
    script.bannerTitle = bannerTitle;
    return script;
}

UninstallRecord FullRecord()
{
    UninstallRecord record;
    record.AddPath(String("C:\\Program Files\\Example\\app.exe"), kPathKindFile);
    record.AddPath(String("C:\\Program Files\\Example\\data"), kPathKindFolder);
    record.AddPath(String("Example.Document"), kPathKindClassKey);
    record.bannerTitle = "Example 2.0";
    AutoCloseRule* rule = record.autoCloseRules.AddDefault();
    rule->windowClass = "ExampleMain";
    rule->programName = "Example";
    rule->action = 0;
    rule->phases = 3;
    rule = record.autoCloseRules.AddDefault();
    rule->windowTitle = "*Viewer, \"beta\"";
    rule->programName = " Example Viewer";
    rule->action = 2;
    record.AddAssociation(String(".exm"), String("Example.Document"), String("open"));
    record.AddFirewallLine(String("%AppDir%\\app.exe;Example;0;0"));
    record.AddInfLine(String("C:\\WINDOWS\\inf\\oem3.inf"));
    record.AddRegistryValue(String("\\HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls"),
                            String("example"));
    return record;
}

ScratchFolder::ScratchFolder()
{
    srand(unsigned(time(nullptr)) ^ unsigned(reinterpret_cast<uintptr_t>(this)));
    String name;
    name.Format("ost-uninstall-%d-%d-%d", int(time(nullptr) % 100000), rand() % 100000,
                ++gScratchCounter);
    path_ = JoinPath(TemporaryFolder(), name);
    EXPECT_TRUE(MakeDirectory(path_)) << path_.Text();
}

ScratchFolder::~ScratchFolder()
{
    EXPECT_TRUE(RemoveDirectoryTree(path_, 0)) << path_.Text();
}

}  // namespace uninstall_test
