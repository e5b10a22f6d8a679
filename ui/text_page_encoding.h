// How a licence or read-me text goes into its text view: the bytes at its
// start decide between UTF-8 (EF BB BF), UTF-16 (FF FE, and FE FF read as
// little-endian all the same) and the language's code page (anything else).
// The content after the mark is what the view shows, with every line end
// made a CR LF pair so that the multi-line view breaks each line.
// Portable: the page converts and shows the result.
#pragma once

#include "core/nr_string.h"

enum TextViewEncoding {
    kTextViewCodePage,  // 8-bit text of the language's code page
    kTextViewUtf8,      // UTF-8 after its mark
    kTextViewUtf16      // UTF-16 units from the third byte
};

TextViewEncoding DetectTextViewEncoding(const String& text);

// The shown content: the bytes after the mark for the 8-bit encodings; for
// UTF-16 the whole units from the third byte (an odd last byte dropped).
// Lone CR or LF and LF CR become CR LF.
String TextViewContent(const String& text, TextViewEncoding encoding);
