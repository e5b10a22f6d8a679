#include "installer_spec.h"

#include <windows.h>

#include <fstream>
#include <sstream>

#include "archive/product_flags.h"
#include "e2e_fixture.h"

namespace e2e {

bool WriteInstaller(const ArchiveWriter& writer, const std::string& path, std::string& error) {
    std::string stub = ReadFileText(StubPath());
    if (stub.empty()) {
        error = "cannot read the stub " + StubPath();
        return false;
    }
    ArchiveOutput out;
    String why;
    if (!writer.Build(String(stub.data(), int32_t(stub.size())), out, why)) {
        error = why.Text();
        return false;
    }
    std::ofstream file(path, std::ios::binary);
    file.write(out.executable.Data(), out.executable.Length());
    return bool(file);
}

std::string UninstallKeyPath(const std::string& productKey) {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + productKey;
}

std::string UninstallValue(const std::string& productKey, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UninstallKeyPath(productKey).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string();
    char value[4096] = {};
    DWORD size = sizeof value - 1, type = 0;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) ? std::string(value) : std::string();
}

void DeleteUninstallKey(const std::string& productKey) {
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKeyPath(productKey).c_str());
}

std::string ReadFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace e2e
