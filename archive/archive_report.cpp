// Reports of payload integrity failures.
#include "archive/archive_report.h"

#include "archive/install_script.h"
#include "core/nr_fatal.h"

namespace {

const int kCorruptTextId = 13;

const char kBuiltInCorruptText[] =
    "This installation program is corrupt.  This is usually caused by a faulty download, but it "
    "can also be caused by a virus on your computer.  The installation cannot proceed.\r\n\r\n"
    "Delete the corrupted installer (to prevent caching), then re-download it.  If the problem "
    "persists, check your system for viruses.\r\n\r\nError code: %d";
const char kVersionMismatchText[] =
    "The installer version (%.1f) does not match the version of %s (%.1f).  Close all "
    "applications and reinstall %s.";
const char kDataReadFailedText[] = "Error code 2: failed to read archive data\r\nsize=%d pos=%d";
const double kReaderVersion = 25.1;

}  // namespace

String FormatScriptText(const String& pattern, const int32_t* args, int count)
{
    String out;
    int next = 0;
    const char* p = pattern.Data();
    int32_t n = pattern.Length();
    for (int32_t i = 0; i < n; ++i) {
        char c = p[i];
        if (c != '%' || i + 1 >= n) {
            out.AppendChar(c);
            continue;
        }
        char k = p[i + 1];
        if (k == '%') {
            out.AppendChar('%');
            ++i;
        } else if ((k == 'd' || k == 'i' || k == 'u' || k == 'c') && next < count) {
            int32_t value = args[next++];
            if (k == 'c')
                out.AppendChar(static_cast<char>(value));
            else if (k == 'u')
                out.Append(String::FromInt64(static_cast<uint32_t>(value)));
            else
                out.Append(String::FromInt(value));
            ++i;
        } else {
            out.AppendChar(c);
        }
    }
    return out;
}

String CorruptArchiveText(int code)
{
    String pattern = LanguageText(kCorruptTextId);
    if (pattern.IsEmpty())
        pattern = kBuiltInCorruptText;
    int32_t arg = code;
    return FormatScriptText(pattern, &arg, 1);
}

void ReportCorruptArchive(int code)
{
    String text = CorruptArchiveText(code);
    Fatal("%s", text.Text());
}

String ArchiveVersionMismatchText(double storedVersion)
{
    String text;
    text.Format(kVersionMismatchText, kReaderVersion, ApplicationName(), storedVersion,
                ApplicationName());
    return text;
}

void ReportArchiveVersionMismatch(double storedVersion)
{
    String text = ArchiveVersionMismatchText(storedVersion);
    Fatal("%s", text.Text());
}

void ReportArchiveDataReadFailure(int32_t size, int64_t position)
{
    Fatal(kDataReadFailedText, size, static_cast<int>(position));
}
