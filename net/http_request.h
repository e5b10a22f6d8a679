// The text of one request: the request line, "Host:", the agent line
// (unless the extra text names its own "User-Agent:"), the extra text and
// the closing line end.
#pragma once

#include "core/nr_string.h"

String ComposeHttpRequest(bool post, const String& path, const String& host, const String& extra);
