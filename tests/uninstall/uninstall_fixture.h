// Helpers of the uninstall-data tests: a script with known texts, a
// throwaway folder under the temporary folder, and conversions between the
// in-house String and std::string for readable assertions.
#pragma once

#include <string>

#include "archive/install_script.h"
#include "core/nr_string.h"
#include "uninstall/uninstall_record.h"

namespace uninstall_test {

std::string Std(const String& s);
String Str(const std::string& s);

// A script with one language whose text for every id of the [Strings] list
// is "text <id>", id 55 spanning two lines, and the given banner title.
InstallScript ScriptWithTexts(const char* bannerTitle = "Banner");

// A record with an entry in every part: a file, a folder and a class key,
// two close-window rules (one needing quotes), an association, a firewall
// line, an INF file and a registry value; banner title "Example 2.0".
UninstallRecord FullRecord();

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const String& Path() const { return path_; }

private:
    String path_;
};

}  // namespace uninstall_test
