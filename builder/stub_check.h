// stub_check.h - telling an installer stub of this system from any other
// file.
//
// Offers CheckStub: a stub carries a resource of its own, RCDATA named
// OSTRIVANE_STUB, holding the payload format version (times 100, 32 bits,
// little-endian) that its reader understands; the builder refuses a file
// without it or with another version, since the installer it made would not
// start or would reject its own payload.
#pragma once

#include <string>

// The name of the marker resource (as resource compilers store it).
extern const char kStubMarkerName[];

// False with the reason, naming `path`, when `bytes` is not a stub of the
// format version this builder writes.
bool CheckStub(const std::string& path, const std::string& bytes, std::string& error);

// The same for the file at `path`; `unreadable` tells a file that could not
// be read from one that is not a stub.
bool CheckStubFile(const std::string& path, std::string& error, bool& unreadable);
