// Any command line gives options or a usage reason; never a crash, an
// overrun or a hang.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "core/nr_memory.h"
#include "engine/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = static_cast<char*>(MemAlloc(size + 1));
    memcpy(text, data, size);
    text[size] = 0;
    CommandLineOptions options;
    String reason;
    bool ok = ParseCommandLine(text, &options, &reason);
    if (ok != reason.IsEmpty()) __builtin_trap();
    if (!ok) {
        String usage = FormatUsageText(reason.Text(), "setup.exe");
        if (usage.Length() <= reason.Length()) __builtin_trap();
    }
    MemFree(text);
    return 0;
}
