// Serialising the install script: the writing visitor of the shared field
// list.
#include "archive/script_writer.h"

#include <string.h>

namespace {

class ScriptWriter {
public:
    explicit ScriptWriter(String& out) : out_(out) {}

    bool Failed() const { return false; }
    void Step(ScriptStep) {}
    void Require(bool, int) {}

    void U8(uint8_t& v) { out_.Append(&v, 1); }
    void U16(uint16_t& v) { Little(v, 2); }
    void U32(uint32_t& v) { Little(v, 4); }
    void I32(int32_t& v) { Little(static_cast<uint32_t>(v), 4); }
    void Flags64(uint64_t& v) { Little(v, 8); }
    void Real(double& v)
    {
        uint8_t b[8];
        memcpy(b, &v, 8);
        out_.Append(b, 8);
    }
    // Zero-terminated: the text up to its first zero byte, then a zero.
    void Text(String& s)
    {
        out_.Append(s.Text());
        out_.AppendChar('\0');
    }
    void LongText(String& s)
    {
        int32_t n = s.Length();
        I32(n);
        out_.Append(s);
    }
    // Exactly n bytes: the String's first n, padded with zeros.
    void Bytes(String& s, int32_t n)
    {
        int32_t have = s.Length() < n ? s.Length() : n;
        if (have > 0)
            out_.Append(s.Data(), have);
        for (int32_t i = have; i < n; ++i)
            out_.AppendChar('\0');
    }
    void TextRows(Vector<String>& list, int32_t n, bool)
    {
        String empty;
        for (int32_t i = 0; i < n; ++i) {
            String* text = list.TryAt(i);
            Text(text ? *text : empty);
        }
    }

    template <class T, class F>
    void CountedList(Vector<T>& list, int32_t, int32_t, int, F record)
    {
        int32_t n = list.Count();
        I32(n);
        for (int32_t i = 0; i < n; ++i)
            record(list.At(i));
    }

    template <class T, class F>
    void TerminatedList(Vector<T>& list, String T::*key, const char* sentinel, int32_t, int, F rest)
    {
        for (int32_t i = 0; i < list.Count(); ++i) {
            T& entry = list.At(i);
            Text(entry.*key);
            rest(entry);
        }
        String end(sentinel);
        Text(end);
    }

private:
    void Little(uint64_t v, int n)
    {
        uint8_t b[8];
        for (int i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(v >> (8 * i));
        out_.Append(b, n);
    }

    String& out_;
};

}  // namespace

void WriteInstallScript(const InstallScript& script, String& out)
{
    // The walk takes the fields by reference; the copy keeps the caller's
    // script untouched (the walk marks shortcut entries).
    InstallScript copy(script);
    ScriptWriter writer(out);
    VisitInstallScript(writer, copy);
}

void WriteFileRecordHead(const FileRecord& record, String& out)
{
    FileRecord copy(record);
    ScriptWriter writer(out);
    VisitFileRecordHead(writer, copy);
}
