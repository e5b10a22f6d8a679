// The compiled part of toml++: every other builder file includes only its
// declarations (TOML_HEADER_ONLY=0), so the library is compiled once.
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
