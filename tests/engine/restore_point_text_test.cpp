// The restore point's description: name and version, and a long one cut
// to what the record holds instead of being lost.
#include <gtest/gtest.h>

#include <string>

#include "engine/restore_point_text.h"

namespace {

std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

TEST(RestorePointText, NameVersionAndTheCut) {
    const std::string name254(254, 'n');
    const std::string name300(300, 'n');
    struct Case {
        std::string name, version, expected;
    };
    const Case cases[] = {
        {"Widget", "2.4.0", "Widget 2.4.0"},
        {"Widget", "", "Widget"},
        {"", "1.0", " 1.0"},
        {std::string(255, 'n'), "", std::string(255, 'n')},
        // Over the limit: the front is kept, the rest dropped.
        {name300, "", std::string(255, 'n')},
        {name254, "9.9", name254 + " "},
        {std::string(250, 'n'), "10.20.30", std::string(250, 'n') + " 10.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.size());
        String description =
            RestorePointDescription(String(c.name.c_str()), String(c.version.c_str()));
        EXPECT_EQ(Std(description), c.expected);
        EXPECT_LE(description.Length(), kRestorePointDescriptionMax);
    }
}

}  // namespace
