// Splitting a String into a list of Strings by a set of separator bytes,
// with quote handling (the rules are those of String::SplitEach), into any
// of the core library's containers, usually a Vector<String>.
#pragma once

#include "core/nr_container.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// Empties `out`, then adds each element of `text` split at any byte of
// `separators` (options kSplitWide, kSplitBackslash). Returns the count.
inline int32_t SplitList(const String& text, Container<String>& out, const char* separators,
                         uint32_t options = 0) {
    out.Clear();
    struct Sink {
        static void Add(void* context, String& element) {
            static_cast<Container<String>*>(context)->Add(static_cast<String&&>(element));
        }
    };
    return text.SplitEach(separators, options, &Sink::Add, &out);
}
