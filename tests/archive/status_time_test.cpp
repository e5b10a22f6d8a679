// The status lines of the file-data reading (checking, extracting, reading
// data) are language texts: each one set records the time that the
// minimum step time is measured from, as every file record taken does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive_fixture.h"

using namespace archive_test;

namespace {

// Records the host calls of the reading in order.
class TimelineHost : public TestHost {
public:
    std::vector<std::string> events;
    void SetStatusText(const String& text) override {
        TestHost::SetStatusText(text);
        events.push_back("status " + Std(text));
    }
    void SetProgress(int position) override {
        TestHost::SetProgress(position);
        events.push_back("progress " + std::to_string(position));
    }
    void MarkStepTime() override { events.push_back("mark"); }
    void WaitMinimumStepTime() override { events.push_back("wait"); }
};

TEST(StatusTime, EveryStatusLineRecordsTheTime) {
    ArchiveWriter w = BasicWriter();
    TimelineHost host;
    InstallScript script;
    ReadResult result = ReadInstaller(BuildOrDie(w).executable, host, script);
    ASSERT_EQ(result.code, 0) << result.stage;

    std::vector<std::string> statuses;
    for (size_t i = 0; i < host.events.size(); ++i) {
        if (host.events[i].compare(0, 7, "status ") != 0) continue;
        statuses.push_back(host.events[i].substr(7));
        ASSERT_LT(i + 1, host.events.size());
        EXPECT_EQ(host.events[i + 1], "mark") << "after " << host.events[i];
    }
    // Checking the data, extracting, then reading the first block.
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses[0], "62:en");
    EXPECT_EQ(statuses[1], "54:en");
    EXPECT_EQ(statuses[2], "29:en");
    // One mark for each status line and one for each file record taken.
    size_t marks = 0;
    for (const std::string& event : host.events) marks += event == "mark";
    EXPECT_EQ(marks, statuses.size() + result.files.size());
    // Each of the first two waits for the step before it to have lasted.
    std::vector<std::string> head(host.events.begin(), host.events.begin() + 8);
    const std::vector<std::string> expected = {"wait", "status 62:en", "mark", "progress 21",
                                               "wait", "status 54:en", "mark", "progress 26"};
    EXPECT_EQ(head, expected);
}

}  // namespace
