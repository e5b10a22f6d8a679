// The portable pieces of the uninstall registration: the BMP file of the
// background picture (and its saving for the uninstaller), the icon file
// taken apart into icon resources, and the paths of uninstaller and key.
#include <gtest/gtest.h>

#include <string>

#include "archive/product_flags.h"
#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "engine/uninstall_registration.h"
#include "engine/uninstaller_icon.h"
#include "uninstall/uninstall_record.h"

namespace {

std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }
String Bytes(const std::string& s) { return String(s.data(), int32_t(s.size())); }

void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, uint16_t(v));
    Put16(s, uint16_t(v >> 16));
}
uint32_t Get32(const String& s, int32_t at) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(s.Data()) + at;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// A packed bitmap with a 40-byte header: bit count, compression, colours
// used, then `tail` bytes of colour table and pixels.
std::string InfoBitmap(uint16_t bitCount, uint32_t compression, uint32_t coloursUsed, size_t tail) {
    std::string s;
    Put32(s, 40);
    Put32(s, 2);   // width
    Put32(s, 2);   // height
    Put16(s, 1);   // planes
    Put16(s, bitCount);
    Put32(s, compression);
    Put32(s, 0);   // image size
    Put32(s, 0);
    Put32(s, 0);
    Put32(s, coloursUsed);
    Put32(s, 0);
    s.append(tail, '\x5A');
    return s;
}

TEST(UninstallerPicture, FileHeaderPointsAtThePixels) {
    struct Case {
        const char* what;
        std::string dib;
        uint32_t pixelOffset;
    };
    std::string core;
    Put32(core, 12);
    Put16(core, 2);
    Put16(core, 2);
    Put16(core, 1);
    Put16(core, 4);  // 16 colours of 3 bytes
    core.append(48 + 8, '\0');
    const Case cases[] = {
        {"8 bits, full table", InfoBitmap(8, 0, 0, 1024 + 8), 14 + 40 + 1024},
        {"8 bits, 3 colours used", InfoBitmap(8, 0, 3, 12 + 8), 14 + 40 + 12},
        {"24 bits, no table", InfoBitmap(24, 0, 0, 16), 14 + 40},
        {"16 bits with masks", InfoBitmap(16, 3, 0, 12 + 8), 14 + 40 + 12},
        {"core header", core, 14 + 12 + 48},
        {"table beyond the data", InfoBitmap(8, 0, 0, 4), 14 + 40 + 4},
        {"shorter than a header", std::string("\x28\0", 2), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        String file = BitmapFileBytes(Bytes(c.dib));
        ASSERT_EQ(file.Length(), int32_t(14 + c.dib.size()));
        EXPECT_EQ(Std(file).substr(0, 2), "BM");
        EXPECT_EQ(Get32(file, 2), uint32_t(file.Length()));
        EXPECT_EQ(Get32(file, 6), 0u);
        EXPECT_EQ(Get32(file, 10), c.pixelOffset);
        EXPECT_EQ(Std(file).substr(14), c.dib);
    }
}

class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = TemporaryFileName();
        DeleteDiskFile(folder_);
        ASSERT_TRUE(MakeDirectory(folder_));
        state_.uninstallFolder = folder_;
        script_.SetProductFlag(kFlagCanUninstall, true);
        script_.SetProductFlag(kFlagKeepBackgroundPicture, true);
        script_.backgroundPicture = Bytes(InfoBitmap(24, 0, 0, 16));
        ClearUninstallFileList();
    }
    void TearDown() override {
        DeleteDiskFile(Picture());
        RemoveEmptyDirectory(folder_);
        ClearUninstallFileList();
    }
    String Picture() const { return JoinPath(folder_, String("Installer Background.BMP")); }

    String folder_;
    InstallScript script_;
    RunState state_;
};

TEST_F(PictureFolder, SavedAndRecordedForRemoval) {
    SaveUninstallerPicture(script_, state_);
    String saved;
    ASSERT_EQ(LoadFile(Picture(), saved), kFileOk);
    EXPECT_EQ(Std(saved), Std(BitmapFileBytes(script_.backgroundPicture)));
    EXPECT_EQ(Std(TheUninstallRecord().fileList), Std(Picture()) + "\r\n");
}

TEST_F(PictureFolder, NothingWithoutTheFlagsOrAPicture) {
    const char* cases[] = {"bit 15 clear", "bit 2 clear", "no picture"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i]);
        InstallScript s = script_;
        if (i == 0) s.SetProductFlag(kFlagKeepBackgroundPicture, false);
        if (i == 1) s.SetProductFlag(kFlagCanUninstall, false);
        if (i == 2) s.backgroundPicture.Clear();
        SaveUninstallerPicture(s, state_);
        EXPECT_FALSE(FileExists(Picture()));
        EXPECT_TRUE(TheUninstallRecord().fileList.IsEmpty());
    }
}

TEST_F(PictureFolder, FailedSaveIsNotRecorded) {
    state_.uninstallFolder = JoinPath(folder_, String("missing"));
    SaveUninstallerPicture(script_, state_);
    EXPECT_TRUE(TheUninstallRecord().fileList.IsEmpty());
}

// An icon file of `count` images; image i has i + 3 bytes of value 'a' + i.
std::string IconFile(int count) {
    std::string s;
    Put16(s, 0);
    Put16(s, 1);
    Put16(s, uint16_t(count));
    uint32_t offset = 6 + 16 * count;
    for (int i = 0; i < count; ++i) {
        s += char(16 + i);   // width
        s += char(16 + i);   // height
        s += char(0);        // colours
        s += char(0);
        Put16(s, 1);         // planes
        Put16(s, 32);        // bit count
        Put32(s, uint32_t(i + 3));
        Put32(s, offset);
        offset += i + 3;
    }
    for (int i = 0; i < count; ++i) s.append(size_t(i + 3), char('a' + i));
    return s;
}

TEST(UninstallerIcon, ImagesAndGroupDirectory) {
    IconResources r;
    ASSERT_TRUE(ParseIconFile(Bytes(IconFile(2)), r));
    ASSERT_EQ(r.images.Count(), 2);
    EXPECT_EQ(Std(r.images[0]), "aaa");
    EXPECT_EQ(Std(r.images[1]), "bbbb");
    std::string group;
    Put16(group, 0);
    Put16(group, 1);
    Put16(group, 2);
    for (int i = 0; i < 2; ++i) {
        group += char(16 + i);
        group += char(16 + i);
        group += '\0';
        group += '\0';
        Put16(group, 1);
        Put16(group, 32);
        Put32(group, uint32_t(i + 3));
        Put16(group, uint16_t(i + 1));  // the RT_ICON number
    }
    EXPECT_EQ(Std(r.groupDirectory), group);
}

TEST(UninstallerIcon, DamagedFilesAreRefused) {
    std::string good = IconFile(2);
    std::string cursor = good;
    cursor[2] = 2;
    std::string noImages = good;
    noImages[4] = 0;
    std::string manyImages = good;
    manyImages[4] = 9;
    std::string pastEnd = good;
    pastEnd[6 + 16 + 8] = 100;  // second image's size
    std::string hugeOffset = good;
    for (int i = 0; i < 4; ++i) hugeOffset[6 + 12 + i] = '\xFF';  // first image's offset
    std::string emptyImage = good;
    emptyImage[6 + 8] = 0;
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header only, cut", good.substr(0, 5)},
        {"cursor file", cursor},
        {"no images", noImages},
        {"more entries than fit", manyImages},
        {"image past the end", pastEnd},
        {"offset near 4 GiB", hugeOffset},
        {"empty image", emptyImage},
        {"cut in the last image", good.substr(0, good.size() - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        IconResources r;
        EXPECT_FALSE(ParseIconFile(Bytes(c.second), r));
        EXPECT_EQ(r.images.Count(), 0);
    }
}

TEST(UninstallRegistrationPaths, UninstallerAndKey) {
    InstallScript s;
    s.uninstallerFileName = "uninstall.exe";
    RunState st;
    st.uninstallFolder = "C:\\Apps\\Hello\\uninst";
    EXPECT_EQ(Std(UninstallerPath(s, st)), "C:\\Apps\\Hello\\uninst\\uninstall.exe");
    EXPECT_EQ(Std(UninstallKeyPath(String("Hello 1.0"))),
              "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Hello 1.0");
}

}  // namespace
