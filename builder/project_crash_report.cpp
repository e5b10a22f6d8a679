// [crash_report]: where the installer's crash reports go.  The endpoint
// and the mailbox are plain ASCII (an address and a form field); the
// organisation is a text in the script's code page, shown by the dialog.
#include "builder/project_crash_report.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

#include "builder/pe_resource_writer.h"
#include "builder/pe_resources.h"
#include "builder/project_parts.h"

namespace {

// Messages of this file ("{}" takes the arguments in turn).
const char kErrNotAscii[] = "'{}' must be printable ASCII without spaces";
const char kErrSecure[] =
    "'endpoint' can't be an https: address: the installer's HTTP client has no transport security and "
    "would refuse to send; give an http: address";
const char kErrScheme[] = "'endpoint' must be an http: address (or a host and path without a scheme)";
const char kErrApply[] = "can't write the crash report settings into the stub: {}";
const char kErrZero[] = "a [crash_report] text can't hold a zero character";
const char kWarnNoMailbox[] =
    "[crash_report] has an endpoint but no mailbox: the crash dialog's Inform Us button stays disabled, so no "
    "report is ever sent";
const char kWarnNoEndpoint[] =
    "[crash_report] has a mailbox but no endpoint: Inform Us closes the installer without sending anything";
const uint16_t kSettingsLanguage = 0x409;

bool PrintableAsciiWord(const std::string& text)
{
    for (unsigned char c : text)
        if (c <= ' ' || c >= 0x7F)
            return false;
    return true;
}

}  // namespace

void ReadCrashReport(ProjectReading& r, TomlSection& root)
{
    std::unique_ptr<TomlSection> table;
    if (!root.Table("crash_report", table))
        return;
    TomlSection& t = *table;
    CrashReportSettings& settings = r.project->crashReport;
    for (const char* key : {"endpoint", "mailbox"}) {
        std::string text;
        if (!t.Text(key, text))
            continue;
        if (!PrintableAsciiWord(text))
            t.Fail(key, Fill(kErrNotAscii, {key}));
        (strcmp(key, "endpoint") == 0 ? settings.endpoint : settings.mailbox) = text.c_str();
    }
    std::string endpoint = settings.endpoint.Text();
    size_t colon = endpoint.find(':');
    size_t slash = endpoint.find('/');
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
        std::string scheme = endpoint.substr(0, colon);
        if (strcasecmp(scheme.c_str(), "https") == 0)
            t.Fail("endpoint", kErrSecure);
        // "host:port/path" has digits after its colon; any other word is a scheme.
        bool port = colon + 1 < endpoint.size() && isdigit(static_cast<unsigned char>(endpoint[colon + 1]));
        if (strcasecmp(scheme.c_str(), "http") != 0 && !port)
            t.Fail("endpoint", kErrScheme);
    }
    ScriptText(r, t, "organisation", settings.organisation);
    t.Finish();
    if (!settings.endpoint.IsEmpty() && settings.mailbox.IsEmpty())
        r.project->warnings.push_back(kWarnNoMailbox);
    if (settings.endpoint.IsEmpty() && !settings.mailbox.IsEmpty())
        r.project->warnings.push_back(kWarnNoEndpoint);
}

bool ApplyCrashReportSettings(const Project& project, std::string& stub, std::string& error)
{
    if (project.crashReport.IsEmpty())
        return true;
    String block;
    PeResourceTable table;
    if (!EncodeCrashSettings(project.crashReport, block)) {
        error = kErrZero;
        return false;
    }
    if (!ReadPeResources(stub, table, error)) {
        error = Fill(kErrApply, {error});
        return false;
    }
    const PeResourceId type = PeResourceId::Number(kCrashSettingsResourceType);
    const PeResourceId name = PeResourceId::Name(kCrashSettingsResourceName);
    std::vector<PeResource> resources;
    for (const PeResource& r : table.resources)
        if (r.type != type || r.name != name)
            resources.push_back(r);
    PeResource settings;
    settings.type = type;
    settings.name = name;
    settings.language = kSettingsLanguage;
    settings.data.assign(block.Data(), static_cast<size_t>(block.Length()));
    resources.push_back(settings);
    std::string written;
    if (!ReplacePeResources(stub, resources, written, error)) {
        error = Fill(kErrApply, {error});
        return false;
    }
    stub.swap(written);
    return true;
}
