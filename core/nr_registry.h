// Registry access: RegistryKey opens or creates keys relative to a root or
// to the key already open, remembers the keys it passed through so that
// closing returns to the parent, reads and writes values (integers, texts,
// lists), deletes values and whole key trees, and parses registry paths
// written as text ("\\HKLM\\Software\\..."). It is also a SettingsStore.
// Operations return codes or bool and leave the reason in the Win32 last
// error. Names go to the ANSI registry functions; no registry view flags
// are used, so the process sees the registry as any 32-bit process does.
#pragma once

#include <stdint.h>

#include "core/nr_settings.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// The Win32 key handle type (the same declaration as the Windows headers').
struct HKEY__;
typedef HKEY__* HKEY;

// --- Root keys ---
enum RegistryRootId {
    kRootLocalMachine,
    kRootCurrentUser,
    kRootClassesRoot,
    kRootUsers,
    kRootCurrentConfig,
    kRootDynData,
    kRootCount,
};

struct RegistryRoot {
    uint32_t handleValue;     // the HKEY_* value
    const char* longName;     // "HKEY_LOCAL_MACHINE"
    const char* shortName;    // "HKLM"
    const char* bracketed;    // "\\HKLM\\"
    const char* pathPrefix;   // "HKEY_LOCAL_MACHINE\\" (empty for HKEY_DYN_DATA)
};

extern const RegistryRoot kRegistryRoots[kRootCount];

// The handle of a root (HKEY_LOCAL_MACHINE, ...) for code without the
// Windows headers.
HKEY RegistryRootHandle(RegistryRootId id);

// --- Options ---
const uint32_t kRegReplace = 0x1;         // open: replace the current key, push nothing
const uint32_t kRegRequired = 0x2;        // read: a missing value is fatal
const uint32_t kRegDeleteIfEmpty = 0x8;   // write: empty text / integer 0 deletes the value
const uint32_t kRegShowErrors = 0x10;     // key open/create/delete failures shown in a box
const uint32_t kRegOnlyIfEmpty = 0x20;    // delete key: only without subkeys and values
const uint32_t kRegOpenOnly = 0x40;       // open: never create
const uint32_t kRegBinary = 0x80;         // write text as REG_BINARY
const uint32_t kRegExpandable = 0x100;    // write text as REG_EXPAND_SZ
const uint32_t kRegUnquoteItems = 0x200;  // read list: one pair of quotes off every item
const uint32_t kRegQuoteItems = 0x400;    // write list: every item in double quotes
const uint32_t kRegWide = 0x1000;         // read with RegQueryValueExW
const uint32_t kRegKeepTerminator = 0x2000;  // read: keep the zero after REG_SZ text

// --- Access masks ---
const uint32_t kRegAccessRead = 0x20009;       // query values, enumerate subkeys
const uint32_t kRegAccessReadWrite = 0x2000f;  // ... set values, create subkeys
const uint32_t kRegAccessDelete = 0x3000f;     // ... and DELETE
const uint32_t kRegAccessAll = 0xf003f;        // KEY_ALL_ACCESS
const uint32_t kRegAccessKeyRead = 0x20019;    // KEY_READ

// --- Value types (the REG_* numbers) ---
const uint32_t kRegTypeSz = 1;
const uint32_t kRegTypeExpandSz = 2;
const uint32_t kRegTypeBinary = 3;
const uint32_t kRegTypeDword = 4;
const uint32_t kRegTypeMultiSz = 7;

// --- Results ---
// Open: 0 failed, 1 an existing key was opened, 2 the key was created.
const int kRegOpenFailed = 0;
const int kRegOpenedExisting = 1;
const int kRegCreated = 2;
// Deletions.
const int kRegDeleted = 1;
const int kRegNotFound = 2;
const int kRegDeleteFailed = 3;
const int kRegNotEmpty = 4;     // refused under kRegOnlyIfEmpty
const int kRegBadPath = 5;      // no recognised root in a path text

// Largest value size a read accepts.
const uint32_t kRegMaxValueSize = 1048576;

// Caption of the error box shown under kRegShowErrors.
extern const char* const kRegistryErrorCaption;

// What a read returns: an integer (REG_DWORD of exactly 4 bytes), a text
// (the raw bytes of REG_SZ, REG_EXPAND_SZ, REG_BINARY and REG_MULTI_SZ), or
// nothing.
enum RegistryValueKind {
    kRegValueAbsent,
    kRegValueInteger,
    kRegValueText,
};

struct RegistryValue {
    RegistryValueKind kind;
    int32_t integer;
    String text;
    uint32_t type;  // the REG_* type that was read (0 when absent)

    RegistryValue() : kind(kRegValueAbsent), integer(0), type(0) {}
    static RegistryValue Integer(int32_t value);
    static RegistryValue Text(const String& value);
    void Clear();
};

class RegistryKey : public SettingsStore {
public:
    RegistryKey();
    ~RegistryKey() override;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    HKEY Handle() const { return handle_; }
    bool IsOpen() const { return handle_ != nullptr; }
    // Full name of the open key, ending in a backslash
    // ("HKEY_CURRENT_USER\\Software\\A\\"); empty when none is open.
    const String& Path() const { return path_; }
    // Number of keys waiting on the parent stack.
    int32_t ParentCount() const { return parentHandles_.Count(); }

    // --- Keys ---
    // Opens (creates, unless kRegOpenOnly) the subkey of a root or of any
    // open key handle; the key open before is pushed as parent unless
    // kRegReplace. Returns kRegOpenFailed, kRegOpenedExisting or kRegCreated.
    int Open(HKEY root, const char* subkey, uint32_t options = 0,
             uint32_t access = kRegAccessReadWrite);
    // The same relative to the open key; ERROR_INVALID_HANDLE when none is.
    int OpenSub(const char* subkey, uint32_t options = 0, uint32_t access = kRegAccessReadWrite);
    // A path text beginning with a bracketed root ("\\HKLM\\", any case);
    // anything else fails with ERROR_BAD_PATHNAME.
    int OpenPath(const char* pathText, uint32_t options = 0,
                 uint32_t access = kRegAccessReadWrite);
    // Closes the open key and returns to its parent, when there is one.
    void Close();
    void CloseAll();

    // True when the key can be opened (KEY_READ when readOnly, else
    // KEY_ALL_ACCESS). A blank subkey fails with ERROR_INVALID_PARAMETER.
    static bool Exists(HKEY root, const char* subkey, bool readOnly);

    // Of the open key, or of its subkey when one is named.
    int32_t SubkeyCount(const char* subkey = nullptr);  // -1 on failure
    bool HasSubkeys(const char* subkey = nullptr);
    // No subkeys and no values; also true when the key can't be opened or
    // queried.
    bool IsEmpty(const char* subkey = nullptr);
    // The names of the open key's subkeys (each at most 199 characters).
    bool EnumerateSubkeys(Vector<String>& names);

    // --- Values ---
    bool ValueExists(const char* name);
    bool Read(const char* name, RegistryValue& value, uint32_t options = 0);
    String ReadText(const char* name, const char* defaultText = "", uint32_t options = 0);
    int32_t ReadInt(const char* name, int32_t defaultValue = 0, uint32_t options = 0);
    double ReadReal(const char* name, double defaultValue = 0.0, uint32_t options = 0);
    bool ReadBool(const char* name, bool defaultValue = false, uint32_t options = 0);
    // A REG_MULTI_SZ value as a list of texts.
    bool ReadList(const char* name, Vector<String>& items, uint32_t options = 0);

    bool WriteText(const char* name, const String& text, uint32_t options = 0);
    bool WriteInt(const char* name, int32_t value, uint32_t options = 0);
    bool WriteBool(const char* name, bool value, uint32_t options = 0);
    // As text in the default number format.
    bool WriteReal(const char* name, double value, uint32_t options = 0);
    bool WriteList(const char* name, const Vector<String>& items, uint32_t options = 0);
    // Absent deletes the value; integer as REG_DWORD; text as WriteText.
    bool WriteValue(const char* name, const RegistryValue& value, uint32_t options = 0);

    // kRegDeleted, kRegNotFound (also when no key is open, with
    // ERROR_INVALID_HANDLE) or kRegDeleteFailed.
    int DeleteValue(const char* name);
    static int DeleteValueAt(HKEY root, const char* subkey, const char* name);

    // --- Key trees ---
    // Deletes the subkey of the open key with all its subkeys: kRegDeleted,
    // kRegNotFound, kRegDeleteFailed or kRegNotEmpty.
    int DeleteKey(const char* subkey, uint32_t options = 0);
    // Deletes the last part of a path below a root.
    static int DeleteKeyAt(HKEY root, const char* path, uint32_t options = 0);
    // Deletes every subkey of the subkey (blank: of the open key), keeping
    // the key itself: kRegNotFound when it has none.
    int DeleteSubkeys(const char* subkey, uint32_t options = 0);

    // --- Registry paths as text ---
    // "\\HKLM\\Key\\Name": the value as text; empty on any failure.
    static String ReadAtPath(const char* pathText);
    // The same split; the key is created when missing; REG_SZ.
    static bool WriteAtPath(const char* pathText, const String& text);
    // "[\\]HKLM\\Key\\Name" or "[\\]HKEY_LOCAL_MACHINE\\Key\\Name" (any
    // case): DeleteValueAt's result, or kRegBadPath with ERROR_BAD_PATHNAME.
    static int DeleteValueAtPath(const char* pathText);
    // The value named by the last part of `path` below the root (a path
    // without a backslash names a value of the root itself); the key is
    // created when missing unless kRegOpenOnly. The default when missing.
    static String ReadAt(HKEY root, const char* path, const char* defaultText,
                         uint32_t options = 0);

    // --- Settings store ---
    bool OpenLevel(const char* name) override;
    void CloseLevel() override;
    bool ExchangeText(const char* name, String& value) override;
    bool ExchangeInt(const char* name, int32_t& value) override;

private:
    int OpenFrom(HKEY parent, const String& basePath, const char* subkey, uint32_t options,
                 uint32_t access);

    HKEY handle_;
    String path_;
    Vector<HKEY> parentHandles_;
    Vector<String> parentPaths_;
};

// The root of a bracketed path text ("\\HKLM\\...", any case) and the rest
// after it; false when the text begins otherwise.
bool ParseBracketedRoot(const char* pathText, RegistryRootId* root, String* rest);
// A root's long or short name (any case, one optional leading backslash)
// followed by a backslash or the end; the rest after that backslash.
bool ParseNamedRoot(const char* pathText, RegistryRootId* root, String* rest);

// REG_MULTI_SZ data: every item (quoted with kRegQuoteItems) and a zero
// byte, then one more zero byte.
String EncodeRegistryList(const Vector<String>& items, uint32_t options);
// Splits REG_MULTI_SZ data at zero bytes, up to the final terminator (with
// kRegUnquoteItems one pair of enclosing quotes comes off each item).
void DecodeRegistryList(const String& data, Vector<String>& items, uint32_t options);

// Text of the fatal error raised for a missing required value: program
// name, key path and value name.
extern const char* const kRegistryRequiredValueText;

// --- Platform layer (nr_registry_win32.cpp, nr_registry_posix.cpp) ---
// Each returns the registry function's Win32 result code.
uint32_t RegSysOpenKey(HKEY parent, const char* subkey, uint32_t access, HKEY* key);
uint32_t RegSysCreateKey(HKEY parent, const char* subkey, uint32_t access, HKEY* key,
                         bool* created);
void RegSysCloseKey(HKEY key);
// wide: RegQueryValueExW with the name converted to UTF-16. data may be
// null to ask for the type and size only.
uint32_t RegSysQueryValue(HKEY key, const char* name, bool wide, uint32_t* type, void* data,
                          uint32_t* size);
uint32_t RegSysSetValue(HKEY key, const char* name, uint32_t type, const void* data,
                        uint32_t size);
uint32_t RegSysDeleteValue(HKEY key, const char* name);
uint32_t RegSysDeleteKey(HKEY parent, const char* subkey);
// RegEnumKeyA into a buffer of `capacity` bytes.
uint32_t RegSysEnumKey(HKEY key, uint32_t index, char* name, uint32_t capacity);
uint32_t RegSysQueryInfo(HKEY key, uint32_t* subkeys, uint32_t* values);
