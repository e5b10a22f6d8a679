// Expanding lists of file paths and patterns into full paths (see nr_filespec.h).
#include "core/nr_filespec.h"

#include "core/nr_file.h"
#include "core/nr_hashtable.h"
#include "core/nr_listing.h"
#include "core/nr_path.h"

namespace {

const char kTextDefaultMissingStart[] = "The default directory \"";
const char kTextDefaultMissingEnd[] = "\" does not exist.\r\n";
const char kTextNoFiles[] = "No files were specified.\r\n";
const char kTextPatternStart[] = "The file specification \"";
const char kTextItemEnd[] = "\" ";
const char kTextOnLine[] = "on line %d ";
const char kTextNotAbsolute[] = "is not an absolute path.  Please include the drive and directory.\r\n";
const char kTextFileStart[] = "The file \"";
const char kTextOccursTwice[] = "\" occurs more than once.\r\n";
const char kTextNotExist[] = "does not exist.\r\n";
const char kTextNoMatch[] = "does not match any files.\r\n";

const char kLineRecursiveSuffix[] = " /s";
// The option bits handed on to ListDirectory; the others are dealt with here.
const uint32_t kListingOptions = kSpecFolders | kSpecRecursive | kSpecNamesOnly | kSpecNoMessagePump;

// The key for spotting duplicates regardless of case: "C:\a.txt" and "c:\A.TXT" give the same one.
// The file list keeps the original spelling.
String UpperKey(const String& path) {
    String key(path);
    key.ToUpper();
    return key;
}

// The working state of one expansion. It refers to the caller's list and messages, so it must not
// outlive the call, and it is filled by position, so the order of the fields matters.
struct Expansion {
    Vector<String>& files;
    String& messages;
    uint32_t options;
    int64_t* totalBytes;
    bool lineNumbers;
    HashTable<bool, String> seen;

    void AppendLine(int line) {
        if (lineNumbers) messages.AppendFormat(kTextOnLine, line);
    }

    void Item(const String& written, const String& base, uint32_t listing, int line) {
        String path(written);
        if (!base.IsBlank()) ResolvePath(path, base);
        if (!IsAbsolutePath(path)) {
            // Quotes the item as written, not as resolved, so the user can find it in the input.
            messages.AppendTexts(kTextPatternStart, written.Text(), kTextItemEnd, nullptr);
            AppendLine(line);
            messages.Append(kTextNotAbsolute);
            return;
        }
        Vector<FileInfo> found;
        ListDirectory(path, found, listing);
        if (found.IsEmpty()) {
            // The item is dropped silently, so the whole call can still return true with nothing
            // added for it.
            if (options & kSpecNoMissingMessages) return;
            bool wildcard = path.ContainsAnyOf("*?");
            // A missing wildcard pattern is named as a pattern, a plain name as a file.
            messages.AppendTexts(wildcard ? kTextPatternStart : kTextFileStart, path.Text(), kTextItemEnd,
                                 nullptr);
            AppendLine(line);
            messages.Append(wildcard ? kTextNoMatch : kTextNotExist);
            return;
        }
        for (int32_t i = 0; i < found.Count(); ++i) {
            const FileInfo& entry = found[i];
            String key = UpperKey(entry.name);
            // A repeated file is left out and reported, which makes the whole call return false.
            // When duplicates are allowed, it is added again.
            if (!(options & kSpecAllowDuplicates) && seen.Contains(key)) {
                messages.AppendTexts(kTextFileStart, entry.name.Text(), kTextOccursTwice, nullptr);
                continue;
            }
            seen.Set(key, true);
            files.Add(entry.name);
            // Adds to the caller's value, which isn't zeroed here, so the caller must set it
            // first. Skipped duplicates don't count.
            if (totalBytes) *totalBytes += entry.size;
        }
    }

    void Line(String line, const String& defaultFolder, int number) {
        uint32_t listing = options & kListingOptions;
        if (line.EndsWith(kLineRecursiveSuffix)) {
            listing |= kSpecRecursive;
            // The array size includes the terminator, so 4 - 1 = 3 characters go. Recursion then
            // holds for the whole line, not just its last item.
            line.EraseLast(int32_t(sizeof(kLineRecursiveSuffix) - 1));
            line.TrimRight();
        }
        String base = PathFolderPart(line);
        if (!defaultFolder.IsBlank()) {
            // A line without a folder uses the default one; otherwise its folder is resolved
            // against the default. Items after the first are resolved against the result.
            if (base.IsBlank()) {
                base = defaultFolder;
            } else {
                ResolvePath(base, defaultFolder);
            }
        }
        // The first item carries the line's folder itself, so it is
        // resolved against the default folder; resolving it against the
        // base would name that folder twice.
        String rest(line);
        bool first = true;
        while (!rest.IsEmpty()) {
            String item = rest.PopUntil(';');
            item.Trim();
            if (!item.IsEmpty()) Item(item, first ? defaultFolder : base, listing, number);
            // Cleared after an empty item too, so in ";b.txt" the second item already uses the
            // base.
            first = false;
        }
    }
};

}  // namespace

bool ExpandFileSpecification(const String& text, Vector<String>& files,
                             const String& defaultFolder, uint32_t options, String& messages,
                             int64_t* totalBytes) {
    if (options & kSpecClearMessages) messages.Clear();
    if (options & kSpecClearList) files.Clear();
    // Measured after the optional clearing. Success means that this call added no message,
    // whatever stood there before.
    int32_t before = messages.Length();
    // A missing default folder is reported but doesn't stop the expansion; the result is already
    // false.
    if (!defaultFolder.IsBlank() && !DirectoryExists(defaultFolder)) {
        messages.AppendTexts(kTextDefaultMissingStart, defaultFolder.Text(), kTextDefaultMissingEnd,
                             nullptr);
    }
    if (text.IsBlank()) {
        if (options & kSpecRequireFiles) messages.Append(kTextNoFiles);
        return messages.Length() == before;
    }

    // Lines are collected before work starts, because their count, without trailing blank ones,
    // decides whether messages carry line numbers.
    Vector<String> lines;
    String rest(text);
    while (!rest.IsEmpty()) lines.Add(rest.PopLine());
    while (!lines.IsEmpty() && lines[lines.Count() - 1].IsBlank()) lines.RemoveLast();

    Expansion expansion = {files, messages, options, totalBytes,
                           !(options & kSpecNoLineNumbers) && lines.Count() > 1,
                           HashTable<bool, String>()};
    // Files already in the list count as seen, so a repeat from an earlier call is caught too.
    for (int32_t i = 0; i < files.Count(); ++i) expansion.seen.Set(UpperKey(files[i]), true);
    for (int32_t i = 0; i < lines.Count(); ++i) {
        String line(lines[i]);
        line.Trim();
        if (line.IsEmpty()) continue;
        // Tested before the line is split, since a semicolon also separates items. Skipped lines
        // still count, so reported numbers match the text.
        if ((options & kSpecSkipComments) && line.FirstCharIs(';')) continue;
        expansion.Line(line, defaultFolder, i + 1);
    }
    return messages.Length() == before;
}
