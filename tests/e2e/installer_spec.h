// Installers for end-to-end cases: a script and files written by the
// archive writer over the real stub of this build, saved into a folder.
#pragma once

#include <string>

#include "archive/archive_writer.h"
#include "tests/support/base_script.h"

namespace e2e {

// Writes the installer of `writer` over the stub as `path`; false with the
// reason in `error`.
bool WriteInstaller(const ArchiveWriter& writer, const std::string& path, std::string& error);

// The product's uninstall key, as a path below HKEY_LOCAL_MACHINE.
std::string UninstallKeyPath(const std::string& productKey);
// Reads a text value of the product's uninstall key ("" when missing).
std::string UninstallValue(const std::string& productKey, const char* name);
// Removes what a case registered, whether or not its uninstall ran.
void DeleteUninstallKey(const std::string& productKey);

std::string ReadFileText(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

}  // namespace e2e
