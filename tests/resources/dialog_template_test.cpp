// The dialog template reader on hand-made templates of both layouts: every
// field lands where it belongs (ordinal and named classes, texts, creation
// data, alignment), and a template cut short anywhere is refused.
#include "dialog_template.h"

#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

namespace {

class Bytes {
public:
    Bytes& Word(uint16_t v) {
        s_ += static_cast<char>(v & 0xFF);
        s_ += static_cast<char>(v >> 8);
        return *this;
    }
    Bytes& Dword(uint32_t v) { return Word(static_cast<uint16_t>(v & 0xFFFF)).Word(static_cast<uint16_t>(v >> 16)); }
    Bytes& Byte(uint8_t v) {
        s_ += static_cast<char>(v);
        return *this;
    }
    Bytes& Text(const char* t) {
        for (; *t; ++t) Word(static_cast<uint8_t>(*t));
        return Word(0);
    }
    Bytes& Ordinal(uint16_t v) { return Word(0xFFFF).Word(v); }
    Bytes& Align() {
        while (s_.size() % 4) s_ += '\0';
        return *this;
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

// A classic template: caption, 8-point font, a button by ordinal with
// two bytes of creation data, and a named class with an ordinal text.
std::string Classic() {
    Bytes b;
    b.Dword(0x80C80040).Dword(0x8).Word(2).Word(10).Word(20).Word(200).Word(100);
    b.Word(0).Word(0).Text("Hi").Word(8).Text("Tahoma");
    b.Align().Dword(0x50010001).Dword(0).Word(1).Word(2).Word(30).Word(12).Word(7).Ordinal(0x80).Text("&Go");
    b.Word(4).Word(0xABCD);  // size word counted in the size, two bytes of data
    b.Align().Dword(0x50000000).Dword(0x200).Word(5).Word(6).Word(7).Word(8).Word(9).Text("msctls_progress32");
    b.Ordinal(3).Word(0);
    return b.str();
}

// An extended template: help id, menu and class by ordinal and name,
// the font with weight, italic and charset, and a 32-bit control id.
std::string Extended() {
    Bytes b;
    b.Word(1).Word(0xFFFF).Dword(77).Dword(0x100).Dword(0x90C800C8).Word(1).Word(0).Word(0).Word(280).Word(218);
    b.Ordinal(5).Text("MyClass").Word(0).Word(10).Word(700).Byte(1).Byte(1).Text("MS Shell Dlg");
    b.Align().Dword(9).Dword(0x20).Dword(0x5002008C).Word(81).Word(4).Word(199).Word(8).Dword(70000);
    b.Ordinal(0x82).Text("").Word(0);
    return b.str();
}

TEST(DialogTemplate, ReadsTheClassicLayout) {
    std::string bytes = Classic();
    dialog_template::Dialog d;
    std::string error;
    ASSERT_TRUE(dialog_template::Parse(bytes.data(), bytes.size(), d, error)) << error;
    EXPECT_FALSE(d.extended);
    EXPECT_EQ(d.style, 0x80C80040u);
    EXPECT_EQ(d.exStyle, 0x8u);
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 20);
    EXPECT_EQ(d.width, 200);
    EXPECT_EQ(d.height, 100);
    EXPECT_EQ(d.caption, "Hi");
    EXPECT_TRUE(d.hasFont);
    EXPECT_EQ(d.pointSize, 8);
    EXPECT_EQ(d.typeface, "Tahoma");
    ASSERT_EQ(d.controls.size(), 2u);
    EXPECT_EQ(d.controls[0].className, "Button");
    EXPECT_EQ(d.controls[0].text, "&Go");
    EXPECT_EQ(d.controls[0].id, 7u);
    EXPECT_EQ(d.controls[0].style, 0x50010001u);
    EXPECT_EQ(d.controls[0].creationDataSize, 2u);
    EXPECT_EQ(d.controls[1].className, "msctls_progress32");
    EXPECT_EQ(d.controls[1].exStyle, 0x200u);
    EXPECT_EQ(d.controls[1].text, "#3");
    EXPECT_EQ(d.controls[1].x, 5);
    EXPECT_EQ(d.controls[1].height, 8);
    EXPECT_EQ(d.controls[1].id, 9u);
}

TEST(DialogTemplate, ReadsTheExtendedLayout) {
    std::string bytes = Extended();
    dialog_template::Dialog d;
    std::string error;
    ASSERT_TRUE(dialog_template::Parse(bytes.data(), bytes.size(), d, error)) << error;
    EXPECT_TRUE(d.extended);
    EXPECT_EQ(d.helpId, 77u);
    EXPECT_EQ(d.exStyle, 0x100u);
    EXPECT_EQ(d.style, 0x90C800C8u);
    EXPECT_EQ(d.width, 280);
    EXPECT_EQ(d.height, 218);
    EXPECT_EQ(d.menu, "#5");
    EXPECT_EQ(d.className, "MyClass");
    EXPECT_EQ(d.caption, "");
    EXPECT_EQ(d.pointSize, 10);
    EXPECT_EQ(d.weight, 700);
    EXPECT_TRUE(d.italic);
    EXPECT_EQ(d.charset, 1);
    EXPECT_EQ(d.typeface, "MS Shell Dlg");
    ASSERT_EQ(d.controls.size(), 1u);
    const dialog_template::Control& c = d.controls[0];
    EXPECT_EQ(c.helpId, 9u);
    EXPECT_EQ(c.exStyle, 0x20u);
    EXPECT_EQ(c.style, 0x5002008Cu);
    EXPECT_EQ(c.x, 81);
    EXPECT_EQ(c.y, 4);
    EXPECT_EQ(c.width, 199);
    EXPECT_EQ(c.height, 8);
    EXPECT_EQ(c.id, 70000u);
    EXPECT_EQ(c.className, "Static");
    EXPECT_EQ(c.text, "");
}

TEST(DialogTemplate, RefusesEveryTruncation) {
    for (const std::string& whole : {Classic(), Extended()}) {
        for (size_t length = 0; length < whole.size(); ++length) {
            SCOPED_TRACE(length);
            // A copy of exactly `length` bytes, so that reading past it is
            // caught by the sanitizers as well as by the reader.
            std::string cut = whole.substr(0, length);
            dialog_template::Dialog d;
            std::string error;
            EXPECT_FALSE(dialog_template::Parse(cut.data(), cut.size(), d, error));
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
