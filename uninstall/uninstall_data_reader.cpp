// Parsing "Uninstall.DAT" into the uninstaller's working lists. There is no
// integrity check: whatever does not fit its section is skipped silently.
#include "core/nr_file.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_data_texts.h"

using namespace uninstall_data_texts;

namespace {

enum Section {
    kInFileList,
    kInStrings,
    kInAutoClose,
    kInAssociations,
    kInFirewall,
    kInInf,
    kInRegistry
};

struct SectionHeader {
    const char* text;
    Section section;
};

const SectionHeader kHeaders[] = {
    {kSectionStrings, kInStrings},         {kSectionAssociations, kInAssociations},
    {kSectionAutoClose, kInAutoClose},     {kSectionFirewall, kInFirewall},
    {kSectionInf, kInInf},                 {kSectionRegistry, kInRegistry},
};

// A text under [Strings] ends at a line beginning with one of these (or with
// "~"); [Strings] itself is not among them.
const char* const kTextEnders[] = {kSectionAssociations, kSectionAutoClose, kSectionFirewall,
                                   kSectionInf, kSectionRegistry};

const int kAutoCloseFieldCount = 4;
const int32_t kAskUserAction = 2;
const uint8_t kPhaseCloseQuietly = 2;
const uint8_t kPhaseAskUser = 4;

// One line of the file: its bytes with their line end (raw) and without
// surrounding white space (trimmed).
struct Line {
    String raw;
    String trimmed;
};

// Walks the lines of a text. A line ends at CR, at LF, or at CR LF or LF CR
// (one line end); the last line may have none.
class LineReader {
public:
    explicit LineReader(const String& text) : text_(text), position_(0) {}

    bool AtEnd() const { return position_ >= text_.Length(); }
    int32_t Position() const { return position_; }
    void Rewind(int32_t position) { position_ = position; }

    bool Next(Line& line)
    {
        if (AtEnd())
            return false;
        int32_t start = position_;
        int32_t end = text_.FindFirstOf("\r\n", start);
        int32_t next;
        if (end < 0) {
            end = text_.Length();
            next = end;
        } else {
            char first = text_.CharAt(end);
            char second = text_.CharAt(end + 1);
            bool pair = end + 1 < text_.Length() && (second == '\r' || second == '\n') && second != first;
            next = end + (pair ? 2 : 1);
        }
        line.raw = text_.Substring(start, next - start);
        line.trimmed = text_.Substring(start, end - start);
        line.trimmed.Trim();
        position_ = next;
        return true;
    }

private:
    const String& text_;
    int32_t position_;
};

bool IsHeader(const String& trimmed, Section& section)
{
    for (const SectionHeader& header : kHeaders) {
        if (trimmed.Equals(header.text)) {
            section = header.section;
            return true;
        }
    }
    return false;
}

bool EndsText(const String& trimmed)
{
    if (trimmed.FirstCharIs(kTextMarker))
        return true;
    for (const char* ender : kTextEnders) {
        if (trimmed.BeginsWith(ender))
            return true;
    }
    return false;
}

// The id of a "~N" line, or -1 when no digits follow the marker or the
// number is out of range (the digits are not allowed to wrap around into
// the range).
int TextId(const String& trimmed)
{
    int32_t value = -1;
    for (int32_t i = 1; i < trimmed.Length(); ++i) {
        char c = trimmed.CharAt(i);
        if (c < '0' || c > '9')
            break;
        value = (value < 0 ? 0 : value * 10) + (c - '0');
        if (value > kUninstallHighestTextId)
            return -1;
    }
    return value >= 1 ? value : -1;
}

// Sets text `id` of language 0, growing the table to at least id + 1 ids.
void SetLanguageZeroText(InstallScript& script, int id, const String& text)
{
    if (script.languages.Count() == 0)
        script.languages.AddDefault();
    int64_t languages = script.languages.Count();
    if (id >= script.textCount)
        script.textCount = id + 1;
    int64_t needed = static_cast<int64_t>(script.textCount) * languages;
    if (needed > 0x7FFFFFFF)
        return;
    if (script.texts.Count() < needed)
        script.texts.SetCount(static_cast<int32_t>(needed));
    script.texts.At(static_cast<int32_t>(id * languages)) = text;
}

// Reads the text that follows a "~N" line: raw lines up to the end of the
// file or the first line that ends a text, which is left for the caller.
String CollectText(LineReader& reader)
{
    String text;
    Line line;
    for (;;) {
        int32_t start = reader.Position();
        if (!reader.Next(line))
            break;
        if (EndsText(line.trimmed)) {
            reader.Rewind(start);
            break;
        }
        text.Append(line.raw);
    }
    text.TrimRight();
    return text;
}

void ReadTextEntry(const String& trimmed, LineReader& reader, UninstallRecord& record,
                   InstallScript& script)
{
    if (!trimmed.FirstCharIs(kTextMarker))
        return;
    int id = TextId(trimmed);
    if (id < 0)
        return;
    String text = CollectText(reader);
    if (id == kUninstallBannerTitleId) {
        record.bannerTitle = text;
        script.bannerTitle = text;
    } else {
        SetLanguageZeroText(script, id, text);
    }
}

void ReadAssociation(const String& trimmed, Vector<FileAssociation>& associations)
{
    FileAssociation association;
    String rest;
    if (!trimmed.SplitAt(kAssociationSeparator, association.extension, rest))
        return;
    if (!rest.SplitAt(kAssociationSeparator, association.className, association.verb))
        return;
    if (association.extension.IsEmpty() || association.className.IsEmpty() ||
        association.verb.IsEmpty())
        return;
    associations.Add(static_cast<FileAssociation&&>(association));
}

void ReadAutoCloseRule(const String& trimmed, Vector<AutoCloseRule>& rules)
{
    Vector<String> fields;
    SplitAutoCloseRow(trimmed, fields);
    if (fields.Count() != kAutoCloseFieldCount)
        return;
    AutoCloseRule* rule = rules.AddDefault();
    rule->windowClass = fields.At(0);
    rule->windowTitle = fields.At(1);
    rule->programName = fields.At(2);
    int32_t position = 0;
    rule->action = fields.At(3).ParseInt32(position, kParseSkipLeadingSpace);
    rule->phases = rule->action == kAskUserAction ? kPhaseAskUser : kPhaseCloseQuietly;
}

}  // namespace

void SplitAutoCloseRow(const String& row, Vector<String>& fields)
{
    fields.Clear();
    const char* p = row.Text();
    int32_t n = row.Length();
    int32_t i = 0;
    for (;;) {
        while (i < n && p[i] == ' ')
            ++i;
        String field;
        if (i < n && p[i] == kAutoCloseQuote) {
            ++i;
            while (i < n) {
                if (p[i] == kAutoCloseQuote) {
                    if (i + 1 < n && p[i + 1] == kAutoCloseQuote) {
                        field.AppendChar(kAutoCloseQuote);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                int32_t run = i;
                while (run < n && p[run] != kAutoCloseQuote)
                    ++run;
                field.Append(p + i, run - i);
                i = run;
            }
        }
        // Anything up to the next comma belongs to the field as written.
        int32_t run = i;
        while (run < n && p[run] != kAutoCloseSeparator)
            ++run;
        field.Append(p + i, run - i);
        i = run;
        fields.Add(static_cast<String&&>(field));
        if (i >= n)
            break;
        ++i;
    }
}

void ParseUninstallData(const String& text, UninstallData& data, UninstallRecord& record,
                        InstallScript& script)
{
    LineReader reader(text);
    Section section = kInFileList;
    Line line;
    while (reader.Next(line)) {
        Section header;
        if (IsHeader(line.trimmed, header)) {
            section = header;
            continue;
        }
        switch (section) {
        case kInFileList:
            data.fileLines.Add(line.trimmed);
            break;
        case kInStrings:
            ReadTextEntry(line.trimmed, reader, record, script);
            break;
        case kInAutoClose:
            ReadAutoCloseRule(line.trimmed, record.autoCloseRules);
            break;
        case kInAssociations:
            ReadAssociation(line.trimmed, data.associations);
            break;
        case kInFirewall:
            data.firewallLines.Add(line.trimmed);
            break;
        case kInInf:
            data.infLines.Add(line.trimmed);
            break;
        case kInRegistry:
            data.registryValueLines.Add(line.trimmed);
            break;
        }
    }
}

int LoadUninstallData(const String& path, UninstallData& data, UninstallRecord& record,
                      InstallScript& script)
{
    String text;
    int code = LoadFile(path, text);
    if (code != kFileOk)
        return code;
    ParseUninstallData(text, data, record, script);
    return kFileOk;
}
