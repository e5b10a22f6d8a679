/*
 * Builds the quoted texts kept for the uninstaller and raises the system's use counts of shared
 * files. CountSharedFiles drives the store through Open, then a Read and a Write for an entry not
 * yet counted, then Close; the list text passed in is both its memory of what was counted and its
 * result. RegistrySharedUseCounts holds one registry key between Open and Close, so Read and Write
 * need a successful Open first. A single process-wide ComponentTexts carries the fonts text to the
 * step that fills the uninstall key.
 */
#include "engine/component_registration.h"

#include "core/nr_file.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration_texts.h"

namespace {

// Appends `text` with every double quote doubled.
void AppendQuotedContent(String& out, const String& text) {
    for (int32_t i = 0; i < text.Length(); ++i) {
        char c = text.CharAt(i);
        out.AppendChar(c);
        if (c == '"') out.AppendChar('"');
    }
}

// The path of a shared-file list entry without its mark.
String WithoutMark(const String& entry) {
    String path(entry);
    // At most one trailing mark comes off: C:\A.dll^ gives C:\A.dll, and a path without a mark
    // stays whole.
    if (path.LastCharIs('^') || path.LastCharIs(' ') || path.LastCharIs('\xA9')) path.EraseLast(1);
    return path;
}

}  // namespace

// The font Arial in arial.ttf is appended as "Arial" "arial.ttf" and a blank, which parts it from
// the next entry.
void AppendFontEntry(String& fontsText, const String& fontName, const String& fileName) {
    if (fontName.IsEmpty() || fileName.IsEmpty()) return;
    fontsText.AppendChar('"');
    AppendQuotedContent(fontsText, fontName);
    fontsText.Append(kFontEntryMiddle);
    AppendQuotedContent(fontsText, fileName);
    fontsText.Append(kFontEntryEnd);
}

String QuoteSharedEntry(const String& entry) {
    String quoted("\"");
    quoted.Append(entry);
    quoted.AppendChar('"');
    return quoted;
}

void CountSharedFiles(const Vector<String>& sharedFiles, SharedUseCounts& counts,
                      String& sharedText, OutputStream& log, String& failureText) {
    // Nothing to count is no failure, also where the system keeps no
    // count store at all.
    if (sharedFiles.Count() == 0) return;
    if (counts.Open() != 0) {
        failureText.Append(kSharedCountsUnavailable);
        return;
    }
    for (int32_t i = 0; i < sharedFiles.Count(); ++i) {
        String quoted = QuoteSharedEntry(sharedFiles[i]);
        // The closing quote keeps a path from matching the start of a longer one. As the text
        // grows inside this loop, a repeat of an entry just counted is skipped too.
        if (sharedText.Find(quoted, 0, kFindNoCase) >= 0) continue;
        String path = WithoutMark(sharedFiles[i]);
        // The count belongs to the bare path, while the list text keeps the mark.
        uint32_t error = counts.Write(path, counts.Read(path) + 1);
        if (error != 0) {
            String line;
            line.Format(kLogSharedCountFailed, path.Text(), SystemErrorText(error).Text());
            log.WriteString(line);
            // Not listed: the uninstaller would lower a count this run
            // never raised, taking a use away from another product.
            continue;
        }
        if (!sharedText.IsEmpty()) sharedText.Append(kSharedEntrySeparator);
        sharedText.Append(quoted);
    }
    counts.Close();
}

ComponentTexts& TheComponentTexts() {
    static ComponentTexts texts;
    return texts;
}

RegistrySharedUseCounts::RegistrySharedUseCounts()
    : root_(RegistryRootHandle(kRootLocalMachine)), keyPath_(kSharedDllsKey) {}

RegistrySharedUseCounts::RegistrySharedUseCounts(HKEY root, const char* keyPath)
    : root_(root), keyPath_(keyPath) {}

uint32_t RegistrySharedUseCounts::Open() {
    if (key_.Open(root_, keyPath_.Text(), kRegOpenOnly | kRegReplace, kRegAccessReadWrite) ==
        kRegOpenFailed) {
        uint32_t error = FileLastError();
        // A failure without a system code must not come back as 0, which callers take for success.
        return error != 0 ? error : kUnknownErrorCode;
    }
    return 0;
}

uint32_t RegistrySharedUseCounts::Read(const String& path) {
    RegistryValue value;
    // A missing or non-integer value counts as 0, so the first use is written as 1.
    if (!key_.Read(path.Text(), value) || value.kind != kRegValueInteger) return 0;
    return uint32_t(value.integer);
}

uint32_t RegistrySharedUseCounts::Write(const String& path, uint32_t count) {
    if (key_.WriteInt(path.Text(), int32_t(count))) return 0;
    uint32_t error = FileLastError();
    return error != 0 ? error : kUnknownErrorCode;
}

void RegistrySharedUseCounts::Close() { key_.CloseAll(); }
