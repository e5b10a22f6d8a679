// Directory listings (see nr_listing.h) over the system's directory search.
#include "core/nr_listing.h"

#include <string.h>

#include "core/nr_file_sys.h"
#include "core/nr_path.h"

namespace {

// Turns a wildcard pattern into FileInfo records by walking the system's find-first/find-next
// search. ListDirectory prepares the pattern and hands its folder and mask to Listing::Run, which
// first lists the matches of one folder and then, when recursive, calls itself for the subfolders.
// All levels add to the caller's list, while each returns the byte total of its own branch. A
// cancel from the callback travels up through the levels as kListCancelled, and each closes its
// own search on the way. ListDirectorySorted reorders and shortens the names once the listing is
// complete.
const char kRecursiveSuffix[] = " /s";
const char kAllEntries[] = "*.*";
const char kNeverListed[] = "/\"<>|*?:;";
const int kPendingMessageLimit = 100;

// The blank test also catches null, so the string calls below get a real name. Dropping "." and
// ".." is vital for the recursion: "." would make Run enter the same folder again without end, and
// ".." would climb out of the tree.
bool Listable(const char* name) {
    if (IsBlankName(name)) return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
    return strpbrk(name, kNeverListed) == nullptr;
}

// The folder is the one being searched at this level, so an entry found in "C:\a\sub" becomes
// "C:\a\sub\x.txt". A relative pattern gives relative names.
void Fill(FileInfo& info, const SysFindData& data, const String& folder, uint32_t options) {
    info.attributes = data.attributes;
    info.size = data.size;
    info.name = (options & kListNamesOnly) ? String(data.name) : JoinPath(folder, data.name);
    info.shortName = data.shortName;
    bool utc = (options & kListUtcTimes) != 0;
    FileStampFromUtc(data.lastAccessTime, utc, info.lastAccess);
    FileStampFromUtc(data.lastWriteTime, utc, info.lastWrite);
    FileStampFromUtc(data.creationTime, utc, info.creation);
}

// Holds what stays the same during one listing, so the recursion passes only folder and mask. The
// list is a reference to the caller's vector.
struct Listing {
    Vector<FileInfo>& list;
    uint32_t options;
    ListingCallback callback;
    void* context;

    // Lists one folder's matches, then (recursive) every subfolder's.
    int64_t Run(const String& folder, const String& mask) {
        int64_t total = 0;
        // Shared by both searches below, one after the other. A nested Run has its own record, so
        // the outer loop's entry survives the recursion.
        SysFindData data;
        SysFindHandle find = SysFindFirst(JoinPath(folder, mask).Text(), &data);
        if (find) {
            do {
                // In a do-while loop, continue jumps to the condition, so the next entry is still
                // fetched.
                if (!Listable(data.name)) continue;
                bool isFolder = (data.attributes & kAttrDirectory) != 0;
                // A file passes unless kListFoldersOnly is set; a folder needs one of the two
                // folder options. With options 0 only files are listed.
                if (isFolder ? !(options & (kListFolders | kListFoldersOnly))
                             : (options & kListFoldersOnly) != 0) {
                    continue;
                }
                FileInfo info;
                Fill(info, data, folder, options);
                ListingDecision decision = callback ? callback(context, info) : kListAccept;
                if (decision == kListSkip) continue;
                if (decision == kListCancel) {
                    // Close first, then set the error code, so that the close cannot replace it.
                    // Entries accepted so far stay in the list.
                    SysFindClose(find);
                    SysSetLastError(kErrRequestAborted);
                    return kListCancelled;
                }
                if (!isFolder) total += info.size;
                // The cast hands info over as an rvalue, so its size has to be read before this
                // line.
                list.Add(static_cast<FileInfo&&>(info));
            } while (SysFindNext(find, &data));
            SysFindClose(find);
        }
        if (!(options & kListRecursive)) return total;

        // A second search over all entries is needed because the mask may miss folders: "*.txt"
        // does not match "docs". Folders that the options or the callback kept out of the list are
        // still entered.
        find = SysFindFirst(JoinPath(folder, kAllEntries).Text(), &data);
        if (!find) return total;
        do {
            if (!(data.attributes & kAttrDirectory) || !Listable(data.name)) continue;
            int64_t sub = Run(JoinPath(folder, data.name), mask);
            // Must be tested before the addition, or the -2 would be taken for a size.
            if (sub == kListCancelled) {
                SysFindClose(find);
                SysSetLastError(kErrRequestAborted);
                return kListCancelled;
            }
            total += sub;
        } while (SysFindNext(find, &data));
        SysFindClose(find);
        return total;
    }
};

int CompareByTime(const FileInfo& a, const FileInfo& b) { return CompareFileStamps(a.lastWrite, b.lastWrite); }
// Swapping the arguments reverses the order and still returns 0 for equal entries.
int CompareByTimeReversed(const FileInfo& a, const FileInfo& b) { return CompareByTime(b, a); }
int CompareByName(const FileInfo& a, const FileInfo& b) { return String::CompareForSort(a.name, b.name); }
int CompareByNameReversed(const FileInfo& a, const FileInfo& b) { return CompareByName(b, a); }

}  // namespace

int64_t ListDirectory(const String& pattern, Vector<FileInfo>& list, uint32_t options,
                      ListingCallback callback, void* context) {
    String p(pattern);
    p.TrimRight();
    if (p.EndsWith(kRecursiveSuffix, true)) {
        options |= kListRecursive;
        // sizeof counts the terminator, so 3 characters go: "C:\a\*.txt /s" becomes "C:\a\*.txt".
        // The trim before the test lets the suffix be found in front of trailing blanks.
        p.EraseLast(int32_t(sizeof(kRecursiveSuffix) - 1));
        p.TrimRight();
    }
    // Done before the blank test, so a blank pattern also empties the list unless its contents are
    // to be kept.
    if (!(options & kListKeepContents)) list.Clear();
    if (!(options & kListNoMessages)) SysPumpMessages(kPendingMessageLimit);
    if (p.IsBlank()) return 0;
    Listing listing = {list, options, callback, context};
    return listing.Run(PathFolderPart(p), PathNamePart(p));
}

int64_t ListDirectorySorted(const String& pattern, Vector<FileInfo>& list, uint32_t options,
                            uint32_t sortOptions, ListingCallback callback, void* context) {
    int64_t total = ListDirectory(pattern, list, options, callback, context);
    // A cancelled listing is left as it is, neither sorted nor trimmed.
    if (total == kListCancelled) return total;
    bool reverse = (sortOptions & kSortReverse) != 0;
    // Time wins when both sort bits are set; with neither, the order of the search remains.
    if (sortOptions & kSortByTime) {
        list.Sort(reverse ? &CompareByTimeReversed : &CompareByTime);
    } else if (sortOptions & kSortByName) {
        list.Sort(reverse ? &CompareByNameReversed : &CompareByName);
    }
    // Cutting comes after sorting, so the name sort still sees the folders. With kListKeepContents
    // the older entries are sorted and cut as well.
    if (sortOptions & (kSortCutFolder | kSortCutExtension)) {
        for (int32_t i = 0; i < list.Count(); ++i) {
            String& name = list[i].name;
            if (sortOptions & kSortCutFolder) name = PathNamePart(name);
            if (sortOptions & kSortCutExtension) name = RemovePathExtension(name);
        }
    }
    return total;
}
