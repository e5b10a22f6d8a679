// RegistryKey: opening with the parent stack, values, key trees, path
// texts and the settings store, over the registry primitives of the
// platform layer.
#include <string.h>

#include "core/nr_fatal.h"
#include "core/nr_file_sys.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"

namespace {

// Win32 result codes the registry logic tells apart (winerror.h numbers).
const uint32_t kRegErrSuccess = 0;
// Tells "nothing there" from a real failure. DeleteResult turns it into kRegNotFound, and Read
// accepts it as grounds for the kRegRequired message.
const uint32_t kRegErrFileNotFound = 2;
// Set by RegistryKey itself when a method needs an open key and handle_ is null, so no call
// reaches the platform layer.
const uint32_t kRegErrInvalidHandle = 6;
// Set when a value was read but its type or size does not fit what was asked for, such as a
// REG_DWORD that is not four bytes long.
const uint32_t kRegErrInvalidData = 13;
const uint32_t kRegErrInvalidParameter = 87;
const uint32_t kRegErrBadPathname = 161;
// Means the buffer was too small. Read takes it as the signal for its second query, since the size
// then holds the bytes needed.
const uint32_t kRegErrMoreData = 234;
// The normal end of an enumeration, which ListSubkeys reports as success.
const uint32_t kRegErrNoMoreItems = 259;
// Read treats this like a missing value when kRegRequired is set.
const uint32_t kRegErrBadKey = 1010;

// RegEnumKeyA's name buffer: 199 characters and the terminator.
const uint32_t kSubkeyNameCapacity = 200;
// The first query's buffer; larger values are read with a second query.
const uint32_t kFirstQuerySize = 32;

// Shows the system's text for the error under the "Registry Error" caption;
// the last error is kept.
void ShowRegistryError(uint32_t error) {
    String text = SystemErrorText(error);
    if (!text.IsEmpty()) {
        ShowErrorBox(text.Text(), kRegistryErrorCaption);
    }
    // Set after the box is closed, because looking up the text and showing a window can both
    // change the last error.
    SysSetLastError(error);
}

bool IsBlank(const char* text) { return text == nullptr || String(text).IsBlank(); }

// The subkey as the registry functions get it: trailing backslashes off.
String CleanSubkey(const char* subkey) {
    // Paths cut by SplitAtLastBackslash arrive with their backslash still on, so "Software\App\"
    // becomes "Software\App" here. A null pointer becomes the empty name.
    String name(subkey != nullptr ? subkey : "");
    name.TrimRightChar('\\');
    return name;
}

// Finds the root by comparing handles. The id indexes kRegistryRoots directly, so that table must
// stay in the order of RegistryRootId. A handle that matches no root gives an empty prefix, and
// the path then starts with the subkey.
const char* PathPrefixOf(HKEY root) {
    for (int id = 0; id < kRootCount; id++) {
        if (RegistryRootHandle(static_cast<RegistryRootId>(id)) == root) {
            return kRegistryRoots[id].pathPrefix;
        }
    }
    return "";
}

// Names of all subkeys of a key; false (last error set) when the listing
// broke off.
bool ListSubkeys(HKEY key, Vector<String>& names) {
    // Cleared before the first query, so after a failure the list holds just the names found up to
    // that point. DeleteSubkeys still works through such a partial list.
    names.Clear();
    char buffer[kSubkeyNameCapacity];
    for (uint32_t index = 0;; index++) {
        uint32_t error = RegSysEnumKey(key, index, buffer, sizeof buffer);
        if (error == kRegErrNoMoreItems) {
            // Running out of items is the expected end, so its code is replaced by success before
            // the caller looks at the last error.
            SysSetLastError(kRegErrSuccess);
            return true;
        }
        if (error != kRegErrSuccess) {
            SysSetLastError(error);
            return false;
        }
        // Puts a terminator in the last byte, index 199, so that building the String stops inside
        // the buffer.
        buffer[sizeof buffer - 1] = 0;
        names.Add(String(buffer));
    }
}

// A key whose counts can't be queried is taken as empty. Both subkeys and values count: a key with
// no subkeys but one value is not empty.
bool KeyIsEmpty(HKEY key) {
    uint32_t subkeys = 0;
    uint32_t values = 0;
    if (RegSysQueryInfo(key, &subkeys, &values) != kRegErrSuccess) {
        return true;
    }
    return subkeys == 0 && values == 0;
}

// Maps a deletion's error code to the result the delete methods share, and leaves the code itself
// as the last error for callers that want the detail.
int DeleteResult(uint32_t error) {
    SysSetLastError(error);
    if (error == kRegErrSuccess) {
        return kRegDeleted;
    }
    return error == kRegErrFileNotFound ? kRegNotFound : kRegDeleteFailed;
}

// Deletes a subkey of `parent` after all of its own subkeys, depth first.
// RegDeleteKeyA removes only leaf keys on the NT family, so the tree is
// taken down from the bottom on every system.
int DeleteKeyTree(HKEY parent, const char* subkey, uint32_t options) {
    // If the key can't be opened, the deletion below is still tried, and its error code decides
    // the result. A missing key therefore comes back as kRegNotFound.
    HKEY key = nullptr;
    if (RegSysOpenKey(parent, subkey, kRegAccessDelete, &key) == kRegErrSuccess) {
        // Checked before anything is removed, so with kRegOnlyIfEmpty a filled key is left whole.
        if ((options & kRegOnlyIfEmpty) != 0 && !KeyIsEmpty(key)) {
            RegSysCloseKey(key);
            return kRegNotEmpty;
        }
        Vector<String> children;
        // The names are collected before any deletion, because removing a subkey shifts the
        // indexes of those after it and an enumeration running alongside would skip some.
        ListSubkeys(key, children);
        for (int32_t k = 0; k < children.Count(); k++) {
            // A child that stays makes the final deletion fail, which is
            // what gets reported.
            DeleteKeyTree(key, children.At(k).Text(), options);
        }
        // Closed before the deletion, since Windows keeps a deleted key until its last handle is
        // closed.
        RegSysCloseKey(key);
    }
    return DeleteResult(RegSysDeleteKey(parent, subkey));
}

// Splits "key\\name" at the last backslash; the key part keeps that
// backslash. Without one, everything is the name.
void SplitAtLastBackslash(const char* text, String& key, String& name) {
    // For "A\B\C" the last backslash is at index 3, so the key is "A\B\" and the name "C". For
    // "A\B\" the name is empty, which the value functions take as the key's default value.
    String all(text != nullptr ? text : "");
    int32_t slash = all.FindLastChar('\\');
    if (slash < 0) {
        key.Clear();
        name = all;
        return;
    }
    key = all.Substring(0, slash + 1);
    name = all.Substring(slash + 1);
}

}  // namespace

// The backslash becomes the separator of the settings store, so relative settings paths are
// written like registry paths. No key is open at first.
RegistryKey::RegistryKey() : SettingsStore('\\'), handle_(nullptr) {}

// Closes the current key and the stacked parents. The static methods rely on this: their local
// RegistryKey gives its handle back on each return.
RegistryKey::~RegistryKey() { CloseAll(); }

// Shared by Open and OpenSub. It opens or creates the key, builds its path text, then makes it the
// current key, with the former one pushed onto the parent stack or closed. With base path P and
// subkey "App\", the new path is P followed by "App\", ending in a backslash so that the next
// level can be appended directly.
int RegistryKey::OpenFrom(HKEY parent, const String& basePath, const char* subkey,
                          uint32_t options, uint32_t access) {
    String name = CleanSubkey(subkey);
    HKEY key = nullptr;
    bool created = false;
    uint32_t error;
    // Without kRegOpenOnly a missing key is created, so callers that only look must pass the flag.
    if (options & kRegOpenOnly) {
        error = RegSysOpenKey(parent, name.Text(), access, &key);
    } else {
        error = RegSysCreateKey(parent, name.Text(), access, &key, &created);
    }
    // The object is changed only after this check, so a failed open leaves the current key, its
    // path and the parent stack as they were.
    if (error != kRegErrSuccess) {
        SysSetLastError(error);
        if (options & kRegShowErrors) {
            ShowRegistryError(error);
        }
        return kRegOpenFailed;
    }
    // Copied before path_ is touched: OpenSub passes path_ itself as basePath, and the push below
    // moves its content away.
    String path(basePath);
    if (!name.IsEmpty()) {
        path.Append(name);
        path.AppendChar('\\');
    }
    if (options & kRegReplace) {
        // The former key is closed only now that the new one is open, because in OpenSub it was
        // the parent the new key was opened from. The parent stack stays as it is, so a later
        // Close returns to the key before the replaced one.
        if (handle_ != nullptr) {
            RegSysCloseKey(handle_);
        }
    } else if (handle_ != nullptr) {
        // Handle and path are pushed together. The two vectors must keep the same length, as Close
        // takes the last entry of both.
        parentHandles_.Add(handle_);
        parentPaths_.Add(static_cast<String&&>(path_));
    }
    handle_ = key;
    path_.TakeOver(path);
    SysSetLastError(kRegErrSuccess);
    return created ? kRegCreated : kRegOpenedExisting;
}

// The path text starts afresh from the root's prefix, even when another key is open. That key is
// still pushed, so Close comes back to it.
int RegistryKey::Open(HKEY root, const char* subkey, uint32_t options, uint32_t access) {
    return OpenFrom(root, String(PathPrefixOf(root)), subkey, options, access);
}

// Opens relative to the current key and extends its path. Without an open key it fails instead of
// falling back to a root.
int RegistryKey::OpenSub(const char* subkey, uint32_t options, uint32_t access) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        if (options & kRegShowErrors) {
            ShowRegistryError(kRegErrInvalidHandle);
        }
        return kRegOpenFailed;
    }
    return OpenFrom(handle_, path_, subkey, options, access);
}

// Takes one text that names both the root, in brackets, and the subkey. A root that can't be
// parsed gives a bad-pathname error and leaves the object unchanged.
int RegistryKey::OpenPath(const char* pathText, uint32_t options, uint32_t access) {
    RegistryRootId root;
    String rest;
    if (!ParseBracketedRoot(pathText, &root, &rest)) {
        SysSetLastError(kRegErrBadPathname);
        if (options & kRegShowErrors) {
            ShowRegistryError(kRegErrBadPathname);
        }
        return kRegOpenFailed;
    }
    return Open(RegistryRootHandle(root), rest.Text(), options, access);
}

// Goes back one level: closes the current key and makes the last pushed parent current again. With
// no parent left the object ends up with a null handle and an empty path, and another call does
// nothing more.
void RegistryKey::Close() {
    if (handle_ != nullptr) {
        RegSysCloseKey(handle_);
        handle_ = nullptr;
    }
    path_.Clear();
    int32_t n = parentHandles_.Count();
    if (n > 0) {
        handle_ = parentHandles_.At(n - 1);
        // The text is taken out of the vector's entry, so this must come before RemoveLast drops
        // that entry.
        path_.TakeOver(parentPaths_.At(n - 1));
        parentHandles_.RemoveLast();
        parentPaths_.RemoveLast();
    }
}

void RegistryKey::CloseAll() {
    // Each pass closes the current key and takes one parent off the stack, so with two parents
    // below an open key the loop runs three times.
    while (handle_ != nullptr || parentHandles_.Count() > 0) {
        Close();
    }
}

// Tests by opening, so a key that is there but refuses the requested access also gives false. The
// last error tells the two cases apart. With readOnly off, full access is asked for, which an
// account with few rights may not get.
bool RegistryKey::Exists(HKEY root, const char* subkey, bool readOnly) {
    if (IsBlank(subkey)) {
        SysSetLastError(kRegErrInvalidParameter);
        return false;
    }
    HKEY key = nullptr;
    String name = CleanSubkey(subkey);
    uint32_t error =
        RegSysOpenKey(root, name.Text(), readOnly ? kRegAccessKeyRead : kRegAccessAll, &key);
    SysSetLastError(error);
    if (error != kRegErrSuccess) {
        return false;
    }
    RegSysCloseKey(key);
    return true;
}

// Counts the direct subkeys of the open key, or of one subkey when a name is given. A failure
// gives -1, so that it can be told from a key with none.
int32_t RegistryKey::SubkeyCount(const char* subkey) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        return -1;
    }
    HKEY key = handle_;
    if (!IsBlank(subkey)) {
        uint32_t error = RegSysOpenKey(handle_, CleanSubkey(subkey).Text(), kRegAccessRead, &key);
        if (error != kRegErrSuccess) {
            SysSetLastError(error);
            return -1;
        }
    }
    uint32_t subkeys = 0;
    uint32_t values = 0;
    uint32_t error = RegSysQueryInfo(key, &subkeys, &values);
    // Only a handle opened here is closed. With a blank subkey, key is the object's own handle and
    // must stay open.
    if (key != handle_) {
        RegSysCloseKey(key);
    }
    // Set after the close, so the last error reports the query.
    SysSetLastError(error);
    return error == kRegErrSuccess ? static_cast<int32_t>(subkeys) : -1;
}

// A failed count is -1 and therefore reads as false; callers that must tell failure from "none"
// should use SubkeyCount.
bool RegistryKey::HasSubkeys(const char* subkey) { return SubkeyCount(subkey) > 0; }

// Also true when no key is open or the subkey can't be opened, so true does not show that the key
// exists.
bool RegistryKey::IsEmpty(const char* subkey) {
    if (handle_ == nullptr) {
        return true;
    }
    if (IsBlank(subkey)) {
        return KeyIsEmpty(handle_);
    }
    HKEY key = nullptr;
    if (RegSysOpenKey(handle_, CleanSubkey(subkey).Text(), kRegAccessRead, &key) !=
        kRegErrSuccess) {
        return true;
    }
    bool empty = KeyIsEmpty(key);
    RegSysCloseKey(key);
    return empty;
}

bool RegistryKey::EnumerateSubkeys(Vector<String>& names) {
    if (handle_ == nullptr) {
        // Clears the list as ListSubkeys would, so no names from an earlier call remain after the
        // failure.
        names.Clear();
        SysSetLastError(kRegErrInvalidHandle);
        return false;
    }
    return ListSubkeys(handle_, names);
}

bool RegistryKey::ValueExists(const char* name) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        return false;
    }
    uint32_t type = 0;
    uint32_t size = 0;
    // With a null data pointer the query reports only type and size, so it succeeds whatever the
    // length of the value.
    uint32_t error = RegSysQueryValue(handle_, name, false, &type, nullptr, &size);
    SysSetLastError(error);
    return error == kRegErrSuccess;
}

// Reads into a small stack buffer first and repeats the query with a fitting String only when that
// is too small. The type then decides between text and integer. All the typed readers and the
// Exchange methods go through here, so a change of the rules reaches each of them.
bool RegistryKey::Read(const char* name, RegistryValue& value, uint32_t options) {
    value.Clear();
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        return false;
    }
    bool wide = (options & kRegWide) != 0;
    char first[kFirstQuerySize];
    uint32_t type = 0;
    uint32_t size = sizeof first;
    String data;
    uint32_t error = RegSysQueryValue(handle_, name, wide, &type, first, &size);
    if (error == kRegErrSuccess) {
        data.Assign(first, static_cast<int32_t>(size));
    } else if (error == kRegErrMoreData) {
        // The stored size is checked before memory is set aside for it. It also has to fit the
        // int32_t lengths of String.
        if (size > kRegMaxValueSize) {
            SysSetLastError(kRegErrMoreData);
            return false;
        }
        data.SetExactLength(static_cast<int32_t>(size));
        // The second query overwrites its size argument, so a copy goes in and size keeps the
        // length that was allocated.
        uint32_t got = size;
        error = RegSysQueryValue(handle_, name, wide, &type, data.Data(), &got);
        // The value may have changed between the two queries; a grown value
        // fails with ERROR_MORE_DATA again.
        if (error == kRegErrSuccess) {
            // A value that shrank between the queries is cut to the bytes received.
            data.SetLength(static_cast<int32_t>(got < size ? got : size));
        }
    }
    if (error != kRegErrSuccess) {
        // Only a missing value or a bad key counts as a required value that is absent. Other
        // errors, such as denied access, return false in the usual way.
        if ((options & kRegRequired) != 0 &&
            (error == kRegErrFileNotFound || error == kRegErrBadKey)) {
            Fatal(kRegistryRequiredValueText, ApplicationName(), path_.Text(),
                  name != nullptr ? name : "");
        }
        SysSetLastError(error);
        return false;
    }
    switch (type) {
    case kRegTypeSz:
    case kRegTypeExpandSz:
        if ((options & kRegKeepTerminator) == 0) {
            // One terminator is removed: one zero byte for ANSI, two for UTF-16. "abc" stored with
            // its zero is 4 bytes and becomes 3; in a wide read it is 8 bytes and becomes 6. Text
            // stored without a terminator is kept whole.
            int32_t unit = wide ? 2 : 1;
            int32_t n = data.Length();
            bool terminated = n >= unit && data.CharAt(n - 1) == 0 &&
                              (unit == 1 || data.CharAt(n - 2) == 0);
            if (terminated) {
                data.EraseLast(unit);
            }
        }
        value.kind = kRegValueText;
        value.text.TakeOver(data);
        break;
    // Zero bytes are content here: in a string list they separate the items, so nothing is cut off
    // and ReadList gets the raw block.
    case kRegTypeBinary:
    case kRegTypeMultiSz:
        value.kind = kRegValueText;
        value.text.TakeOver(data);
        break;
    case kRegTypeDword:
        // The length is checked first because the copy below takes exactly four bytes.
        if (data.Length() != 4) {
            SysSetLastError(kRegErrInvalidData);
            return false;
        }
        value.kind = kRegValueInteger;
        memcpy(&value.integer, data.Data(), 4);
        break;
    default:
        SysSetLastError(kRegErrInvalidData);
        return false;
    }
    value.type = type;
    SysSetLastError(kRegErrSuccess);
    return true;
}

// An integer value is turned into decimal text, so callers get a usable text whichever way the
// number was stored. The default is returned only when Read fails; a stored empty text comes back
// empty.
String RegistryKey::ReadText(const char* name, const char* defaultText, uint32_t options) {
    RegistryValue value;
    if (!Read(name, value, options)) {
        return String(defaultText != nullptr ? defaultText : "");
    }
    if (value.kind == kRegValueInteger) {
        return String::FromInt(value.integer);
    }
    return value.text;
}

// Accepts numbers stored as text too. Text is converted by ToInt32, so defaultValue stands only
// for a failed Read, not for text that is no number.
int32_t RegistryKey::ReadInt(const char* name, int32_t defaultValue, uint32_t options) {
    RegistryValue value;
    if (!Read(name, value, options)) {
        return defaultValue;
    }
    return value.kind == kRegValueInteger ? value.integer : value.text.ToInt32();
}

// The counterpart of WriteReal, which stores the number as text.
double RegistryKey::ReadReal(const char* name, double defaultValue, uint32_t options) {
    RegistryValue value;
    if (!Read(name, value, options)) {
        return defaultValue;
    }
    return value.kind == kRegValueInteger ? value.integer : value.text.ToDouble();
}

// Any integer other than 0 is true, so 2 reads as true just like the 1 that WriteBool stores.
bool RegistryKey::ReadBool(const char* name, bool defaultValue, uint32_t options) {
    RegistryValue value;
    if (!Read(name, value, options)) {
        return defaultValue;
    }
    return value.kind == kRegValueInteger ? value.integer != 0 : value.text.ToBool();
}

bool RegistryKey::ReadList(const char* name, Vector<String>& items, uint32_t options) {
    RegistryValue value;
    // The two flags are masked out so that the decoder gets ANSI bytes, and single texts come
    // without their terminator. The unmasked options still go to the decoder.
    if (!Read(name, value, options & ~(kRegWide | kRegKeepTerminator))) {
        items.Clear();
        return false;
    }
    if (value.kind != kRegValueText) {
        items.Clear();
        SysSetLastError(kRegErrInvalidData);
        return false;
    }
    DecodeRegistryList(value.text, items, options);
    return true;
}

// With kRegDeleteIfEmpty an empty text removes the value instead of storing it, and a value that
// was already missing counts as success. If both type flags are given, kRegBinary wins over
// kRegExpandable.
bool RegistryKey::WriteText(const char* name, const String& text, uint32_t options) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        return false;
    }
    if ((options & kRegDeleteIfEmpty) != 0 && text.IsEmpty()) {
        return DeleteValue(name) != kRegDeleteFailed;
    }
    uint32_t type = kRegTypeSz;
    if (options & kRegBinary) {
        type = kRegTypeBinary;
    } else if (options & kRegExpandable) {
        type = kRegTypeExpandSz;
    }
    // A String always has a zero byte after its content, so the
    // terminator of REG_SZ text can be counted in directly.
    uint32_t size = static_cast<uint32_t>(text.Length()) + (type == kRegTypeBinary ? 0 : 1);
    uint32_t error = RegSysSetValue(handle_, name, type, text.Text(), size);
    SysSetLastError(error);
    return error == kRegErrSuccess;
}

// Zero is the "empty" integer: with kRegDeleteIfEmpty it removes the value, and a later ReadInt
// then returns the caller's default, which need not be 0.
bool RegistryKey::WriteInt(const char* name, int32_t value, uint32_t options) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        return false;
    }
    if ((options & kRegDeleteIfEmpty) != 0 && value == 0) {
        return DeleteValue(name) != kRegDeleteFailed;
    }
    uint32_t error = RegSysSetValue(handle_, name, kRegTypeDword, &value, 4);
    SysSetLastError(error);
    return error == kRegErrSuccess;
}

// False is stored as 0, so with kRegDeleteIfEmpty it deletes the value. That suits settings whose
// default on reading is false.
bool RegistryKey::WriteBool(const char* name, bool value, uint32_t options) {
    return WriteInt(name, value ? 1 : 0, options);
}

bool RegistryKey::WriteReal(const char* name, double value, uint32_t options) {
    return WriteText(name, String::FromDouble(value, -1), options);
}

bool RegistryKey::WriteList(const char* name, const Vector<String>& items, uint32_t options) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        return false;
    }
    String data = EncodeRegistryList(items, options);
    // The size is just the length of the encoded block. Unlike in WriteText no terminator is
    // added, so the encoding has to carry its own closing zeros.
    uint32_t error = RegSysSetValue(handle_, name, kRegTypeMultiSz, data.Text(),
                                    static_cast<uint32_t>(data.Length()));
    SysSetLastError(error);
    return error == kRegErrSuccess;
}

// The kind alone picks the writer, and a value that holds neither kind deletes the stored one.
// value.type is not consulted: to write binary data back as binary, pass kRegBinary.
bool RegistryKey::WriteValue(const char* name, const RegistryValue& value, uint32_t options) {
    switch (value.kind) {
    case kRegValueInteger:
        return WriteInt(name, value.integer, options);
    case kRegValueText:
        return WriteText(name, value.text, options);
    default:
        return DeleteValue(name) != kRegDeleteFailed;
    }
}

int RegistryKey::DeleteValue(const char* name) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        // Returned without an open key as well, so check the last error to tell this from a value
        // that is missing.
        return kRegNotFound;
    }
    return DeleteResult(RegSysDeleteValue(handle_, name));
}

int RegistryKey::DeleteValueAt(HKEY root, const char* subkey, const char* name) {
    RegistryKey key;
    // Opens without creating, so deleting from a missing key does not leave a new empty key
    // behind. The test relies on kRegOpenFailed being zero.
    if (!key.Open(root, subkey, kRegOpenOnly, kRegAccessDelete)) {
        return SysLastError() == kRegErrFileNotFound ? kRegNotFound : kRegDeleteFailed;
    }
    return key.DeleteValue(name);
}

int RegistryKey::DeleteKey(const char* subkey, uint32_t options) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        return kRegNotFound;
    }
    if (IsBlank(subkey)) {
        SysSetLastError(kRegErrInvalidParameter);
        return kRegNotFound;
    }
    String name = CleanSubkey(subkey);
    // The message flag stays out of the recursion, so one failing tree gives at most one message,
    // shown below.
    int result = DeleteKeyTree(handle_, name.Text(), options & ~kRegShowErrors);
    if (result == kRegDeleteFailed && (options & kRegShowErrors) != 0) {
        ShowRegistryError(SysLastError());
    }
    return result;
}

// Opens the parent of the last name and deletes from there, since a key is deleted by name under
// an open parent. "A\B" opens "A\" and deletes "B". A path ending in a backslash has an empty last
// name, which DeleteKey turns down as kRegNotFound.
int RegistryKey::DeleteKeyAt(HKEY root, const char* path, uint32_t options) {
    String parent;
    String last;
    SplitAtLastBackslash(path, parent, last);
    RegistryKey key;
    if (!key.Open(root, parent.Text(), kRegOpenOnly, kRegAccessDelete)) {
        uint32_t error = SysLastError();
        if (error == kRegErrFileNotFound) {
            // A missing parent means the key is missing too, so no message is shown even with
            // kRegShowErrors.
            return kRegNotFound;
        }
        if (options & kRegShowErrors) {
            ShowRegistryError(error);
        }
        return kRegDeleteFailed;
    }
    return key.DeleteKey(last.Text(), options);
}

// Empties a key of its subkeys but keeps the key and its values. The loop goes on after a child
// fails, so as much as possible is removed, and the last failure is the one reported.
int RegistryKey::DeleteSubkeys(const char* subkey, uint32_t options) {
    if (handle_ == nullptr) {
        SysSetLastError(kRegErrInvalidHandle);
        return kRegNotFound;
    }
    HKEY key = handle_;
    if (!IsBlank(subkey)) {
        uint32_t error = RegSysOpenKey(handle_, CleanSubkey(subkey).Text(), kRegAccessDelete, &key);
        if (error != kRegErrSuccess) {
            return DeleteResult(error);
        }
    }
    Vector<String> children;
    bool listed = ListSubkeys(key, children);
    // Saved at once, because the deletions that follow overwrite the last error.
    uint32_t listError = SysLastError();
    int result = children.Count() == 0 ? kRegNotFound : kRegDeleted;
    uint32_t failure = kRegErrSuccess;
    for (int32_t k = 0; k < children.Count(); k++) {
        if (DeleteKeyTree(key, children.At(k).Text(), options & ~kRegShowErrors) !=
            kRegDeleted) {
            result = kRegDeleteFailed;
            failure = SysLastError();
        }
    }
    if (!listed) {
        // Subkeys that could not be listed were not deleted.
        result = kRegDeleteFailed;
        failure = listError;
    }
    if (key != handle_) {
        RegSysCloseKey(key);
    }
    SysSetLastError(failure);
    if (result == kRegDeleteFailed && (options & kRegShowErrors) != 0) {
        ShowRegistryError(failure);
    }
    return result;
}

// The last part of the path is the value name, and what comes before it is the bracketed root with
// the key. A failure gives an empty text, the same as a stored empty value.
String RegistryKey::ReadAtPath(const char* pathText) {
    String keyText;
    String name;
    SplitAtLastBackslash(pathText, keyText, name);
    RegistryKey key;
    if (!key.OpenPath(keyText.Text(), kRegOpenOnly, kRegAccessRead)) {
        return String();
    }
    return key.ReadText(name.Text(), "");
}

// Opens with no options, so missing keys on the way are created before the value is written.
bool RegistryKey::WriteAtPath(const char* pathText, const String& text) {
    String keyText;
    String name;
    SplitAtLastBackslash(pathText, keyText, name);
    RegistryKey key;
    if (!key.OpenPath(keyText.Text(), 0, kRegAccessReadWrite)) {
        return false;
    }
    return key.WriteText(name.Text(), text, 0);
}

int RegistryKey::DeleteValueAtPath(const char* pathText) {
    RegistryRootId root;
    String rest;
    if (!ParseNamedRoot(pathText, &root, &rest)) {
        SysSetLastError(kRegErrBadPathname);
        return kRegBadPath;
    }
    String subkey;
    String name;
    // The root is already taken off, so a value directly under it leaves an empty subkey, and the
    // root itself is opened.
    SplitAtLastBackslash(rest.Text(), subkey, name);
    return DeleteValueAt(RegistryRootHandle(root), subkey.Text(), name.Text());
}

String RegistryKey::ReadAt(HKEY root, const char* path, const char* defaultText,
                           uint32_t options) {
    String subkey;
    String name;
    SplitAtLastBackslash(path, subkey, name);
    RegistryKey key;
    // Of the caller's options only kRegOpenOnly reaches Open. Without it a missing key is created
    // even though this is a read.
    if (!key.Open(root, subkey.Text(), options & kRegOpenOnly, kRegAccessRead)) {
        return String(defaultText != nullptr ? defaultText : "");
    }
    return key.ReadText(name.Text(), defaultText, options & ~(kRegOpenOnly | kRegReplace));
}

// Each level is pushed onto the parent stack by OpenSub, which is what lets CloseLevel go back by
// a plain Close. In write mode missing levels are created; otherwise a missing level fails and
// OpenLevels undoes the ones before it.
bool RegistryKey::OpenLevel(const char* name) {
    if (IsWriteMode()) {
        return OpenSub(name, 0, kRegAccessReadWrite) != kRegOpenFailed;
    }
    return OpenSub(name, kRegOpenOnly, kRegAccessRead) != kRegOpenFailed;
}

void RegistryKey::CloseLevel() { Close(); }

bool RegistryKey::ExchangeText(const char* name, String& value) {
    if (IsWriteMode()) {
        return WriteText(name, value, 0);
    }
    // Read into a separate value first, because Read clears its target and the caller's default
    // must survive a failure.
    RegistryValue read;
    if (!Read(name, read, 0)) {
        return false;
    }
    value = read.kind == kRegValueInteger ? String::FromInt(read.integer) : read.text;
    return true;
}

bool RegistryKey::ExchangeInt(const char* name, int32_t& value) {
    if (IsWriteMode()) {
        return WriteInt(name, value, 0);
    }
    RegistryValue read;
    if (!Read(name, read, 0)) {
        return false;
    }
    // Numbers stored as text are accepted too, as in ReadInt.
    value = read.kind == kRegValueInteger ? read.integer : read.text.ToInt32();
    return true;
}
