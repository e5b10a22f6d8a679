// Helpers of the builder tests: a minimal PE stub, throwaway folders,
// project files written from text, the ostrivane command run with a time
// limit, and a small JSON reader for inspect's output.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "archive/install_script.h"
#include "archive/setup_format.h"
#include "builder/project.h"

namespace builder_test {

// A minimal 32-bit PE executable (not runnable), the shape the archive
// writer accepts as a stub: `sections` small sections, then a resource
// section holding the stub marker with `markerVersion` (kNoMarker: no
// resource section at all), `tableRoom` free section-table slots left
// before it.
const int32_t kNoMarker = -1;
std::string MakeTestStub(int32_t markerVersion = kArchiveFormatVersion, int sections = 3, int tableRoom = 3);

// A folder under the temp folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (folders made as needed) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// The script a project gives, read back through the installer's own script
// reader (ReadInstallScript) from the bytes the writer stores.
InstallScript ReadBackScript(const Project& project, int* code = nullptr);

struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};
// Runs the ostrivane command with `arguments` (each quoted), at most 60 s.
ToolRun RunTool(const std::vector<std::string>& arguments);

// A parsed JSON value.
struct Json {
    enum Kind { kNull, kBool, kNumber, kText, kArray, kObject } kind = kNull;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    const Json& operator[](const std::string& key) const;
    const Json& operator[](size_t index) const { return items.at(index); }
};
// False when `text` is not one well-formed JSON value.
bool ParseJson(const std::string& text, Json& out);

// Shortcuts between String and std::string.
inline std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", s.Length()); }

}  // namespace builder_test
