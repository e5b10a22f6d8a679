// The install script end-to-end installers start from: one language
// ("English") with 120 texts "<id>:en", version 1.0, compressed blocks and
// checksums, no background window, installable and uninstallable.
#pragma once

#include <string>

#include "archive/install_script.h"

namespace e2e {

InstallScript BaseScript(const std::string& productName, const std::string& installFolder);

}  // namespace e2e
