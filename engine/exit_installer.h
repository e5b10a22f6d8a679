// The process's single orderly way out: closes the windows, the log's
// working file and the removal-notice worker, then ends the process.
#pragma once

[[noreturn]] void ExitInstaller(int code);
