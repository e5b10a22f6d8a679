// The submission composed from a report and the user's input, the support
// form it becomes, and the build's crash settings as the resource holds
// them.
#include "crash/crash_submission.h"

#include <gtest/gtest.h>

#include <string>

#include "crash/crash_settings.h"

namespace {

std::string Std(const String& text) { return std::string(text.Data() ? text.Data() : "", text.Length()); }

const char kReport[] = "Exception: Illegal memory access.\r\n\r\nCall Stack:\r\n0063FE58 00401234 SETUP.EXE\r\n";

TEST(CrashSubmission, WithoutEmailOrCommentsTheReportGoesUnchanged) {
    CrashSubmission s = ComposeCrashSubmission(String(kReport), String("setup.exe"), String(), String());
    EXPECT_EQ(Std(s.subject), "Exception - Installer 25.1: setup.exe");
    EXPECT_EQ(Std(s.headers), "X-Quillmoor-Internal: 2\r\n");
    EXPECT_EQ(Std(s.body), kReport);
}

TEST(CrashSubmission, EmailAndCommentsAddHeadersAndBodyLines) {
    CrashSubmission s = ComposeCrashSubmission(String(kReport), String("My Setup.exe"), String("a.b"),
                                               String("Clicked Next.\r\nThen it closed."));
    EXPECT_EQ(Std(s.subject), "Exception - Installer 25.1: My Setup.exe");
    EXPECT_EQ(Std(s.headers), "X-Quillmoor-Internal: 2\r\nX-Exception-Email: a.b\r\nReply-To: a.b\r\n");
    EXPECT_EQ(Std(s.body), std::string(kReport) + "\r\nEmail: a.b\r\n\r\nComments:\r\nClicked Next.\r\nThen it closed.");

    // Only an address: the body ends with the empty line and the address line.
    s = ComposeCrashSubmission(String(kReport), String("setup.exe"), String("a.b"), String());
    EXPECT_EQ(Std(s.body), std::string(kReport) + "\r\nEmail: a.b\r\n");
    // Only comments.
    s = ComposeCrashSubmission(String(kReport), String("setup.exe"), String(), String("x"));
    EXPECT_EQ(Std(s.headers), "X-Quillmoor-Internal: 2\r\n");
    EXPECT_EQ(Std(s.body), std::string(kReport) + "\r\nComments:\r\nx");
}

TEST(CrashSubmission, LineBreaksInTheAddressCannotStartHeaders) {
    CrashSubmission s = ComposeCrashSubmission(String(kReport), String("setup.exe"),
                                               String("a@b.example\r\nBcc: many@c.example"), String());
    EXPECT_EQ(Std(s.headers),
              "X-Quillmoor-Internal: 2\r\nX-Exception-Email: a@b.exampleBcc: many@c.example\r\n"
              "Reply-To: a@b.exampleBcc: many@c.example\r\n");
    // An address of line breaks only counts as none.
    s = ComposeCrashSubmission(String(kReport), String("setup.exe"), String("\r\n"), String());
    EXPECT_EQ(Std(s.headers), "X-Quillmoor-Internal: 2\r\n");
    EXPECT_EQ(Std(s.body), kReport);
}

TEST(CrashSubmission, FormHoldsTheFourFieldsInOrder) {
    CrashSubmission s = ComposeCrashSubmission(String("R\r\n"), String("setup.exe"), String("a.b"), String());
    FormField fields[kCrashFormFieldCount];
    CrashFormFields(s, String("support@example.test"), fields);
    String form = BuildMultipartForm(fields, kCrashFormFieldCount);
    std::string text =
        "--AaB03x\r\nContent-Disposition: form-data; name=\"from\"\r\n\r\nsupport@example.test\r\n"
        "--AaB03x\r\nContent-Disposition: form-data; name=\"body\"\r\n\r\nR\r\n\r\nEmail: a.b\r\n\r\n"
        "--AaB03x\r\nContent-Disposition: form-data; name=\"subject\"\r\n\r\nException - Installer 25.1: setup.exe\r\n"
        "--AaB03x\r\nContent-Disposition: form-data; name=\"headers\"\r\n\r\n"
        "X-Quillmoor-Internal: 2\r\nX-Exception-Email: a.b\r\nReply-To: a.b\r\n\r\n"
        "--AaB03x--\r\n";
    EXPECT_EQ(Std(form), "Content-Type: multipart/form-data; boundary=AaB03x\r\nContent-Length: " +
                             std::to_string(text.size()) + "\r\n\r\n" + text);
}

TEST(CrashSettings, BlockRoundTripAndDamage) {
    CrashReportSettings settings;
    settings.endpoint = "http://127.0.0.1:8080/crash";
    settings.mailbox = "support@example.test";
    settings.organisation = "Example \xC4rger Ltd";  // an 8-bit text
    String block;
    ASSERT_TRUE(EncodeCrashSettings(settings, block));
    EXPECT_EQ(Std(block), std::string("OstrivaneCrashV1http://127.0.0.1:8080/crash\0support@example.test\0"
                                      "Example \xC4rger Ltd\0",
                                      16 + 28 + 21 + 18));
    CrashReportSettings read;
    ASSERT_TRUE(DecodeCrashSettings(block.Data(), block.Length(), read));
    EXPECT_EQ(Std(read.endpoint), Std(settings.endpoint));
    EXPECT_EQ(Std(read.mailbox), Std(settings.mailbox));
    EXPECT_EQ(Std(read.organisation), Std(settings.organisation));

    // Empty settings are three zero bytes after the signature.
    ASSERT_TRUE(EncodeCrashSettings(CrashReportSettings(), block));
    EXPECT_EQ(block.Length(), 19);
    ASSERT_TRUE(DecodeCrashSettings(block.Data(), block.Length(), read));
    EXPECT_TRUE(read.IsEmpty());

    // A text with a zero byte can't be stored.
    settings.mailbox = String("a\0b", 3);
    EXPECT_FALSE(EncodeCrashSettings(settings, block));

    // Another signature, a cut block, a missing block: empty settings.
    std::string damaged = "OstrivaneCrashV2x\0y\0z\0";
    read.endpoint = "stale";
    EXPECT_FALSE(DecodeCrashSettings(damaged.data(), static_cast<int32_t>(damaged.size()), read));
    EXPECT_TRUE(read.IsEmpty());
    std::string cut("OstrivaneCrashV1http://x\0mail\0Org", 16 + 9 + 5 + 3);
    EXPECT_FALSE(DecodeCrashSettings(cut.data(), static_cast<int32_t>(cut.size()), read));
    EXPECT_TRUE(read.IsEmpty());
    EXPECT_FALSE(DecodeCrashSettings(nullptr, 0, read));
    EXPECT_FALSE(DecodeCrashSettings(cut.data(), 10, read));
}

}  // namespace
