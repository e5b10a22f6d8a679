// Making a well-formed unsigned executable from a copy of a signed
// installer or an image cut from one: the certificate entry is cleared, the
// certificate bytes go when they are the file's last part, and the checksum
// is the one the system computes; an unsigned image stays as it is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/pe_writer.h"
#include "archive/setup_format.h"
#include "core/nr_string.h"
#include "tests/support/test_pe_image.h"

namespace {

const size_t kCertificateEntry = test_pe::kHeaderOffset + kPeDataDirectories + kPeCertificateDirectory * 8;
const size_t kChecksumField = test_pe::kHeaderOffset + kPeCheckSum;

uint32_t Get32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

void Put32(std::string& s, size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); }

// The PE checksum as the system computes it: 16-bit words summed with
// end-around carry, the checksum field counted as zero, plus the length.
uint32_t SystemChecksum(const std::string& s)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < s.size(); i += 2) {
        uint32_t word = static_cast<uint8_t>(s[i]);
        if (i + 1 < s.size())
            word |= static_cast<uint32_t>(static_cast<uint8_t>(s[i + 1])) << 8;
        if (i >= kChecksumField && i < kChecksumField + 4)
            word = 0;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return (sum & 0xFFFF) + static_cast<uint32_t>(s.size());
}

// A WIN_CERTIFICATE of `size` bytes: length, revision 2.0, PKCS#7 type.
std::string Certificate(uint32_t size)
{
    std::string c(size, '\x5A');
    Put32(c, 0, size);
    c[4] = 0x00;
    c[5] = 0x02;
    c[6] = 0x02;
    c[7] = 0x00;
    return c;
}

std::string Signed(const std::string& image, uint32_t certificateOffset, uint32_t size)
{
    std::string s = image;
    Put32(s, kCertificateEntry, certificateOffset);
    Put32(s, kCertificateEntry + 4, size);
    Put32(s, kChecksumField, 0x12345678);  // stale
    return s;
}

String ToString(const std::string& s) { return String(s.data(), static_cast<int32_t>(s.size())); }
std::string ToStd(const String& s) { return s.Length() > 0 ? std::string(s.Data(), static_cast<size_t>(s.Length())) : std::string(); }

struct Case {
    const char* what;
    std::string input;
    size_t expectedLength;
    bool changed;
};

}  // namespace

TEST(PeUnsignedCopy, DropsTheCertificateAndSetsTheChecksum)
{
    const std::string plain = test_pe::MakeImage();
    const uint32_t certSize = 0x140;
    std::string padded = plain + std::string(8, '\0');
    // A copy of a signed file: the certificate is its last part.
    std::string copy = Signed(padded, static_cast<uint32_t>(padded.size()), certSize) + Certificate(certSize);
    // An image cut from a signed installer: a section of 0x1000 bytes left
    // out in front of the certificate, whose entry still points behind it.
    std::string cut = Signed(padded, static_cast<uint32_t>(padded.size() + 0x1000), certSize) +
                      Certificate(certSize);
    // The entry points beyond the end, but the last bytes are no certificate.
    std::string stray = Signed(plain, static_cast<uint32_t>(plain.size() + 0x1000), certSize);
    std::string unsignedImage = plain;
    Put32(unsignedImage, kChecksumField, SystemChecksum(unsignedImage));
    std::string stale = plain;
    Put32(stale, kChecksumField, 0x9999);

    const Case cases[] = {
        {"copy of a signed file", copy, padded.size(), true},
        {"image cut from a signed installer", cut, padded.size(), true},
        {"entry beyond the end without certificate bytes", stray, plain.size(), true},
        {"unsigned with its checksum", unsignedImage, plain.size(), false},
        {"unsigned with a stale checksum", stale, plain.size(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        String image = ToString(c.input);
        bool changed = !c.changed;
        ASSERT_TRUE(PeMakeUnsignedCopy(image, &changed));
        std::string out = ToStd(image);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(out.size(), c.expectedLength);
        EXPECT_EQ(Get32(out, kCertificateEntry), 0u);
        EXPECT_EQ(Get32(out, kCertificateEntry + 4), 0u);
        EXPECT_EQ(Get32(out, kChecksumField), SystemChecksum(out));
        // Everything but the entry and the checksum is kept.
        std::string expected = c.input.substr(0, c.expectedLength);
        Put32(expected, kCertificateEntry, 0);
        Put32(expected, kCertificateEntry + 4, 0);
        Put32(expected, kChecksumField, Get32(out, kChecksumField));
        EXPECT_TRUE(out == expected);
    }
}

TEST(PeUnsignedCopy, LeavesWhatIsNoPeImageAlone)
{
    std::string notPe = test_pe::MakeImage();
    notPe[test_pe::kHeaderOffset] = 'X';
    const std::string inputs[] = {std::string(), std::string("MZ"), notPe, test_pe::MakeImage().substr(0, 150)};
    for (const std::string& input : inputs) {
        String image = ToString(input);
        bool changed = true;
        EXPECT_FALSE(PeMakeUnsignedCopy(image, &changed));
        EXPECT_FALSE(changed);
        EXPECT_TRUE(ToStd(image) == input);
    }
}
