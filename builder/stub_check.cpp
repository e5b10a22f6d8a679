// Checking the marker resource of an installer stub.
#include "builder/stub_check.h"

#include <stdio.h>

#include <fstream>
#include <sstream>

#include "archive/setup_format.h"
#include "builder/pe_resources.h"
#include "builder/project_error.h"

const char kStubMarkerName[] = "OSTRIVANE_STUB";

namespace {

// Messages of this file ("{}" takes the arguments in turn).
const char kErrCantRead[] = "can't read the stub {}";
const char kErrNotPe[] = "{} is not an installer stub: {}";
const char kErrNoMarker[] =
    "{} is not an installer stub: it has no OSTRIVANE_STUB resource (use the stub.exe that comes with ostrivane)";
const char kErrBadMarker[] = "{} is not an installer stub: its OSTRIVANE_STUB resource is damaged";
const char kErrOtherVersion[] =
    "{} is a stub of payload format {}, but this ostrivane writes format {} (use the stub.exe that comes with it)";

const size_t kMarkerSize = 4;

std::string VersionText(long long hundredths)
{
    if (hundredths < 0)
        return std::to_string(hundredths);
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%lld.%02lld", hundredths / 100, hundredths % 100);
    std::string text = buffer;
    // 25.10 reads as 25.1 and 26.00 as 26, the way versions are written.
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

}  // namespace

bool CheckStub(const std::string& path, const std::string& bytes, std::string& error)
{
    PeResourceTable table;
    std::string problem;
    if (!ReadPeResources(bytes, table, problem)) {
        error = Fill(kErrNotPe, {path, problem});
        return false;
    }
    const PeResource* marker =
        FindPeResource(table, PeResourceId::Number(kPeResourceRcData), PeResourceId::Name(kStubMarkerName));
    if (!marker) {
        error = Fill(kErrNoMarker, {path});
        return false;
    }
    if (marker->data.size() != kMarkerSize) {
        error = Fill(kErrBadMarker, {path});
        return false;
    }
    const unsigned char* d = reinterpret_cast<const unsigned char*>(marker->data.data());
    long long version = static_cast<int32_t>(d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24);
    if (version != kArchiveFormatVersion) {
        error = Fill(kErrOtherVersion, {path, VersionText(version), VersionText(kArchiveFormatVersion)});
        return false;
    }
    return true;
}

bool CheckStubFile(const std::string& path, std::string& error, bool& unreadable)
{
    unreadable = false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in)
        bytes << in.rdbuf();
    if (!in || in.bad()) {
        error = Fill(kErrCantRead, {path});
        unreadable = true;
        return false;
    }
    return CheckStub(path, bytes.str(), error);
}
