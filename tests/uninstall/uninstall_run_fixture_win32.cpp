#include "tests/uninstall/uninstall_run_fixture_win32.h"

#include "core/nr_file.h"
#include "uninstall/uninstall_run.h"

namespace uninstall_test {

extern const char kUninstallList[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
extern const char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
extern const int kStubTimeoutMs = 60000;

namespace {

int gProductCounter = 0;

// A temporary folder of this program's own, with a space in its name as
// many user profiles have: every successful run writes its self-deleting
// batch there and starts it by its short path.
class OwnTemporaryFolder : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder_ = new uidriver::ScratchFolder("ost uninstall temp");
        std::string path = folder_->Path() + "\\";
        SetEnvironmentVariableA("TEMP", path.c_str());
        SetEnvironmentVariableA("TMP", path.c_str());
    }
    void TearDown() override { delete folder_; }

private:
    uidriver::ScratchFolder* folder_ = nullptr;
};

::testing::Environment* const kOwnTemporaryFolder =
    ::testing::AddGlobalTestEnvironment(new OwnTemporaryFolder);

}  // namespace

std::string UniqueName()
{
    return "OstrivaneTest-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(GetTickCount()) + "-" + std::to_string(++gProductCounter);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteFileText(const std::string& path, const std::string& text)
{
    ASSERT_EQ(SaveFile(Str(path), Str(text)), kFileOk) << path;
}

std::string ReadFileText(const std::string& path)
{
    String text;
    if (LoadFile(Str(path), text) != kFileOk) return "<missing>";
    return Std(text);
}

void SetText(HKEY root, const std::string& key, const char* name, const std::string& value)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(k);
}

void SetNumber(HKEY root, const std::string& key, const char* name, DWORD value)
{
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

std::string ValueOf(HKEY root, const std::string& key, const char* name)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<absent>";
    char data[2048] = {};
    DWORD size = sizeof data - 1, type = 0;
    LONG result = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(k);
    if (result != ERROR_SUCCESS) return "<absent>";
    if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
    return data;
}


bool UninstallSilently(const std::string& name)
{
    TheInstallScript().automatic = true;
    bool result = Uninstall(Str(name));
    TheInstallScript().automatic = false;
    return result;
}

uidriver::RunResult RunStub(const FakeProduct& product, const std::string& arguments,
                            std::string program)
{
    if (program.empty()) {
        program = product.Scratch() + "\\stub-copy.exe";
        if (!Exists(program)) {
            EXPECT_TRUE(CopyFileA(OST_STUB_PATH, program.c_str(), FALSE));
        }
    }
    uidriver::RunOptions options;
    options.timeout_ms = kStubTimeoutMs;
    return uidriver::RunAnswering("\"" + program + "\" " + arguments, options);
}

std::string Boxes(const uidriver::RunResult& run)
{
    std::string out;
    for (const auto& box : run.boxes) out += "[" + box.caption + "] " + box.text + "\n";
    return out;
}

}  // namespace uninstall_test
