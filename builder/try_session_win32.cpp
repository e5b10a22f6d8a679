// `ostrivane try` on Windows: the command runs installers under Wine, so
// it needs Linux.
#include "builder/try_session.h"

#include <stdio.h>

#include "builder/try_report.h"

namespace {
const char kMsgNeedsLinux[] =
    "ostrivane try: this command runs the installer under Wine and needs Linux; on Windows run the installer "
    "itself\n";
}

int RunTry(const TryOptions&, const std::string&)
{
    fputs(kMsgNeedsLinux, stderr);
    return kTryExitNoWine;
}
