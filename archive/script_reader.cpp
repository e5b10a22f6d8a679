// Reading the install script: a bounded cursor over the decoded block that
// walks the shared field list (script_fields.h) and applies the reading
// rules at the steps between fields.
#include "archive/script_reader.h"

#include <string.h>

#include "archive/block_codec.h"
#include "archive/script_fields.h"
#include "archive/setup_format.h"
#include "core/nr_path.h"

namespace {

// Texts the reader compares with or inserts.
const char kOsPlaceholder[] = "<os>";
const char kMasterPlaceholder[] = "<master>";
const char kMachineRootPrefix[] = "HKLM\\";
const char kUserRootPrefix[] = "HKCU\\";
const char kX86Suffix[] = " (x86)";

class ScriptReader {
public:
    ScriptReader(const String& block, uint32_t key, InstallScript& script, ArchiveHost& host)
        : data_(reinterpret_cast<const uint8_t*>(block.Data())),
          size_(block.Length()),
          block_(block),
          key_(key),
          script_(script),
          host_(host) {}

    int Code() const { return code_; }
    bool Failed() const { return code_ != 0; }

    // --- Fixed-size fields: a read past the end yields zero bytes.
    void U8(uint8_t& v) { ReadFixed(&v, 1); }
    void U16(uint16_t& v) { v = static_cast<uint16_t>(ReadLittle(2)); }
    void U32(uint32_t& v) { v = static_cast<uint32_t>(ReadLittle(4)); }
    void I32(int32_t& v) { v = static_cast<int32_t>(static_cast<uint32_t>(ReadLittle(4))); }
    void Flags64(uint64_t& v) { v = ReadLittle(8); }
    void Real(double& v) { ReadFixed(&v, 8); }

    // Zero-terminated text; a text without terminator ends at the block end.
    void Text(String& s)
    {
        if (pos_ >= size_) {
            exhausted_ = true;
            s.Clear();
            return;
        }
        const uint8_t* start = data_ + pos_;
        const void* zero = memchr(start, 0, static_cast<size_t>(size_ - pos_));
        int32_t n = zero ? static_cast<int32_t>(static_cast<const uint8_t*>(zero) - start)
                         : size_ - pos_;
        s.Assign(start, n);
        pos_ += n;
        if (zero)
            pos_ += 1;
        else
            exhausted_ = true;
    }

    void LongText(String& s)
    {
        int32_t n = 0;
        I32(n);
        Bytes(s, n);
    }

    // n raw bytes, cut at the block end.
    void Bytes(String& s, int32_t n)
    {
        if (n <= 0) {
            s.Clear();
            return;
        }
        int32_t available = size_ - pos_;
        if (n > available) {
            n = available;
            exhausted_ = true;
        }
        s.Assign(data_ + pos_, n);
        pos_ += n;
    }

    // Rows of the language list and the text table.  Once the block has run
    // out, every further field reads as empty or zero and the end marker
    // cannot match, so the rest of the table is not materialised.
    void TextRows(Vector<String>& list, int32_t n, bool normaliseLineEnds)
    {
        list.Clear();
        for (int32_t i = 0; i < n; ++i) {
            if (exhausted_ || pos_ >= size_) {
                Fail(kCorruptEndMarker);
                return;
            }
            String* text = list.AddDefault();
            Text(*text);
            if (normaliseLineEnds)
                text->NormalizeLineEnds();
        }
    }

    void Require(bool ok, int code)
    {
        if (!ok)
            Fail(code);
    }

    template <class T, class F>
    void CountedList(Vector<T>& list, int32_t lo, int32_t hi, int code, F record)
    {
        list.Clear();
        int32_t n = 0;
        I32(n);
        if (n < lo || n > hi) {
            Fail(code);
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            record(*list.AddDefault());
    }

    template <class T, class F>
    void TerminatedList(Vector<T>& list, String T::*key, const char* sentinel, int32_t maxEntries,
                        int code, F rest)
    {
        list.Clear();
        for (;;) {
            String first;
            Text(first);
            if (first.Equals(sentinel))
                return;
            if (list.Count() >= maxEntries) {
                Fail(code);
                return;
            }
            T* entry = list.AddDefault();
            ((*entry).*key).TakeOver(first);
            rest(*entry);
        }
    }

    void Step(ScriptStep step);

private:
    void Fail(int code)
    {
        if (code_ == 0)
            code_ = code;
    }

    void ReadFixed(void* out, int32_t n)
    {
        int32_t available = size_ - pos_;
        if (available >= n) {
            memcpy(out, data_ + pos_, static_cast<size_t>(n));
            pos_ += n;
            return;
        }
        if (available > 0)
            memcpy(out, data_ + pos_, static_cast<size_t>(available));
        else
            available = 0;
        memset(static_cast<uint8_t*>(out) + available, 0, static_cast<size_t>(n - available));
        pos_ = size_;
        exhausted_ = true;
    }

    uint64_t ReadLittle(int32_t n)
    {
        uint8_t b[8];
        ReadFixed(b, n);
        uint64_t v = 0;
        for (int32_t i = n - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    }

    void SettleProductNames();
    void SettleSharedFolders();
    void SettleInstallFolder();
    void SettleEnd();

    const uint8_t* data_;
    int32_t size_;
    int32_t pos_ = 0;
    bool exhausted_ = false;
    int code_ = 0;
    const String& block_;
    uint32_t key_;
    InstallScript& script_;
    ArchiveHost& host_;
};

void ScriptReader::Step(ScriptStep step)
{
    InstallScript& s = script_;
    switch (step) {
    case kStepRunMode:
        if (s.runMode == 1)
            s.automatic = true;
        else if (s.runMode == 2)
            s.automatic = false;
        break;
    case kStepWindowFields:
        if (!s.ProductFlag(kFlagNoBackgroundWindow))
            host_.CreateBackgroundWindow(s);
        // The checksum covers the whole decoded block, wherever it is tested.
        if (BlockChecksum(block_) != key_)
            Fail(kCorruptScriptChecksum);
        break;
    case kStepProductNames:
        SettleProductNames();
        break;
    case kStepSharedFolders:
        SettleSharedFolders();
        break;
    case kStepInstallFolder:
        SettleInstallFolder();
        break;
    case kStepUninstallKeyName:
        if (s.uninstallKeyName.IsEmpty())
            s.uninstallKeyName = s.productName;
        break;
    case kStepMasterProduct:
        if (s.masterProductKey.IsEmpty())
            s.masterProductKey = s.productName;
        if (s.masterMissingMessage.IsEmpty())
            s.masterMissingMessage = s.productName;
        break;
    case kStepEnd:
        SettleEnd();
        break;
    }
}

void ScriptReader::SettleProductNames()
{
    InstallScript& s = script_;
    if (!s.productNameOverride.IsEmpty())
        s.productName = s.productNameOverride;
    if (s.description.IsEmpty())
        s.description = s.productName;
    s.product64BitRequested = s.ProductFlag(kFlag64BitProduct);
    if (s.ProductFlag(kFlag64BitProduct)) {
        s.redirectionDisabled = host_.DisableFileSystemRedirection();
        if (!s.redirectionDisabled)
            s.SetProductFlag(kFlag64BitProduct, false);
    }
}

void ScriptReader::SettleSharedFolders()
{
    InstallScript& s = script_;
    if (s.sharedFolder.IsEmpty())
        s.sharedFolder = s.publisher.IsEmpty() ? s.productName : s.publisher;
    if (s.startMenuFolder.IsEmpty()) {
        if (s.publisher.IsEmpty())
            s.startMenuFolder = s.productName;
        else
            s.startMenuFolder = s.publisher + "\\" + s.productName;
    }
    if (!s.ProductFlag(kFlagCanUninstall))
        return;
    String base;
    if (s.sharedFolderBase == 1)
        base = host_.CommonAppDataFolder();
    if (base.IsEmpty())
        base = host_.CommonProgramFilesFolder();
    if (s.ProductFlag(kFlag64BitProduct))
        base.ReplaceAll(kX86Suffix, "", kFindFirstOnly);
    ResolvePath(s.sharedFolder, base);
}

void ScriptReader::SettleInstallFolder()
{
    InstallScript& s = script_;
    String& folder = s.installFolder;
    if (folder.IsEmpty()) {
        folder = s.productName;
    } else {
        folder.ReplaceAll(kOsPlaceholder, s.windowsFolder.Text(), kFindNoCase);
        host_.ExpandPathVariables(s, folder);
    }
    if (folder.CompareNoCase(kMasterPlaceholder) == 0 && folder.Length() == 8)
        return;
    if (folder.BeginsWith(kMachineRootPrefix) || folder.BeginsWith(kUserRootPrefix))
        return;
    String programs = host_.ProgramFilesFolder();
    if (s.ProductFlag(kFlag64BitProduct))
        programs.RemoveSuffix(kX86Suffix);
    ResolvePath(folder, programs);
}

void ScriptReader::SettleEnd()
{
    InstallScript& s = script_;
    s.currentLanguage = 0;
    for (int32_t i = 0; i < s.languages.Count(); ++i) {
        if (s.languages.At(i).Equals(kDefaultLanguageName)) {
            s.currentLanguage = i;
            break;
        }
    }
    ReplaceScriptPlaceholders(s, s.bannerTitle);
}

}  // namespace

int ReadInstallScript(const String& block, uint32_t key, InstallScript& script, ArchiveHost& host)
{
    script.windowsFolder = host.WindowsFolder();
    ScriptReader reader(block, key, script, host);
    VisitInstallScript(reader, script);
    if (reader.Failed()) {
        script.languages.Clear();
        script.texts.Clear();
        script.textCount = 0;
        script.currentLanguage = 0;
    }
    return reader.Code();
}
