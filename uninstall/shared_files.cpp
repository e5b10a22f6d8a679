#include "uninstall/shared_files.h"

bool TakeSharedFileEntry(String& rest, SharedFileEntry& entry) {
    entry = SharedFileEntry();
    String text;
    int32_t end;
    int32_t pos = 0;
    if (rest.FirstCharIs('"')) {
        int32_t close = rest.FindChar('"', 1);
        end = close < 0 ? rest.Length() : close + 1;
        text = rest.Substring(1, (close < 0 ? rest.Length() : close) - 1);
        pos = end;
    } else {
        int32_t semicolon = rest.FindChar(';');
        end = semicolon < 0 ? rest.Length() : semicolon;
        text = rest.Substring(0, end);
        pos = end;
    }
    // The installation writes one marker; combined ones come in the order
    // type library, count only, self-registering, so they come off from the
    // end in the reverse order.
    if (text.LastCharIs(kSharedMarkSelfRegistering)) {
        entry.selfRegistering = true;
        text.EraseLast(1);
    }
    if (text.LastCharIs(kSharedMarkCountOnly)) {
        entry.countOnly = true;
        text.EraseLast(1);
    }
    if (text.LastCharIs(kSharedMarkTypeLibrary)) {
        entry.typeLibrary = true;
        text.EraseLast(1);
    }
    if (text.IsEmpty()) {
        entry = SharedFileEntry();
        return false;
    }
    if (pos < rest.Length() && rest.CharAt(pos) == ';') ++pos;
    rest = rest.Substring(pos);
    entry.path = text;
    return true;
}
