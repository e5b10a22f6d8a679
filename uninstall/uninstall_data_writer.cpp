// Building and saving the text of "Uninstall.DAT".
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_data_texts.h"

using namespace uninstall_data_texts;

const char kUninstallDataName[] = "Uninstall.DAT";

// The texts the uninstaller shows, in the language chosen at installation.
const int kUninstallTextIds[kUninstallTextIdCount] = {
    10, 15, 20, 30, 34, 35, 39, 49, 53, 55, 56, 57, 58,
    59, 65, 67, 68, 69, 70, 71, 74, 79, 80, 99, 100, 101};

namespace {

// ERROR_INVALID_NAME: there is no folder to write into.
const uint32_t kErrorNoFolder = 123;

void AppendTextEntry(String& out, int id, const String& text)
{
    out.AppendFormat(kTextEntryFormat, id);
    out.Append(text);
    out.Append(kLineEnd);
}

void AppendSectionHeader(String& out, const char* header)
{
    out.Append(kSectionSeparator);
    out.Append(header);
    out.Append(kLineEnd);
}

void AppendLinesSection(String& out, const char* header, const String& lines)
{
    if (lines.IsEmpty())
        return;
    AppendSectionHeader(out, header);
    out.Append(lines);
}

bool NeedsQuotes(const String& field)
{
    return field.ContainsAnyOf(kAutoCloseQuotedSet) || field.FirstCharIs(' ') ||
           field.FirstCharIs('\'') || field.LastCharIs(' ');
}

void AppendAutoCloseSection(String& out, const Vector<AutoCloseRule>& rules)
{
    if (rules.Count() == 0)
        return;
    AppendSectionHeader(out, kSectionAutoClose);
    for (int32_t i = 0; i < rules.Count(); ++i) {
        const AutoCloseRule& rule = rules.At(i);
        out.Append(QuoteAutoCloseField(rule.windowClass));
        out.AppendChar(kAutoCloseSeparator);
        out.Append(QuoteAutoCloseField(rule.windowTitle));
        out.AppendChar(kAutoCloseSeparator);
        out.Append(QuoteAutoCloseField(rule.programName));
        out.AppendChar(kAutoCloseSeparator);
        out.Append(String::FromInt(rule.action));
        out.Append(kLineEnd);
    }
}

}  // namespace

String UninstallDataPath(const String& folder)
{
    return JoinPath(folder, String(kUninstallDataName));
}

String QuoteAutoCloseField(const String& field)
{
    String written(field);
    written.ReplaceAll(kAutoCloseQuoteText, kAutoCloseDoubledQuote);
    if (NeedsQuotes(field)) {
        written.InsertChar(0, kAutoCloseQuote);
        written.AppendChar(kAutoCloseQuote);
    }
    return written;
}

String BuildUninstallData(const UninstallRecord& record, const InstallScript& script)
{
    String out(record.fileList);
    AppendSectionHeader(out, kSectionStrings);
    for (int i = 0; i < kUninstallTextIdCount; ++i)
        AppendTextEntry(out, kUninstallTextIds[i], LanguageText(script, kUninstallTextIds[i]));
    AppendTextEntry(out, kUninstallBannerTitleId, record.bannerTitle);
    AppendAutoCloseSection(out, record.autoCloseRules);
    AppendLinesSection(out, kSectionAssociations, record.associationLines);
    AppendLinesSection(out, kSectionFirewall, record.firewallLines);
    AppendLinesSection(out, kSectionInf, record.infLines);
    AppendLinesSection(out, kSectionRegistry, record.registryValueLines);
    return out;
}

bool SaveUninstallRecord(const UninstallRecord& record, const InstallScript& script)
{
    // Without a folder the name alone would land in whatever the current
    // folder happens to be.
    if (record.Folder().IsBlank()) {
        SetFileLastError(kErrorNoFolder);
        return false;
    }
    String text = BuildUninstallData(record, script);
    return SaveFile(UninstallDataPath(record.Folder()), text) == kFileOk;
}

bool SaveUninstallRecord()
{
    return SaveUninstallRecord(TheUninstallRecord(), TheInstallScript());
}
