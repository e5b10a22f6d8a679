// A field visitor that stores what it reads and nothing more.
#include "builder/raw_script_reader.h"

#include <string.h>

#include "archive/script_fields.h"

namespace {

class StoredScriptVisitor {
public:
    explicit StoredScriptVisitor(const String& block)
        : data_(reinterpret_cast<const uint8_t*>(block.Data())), size_(block.Length()) {}

    bool Failed() const { return failed_; }

    void U8(uint8_t& v) { Fixed(&v, 1); }
    void U16(uint16_t& v) { uint8_t b[2] = {}; Fixed(b, 2); v = static_cast<uint16_t>(b[0] | (b[1] << 8)); }
    void U32(uint32_t& v) { v = static_cast<uint32_t>(Little(4)); }
    void I32(int32_t& v) { v = static_cast<int32_t>(static_cast<uint32_t>(Little(4))); }
    void Flags64(uint64_t& v) { v = Little(8); }
    void Real(double& v) { Fixed(&v, 8); }

    void Text(String& s)
    {
        s.Clear();
        if (pos_ >= size_) {
            failed_ = true;
            return;
        }
        const void* zero = memchr(data_ + pos_, 0, static_cast<size_t>(size_ - pos_));
        if (!zero) {
            failed_ = true;
            pos_ = size_;
            return;
        }
        int32_t n = static_cast<int32_t>(static_cast<const uint8_t*>(zero) - (data_ + pos_));
        s.Assign(data_ + pos_, n);
        pos_ += n + 1;
    }
    void LongText(String& s)
    {
        int32_t n = 0;
        I32(n);
        Bytes(s, n);
    }
    void Bytes(String& s, int32_t n)
    {
        s.Clear();
        if (n <= 0)
            return;
        if (n > size_ - pos_) {
            failed_ = true;
            pos_ = size_;
            return;
        }
        s.Assign(data_ + pos_, n);
        pos_ += n;
    }
    void TextRows(Vector<String>& list, int32_t n, bool)
    {
        list.Clear();
        for (int32_t i = 0; i < n && !failed_; ++i)
            Text(*list.AddDefault());
    }
    void Require(bool ok, int)
    {
        if (!ok)
            failed_ = true;
    }
    void Step(ScriptStep) {}

    template <class T, class F>
    void CountedList(Vector<T>& list, int32_t lo, int32_t hi, int, F record)
    {
        list.Clear();
        int32_t n = 0;
        I32(n);
        if (n < lo || n > hi) {
            failed_ = true;
            return;
        }
        for (int32_t i = 0; i < n && !failed_; ++i)
            record(*list.AddDefault());
    }

    template <class T, class F>
    void TerminatedList(Vector<T>& list, String T::*key, const char* sentinel, int32_t maxEntries, int, F rest)
    {
        list.Clear();
        while (!failed_) {
            String first;
            Text(first);
            if (failed_ || first.Equals(sentinel))
                return;
            if (list.Count() >= maxEntries) {
                failed_ = true;
                return;
            }
            T* entry = list.AddDefault();
            ((*entry).*key).TakeOver(first);
            rest(*entry);
        }
    }

private:
    void Fixed(void* out, int32_t n)
    {
        if (n > size_ - pos_) {
            memset(out, 0, static_cast<size_t>(n));
            failed_ = true;
            pos_ = size_;
            return;
        }
        memcpy(out, data_ + pos_, static_cast<size_t>(n));
        pos_ += n;
    }
    uint64_t Little(int n)
    {
        uint8_t b[8] = {};
        Fixed(b, n);
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    }

    const uint8_t* data_;
    int32_t size_;
    int32_t pos_ = 0;
    bool failed_ = false;
};

}  // namespace

bool ReadStoredScript(const String& block, InstallScript& script)
{
    StoredScriptVisitor visitor(block);
    VisitInstallScript(visitor, script);
    return !visitor.Failed();
}
