#include "engine/command_line.h"

#include "engine/engine_texts.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

// Moves one atom from the front of `rest` into `atom`. A quoted part is kept
// whole with its quotes; a doubled quote inside it stands for one quote; an
// unclosed quote takes the rest of the text.
void TakeAtom(const char*& rest, String* atom) {
    atom->Clear();
    while (*rest && !IsWhiteSpace(*rest)) {
        if (*rest != '"') {
            atom->AppendChar(*rest++);
            continue;
        }
        atom->AppendChar('"');
        ++rest;
        for (;;) {
            if (!*rest) break;
            if (*rest == '"') {
                if (rest[1] == '"') {
                    atom->AppendChar('"');
                    rest += 2;
                    continue;
                }
                ++rest;
                break;
            }
            atom->AppendChar(*rest++);
        }
        atom->AppendChar('"');
    }
    if (*rest) ++rest;  // the white-space character that ended the atom
}

bool StartsWithNoCase(const String& s, const char* prefix) { return s.BeginsWith(prefix, true); }

// The rest after a prefix, with one pair of enclosing double quotes removed
// when it both starts and ends with one.
String ValueAfter(const String& atom, int prefixLength) {
    String value = atom.Substring(prefixLength, kToEnd);
    if (value.Length() >= 2 && value.FirstCharIs('"') && value.LastCharIs('"')) {
        value.EraseLast(1);
        value.EraseFirst(1);
    }
    return value;
}

// The rest after a prefix that includes its opening quote: a trailing quote
// is removed and backquotes become double quotes.
String QuotedCommandAfter(const String& atom, int prefixLength) {
    String value = atom.Substring(prefixLength, kToEnd);
    if (value.LastCharIs('"')) value.EraseLast(1);
    value.ReplaceChar('`', '"');
    return value;
}

bool Fail(String* reason, const char* why, const String& atom) {
    reason->Assign(why);
    reason->Append(atom);
    return false;
}

// The offset after `candidate` at the front of `line`, quoted or not; -1
// when the line does not start with it as a whole word.
int32_t OffsetAfterWord(const String& line, const String& candidate) {
    if (candidate.IsEmpty()) return -1;
    int32_t n = candidate.Length();
    int32_t start = line.FirstCharIs('"') ? 1 : 0;
    if (line.Length() < start + n || line.Substring(start, n).CompareNoCase(candidate) != 0) return -1;
    int32_t end = start + n;
    if (start == 1) {
        if (line.CharAt(end) != '"') return -1;
        return end + 1;
    }
    return end == line.Length() || IsWhiteSpace(line.CharAt(end)) ? end : -1;
}

}  // namespace

String OwnPathFromCommandLine(const String& line, int32_t* optionsAt) {
    String path;
    if (line.FirstCharIs('"')) {
        int32_t close = line.FindChar('"', 1);
        path = line.Substring(1, close < 0 ? kToEnd : close - 1);
        *optionsAt = close < 0 ? line.Length() : close + 1;
    } else {
        int32_t space = line.FindChar(' ');
        path = space < 0 ? line : line.Substring(0, space);
        *optionsAt = space < 0 ? line.Length() : space;
    }
    int32_t slash = path.FindLastChar('\\');
    if (path.FindChar('.', slash + 1) < 0) path.Append(".EXE");
    return path;
}

int32_t OptionsAfterPath(const String& line, const String& path) {
    int32_t at = OffsetAfterWord(line, path);
    if (at >= 0) return at;
    int32_t slash = path.FindLastChar('\\');
    int32_t dot = path.FindLastChar('.');
    if (dot <= slash) return -1;
    return OffsetAfterWord(line, path.Substring(0, dot));
}

bool ParseCommandLine(const char* text, CommandLineOptions* options, String* reason) {
    *options = CommandLineOptions();
    reason->Clear();
    const char* rest = text ? text : "";
    String atom;
    for (int atoms = 0; atoms < kMaxCommandLineAtoms; ++atoms) {
        while (IsWhiteSpace(*rest)) ++rest;
        if (!*rest) break;
        TakeAtom(rest, &atom);

        if (!atom.FirstCharIs('/') && !atom.FirstCharIs('-')) return Fail(reason, kTextUnexpectedParameter, atom);
        atom.EraseFirst(1);

        if (atom.CompareNoCase("A") == 0) {
            options->automatic = true;
        } else if (StartsWithNoCase(atom, "D:")) {
            options->installDirectory = ValueAfter(atom, 2);
        } else if (StartsWithNoCase(atom, "N:")) {
            options->productName = ValueAfter(atom, 2);
        } else if (StartsWithNoCase(atom, "U")) {
            options->uninstall = true;
            if (atom.CharAt(1) == ':') options->uninstallProductName = ValueAfter(atom, 2);
        } else if (StartsWithNoCase(atom, "R:\"")) {
            options->runAfter = QuotedCommandAfter(atom, 3);
        } else if ((StartsWithNoCase(atom, "B1:\"") || StartsWithNoCase(atom, "B2:\"") ||
                    StartsWithNoCase(atom, "B3:\""))) {
            String lines = QuotedCommandAfter(atom, 4);
            lines.ReplaceAll("~~", "\r\n");
            options->batchAddition[atom.CharAt(1) - '1'] = lines;
        } else if (!atom.IsEmpty()) {
            return Fail(reason, kTextIllegalAtom, atom);
        }
    }
    return true;
}

String FormatUsageText(const char* reason, const char* programName) {
    String text;
    text.Format(kTextUsage, reason, programName);
    return text;
}
