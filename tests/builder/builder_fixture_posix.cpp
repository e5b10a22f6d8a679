#include "builder_fixture.h"

#include "tests/support/test_pe_image.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "archive/archive_writer.h"
#include "archive/block_codec.h"
#include "archive/script_reader.h"
#include "archive/setup_format.h"

namespace fs = std::filesystem;

namespace builder_test {

namespace {

const uint32_t kResourceDirectoryField = 0x80 + 24 + 112;   // data directory 2 of the test image
const uint32_t kSizeOfImageField = 0x80 + 80;
const uint32_t kSectionCountField = 0x80 + 6;
const uint32_t kSectionTable = 0x80 + 24 + 0xE0;

void Put16(std::string& b, size_t at, uint16_t v) { memcpy(&b[at], &v, 2); }
void Put32(std::string& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }

// The resource tree of a stub: RCDATA / "OSTRIVANE_STUB" / 0x409, four
// bytes of version.  Offsets are from the section start at `rva`.
std::string MarkerResources(uint32_t rva, int32_t version)
{
    std::string r(test_pe::kFileAlignment, '\0');
    Put16(r, 0x0E, 1);                          // root: one numbered entry
    Put32(r, 0x10, 10);                         // RT_RCDATA
    Put32(r, 0x14, 0x80000000u | 0x18);
    Put16(r, 0x18 + 0x0C, 1);                   // names: one named entry
    Put32(r, 0x28, 0x80000000u | 0x48);
    Put32(r, 0x2C, 0x80000000u | 0x30);
    Put16(r, 0x30 + 0x0E, 1);                   // languages: one
    Put32(r, 0x40, 0x409);
    Put32(r, 0x44, 0x70);
    const char name[] = "OSTRIVANE_STUB";
    Put16(r, 0x48, static_cast<uint16_t>(strlen(name)));
    for (size_t i = 0; name[i]; ++i)
        Put16(r, 0x4A + 2 * i, static_cast<uint16_t>(name[i]));
    Put32(r, 0x70, rva + 0x80);                 // data entry
    Put32(r, 0x74, 4);
    Put32(r, 0x80, static_cast<uint32_t>(version));
    return r;
}

std::string ShellQuote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : s_(text) {}

    bool Parse(Json& out)
    {
        if (!Value(out))
            return false;
        Space();
        return i_ == s_.size();
    }

private:
    void Space()
    {
        while (i_ < s_.size() && isspace(static_cast<unsigned char>(s_[i_])))
            ++i_;
    }
    bool Literal(const char* word)
    {
        size_t n = strlen(word);
        if (s_.compare(i_, n, word) != 0)
            return false;
        i_ += n;
        return true;
    }
    bool Text(std::string& out)
    {
        if (s_[i_] != '"')
            return false;
        for (++i_; i_ < s_.size(); ++i_) {
            char c = s_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (++i_ >= s_.size())
                return false;
            switch (s_[i_]) {
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                if (i_ + 4 >= s_.size())
                    return false;
                unsigned v = static_cast<unsigned>(std::stoul(s_.substr(i_ + 1, 4), nullptr, 16));
                if (v >= 0x80)
                    return false;  // the reports escape only control characters
                out.push_back(static_cast<char>(v));
                i_ += 4;
                break;
            }
            default: out.push_back(s_[i_]);
            }
        }
        return false;
    }
    bool Value(Json& out)
    {
        Space();
        if (i_ >= s_.size())
            return false;
        char c = s_[i_];
        if (c == '{') {
            out.kind = Json::kObject;
            ++i_;
            Space();
            if (s_[i_] == '}')
                return ++i_, true;
            for (;;) {
                Space();
                std::string key;
                if (!Text(key))
                    return false;
                Space();
                if (s_[i_++] != ':')
                    return false;
                if (!Value(out.fields[key]))
                    return false;
                Space();
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return s_[i_++] == '}';
            }
        }
        if (c == '[') {
            out.kind = Json::kArray;
            ++i_;
            Space();
            if (s_[i_] == ']')
                return ++i_, true;
            for (;;) {
                out.items.emplace_back();
                if (!Value(out.items.back()))
                    return false;
                Space();
                if (s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                return s_[i_++] == ']';
            }
        }
        if (c == '"') {
            out.kind = Json::kText;
            return Text(out.text);
        }
        if (Literal("true")) {
            out.kind = Json::kBool;
            out.boolean = true;
            return true;
        }
        if (Literal("false")) {
            out.kind = Json::kBool;
            return true;
        }
        if (Literal("null"))
            return true;
        size_t used = 0;
        try {
            out.number = std::stod(s_.substr(i_), &used);
        } catch (...) {
            return false;
        }
        out.kind = Json::kNumber;
        i_ += used;
        return used > 0;
    }

    const std::string& s_;
    size_t i_ = 0;
};

class QuietHost : public ArchiveHost {
public:
    bool DisableFileSystemRedirection() override { return true; }
    String WindowsFolder() override { return String("C:\\WINDOWS"); }
    String ProgramFilesFolder() override { return String("C:\\Program Files"); }
    String CommonProgramFilesFolder() override { return String("C:\\Program Files\\Common Files"); }
};

}  // namespace

std::string MakeTestStub(int32_t markerVersion, int sections, int tableRoom)
{
    if (markerVersion == kNoMarker)
        return test_pe::MakeImage(sections, tableRoom);
    std::string image = test_pe::MakeImage(sections, tableRoom + 1);
    uint32_t rva = test_pe::kSectionAlignment * static_cast<uint32_t>(sections + 1);
    size_t entry = kSectionTable + static_cast<size_t>(sections) * kPeSectionEntrySize;
    memcpy(&image[entry], ".rsrc", 5);
    Put32(image, entry + 8, test_pe::kFileAlignment);
    Put32(image, entry + 12, rva);
    Put32(image, entry + 16, test_pe::kFileAlignment);
    Put32(image, entry + 20, static_cast<uint32_t>(image.size()));
    Put32(image, entry + 36, 0x40000040);
    Put16(image, kSectionCountField, static_cast<uint16_t>(sections + 1));
    Put32(image, kSizeOfImageField, rva + test_pe::kSectionAlignment);
    Put32(image, kResourceDirectoryField, rva);
    Put32(image, kResourceDirectoryField + 4, 0x84);
    return image + MarkerResources(rva, markerVersion);
}

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "ostrivane-builder-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const char* made = mkdtemp(buffer.data());
    path_ = made ? made : "";
    EXPECT_FALSE(path_.empty());
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    if (!path_.empty())
        fs::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    fs::path path = fs::path(path_) / name;
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    return fs::exists(path, ignored);
}

InstallScript ReadBackScript(const Project& project, int* code)
{
    ArchiveWriter writer;
    writer.script = project.script;
    String block = writer.DecodedScript();
    InstallScript script;
    QuietHost host;
    int result = ReadInstallScript(block, BlockChecksum(block), script, host);
    if (code)
        *code = result;
    else
        EXPECT_EQ(result, 0);
    return script;
}

ToolRun RunTool(const std::vector<std::string>& arguments)
{
    TempFolder streams;
    std::string command = "timeout 60 " + ShellQuote(OST_BUILDER_PATH);
    for (const std::string& a : arguments)
        command += " " + ShellQuote(a);
    command += " >" + ShellQuote(streams / "out") + " 2>" + ShellQuote(streams / "err");
    ToolRun run;
    int status = system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(streams / "out");
    run.err = ReadFile(streams / "err");
    return run;
}

const Json& Json::operator[](const std::string& key) const
{
    static const Json kMissing;
    auto it = fields.find(key);
    return it == fields.end() ? kMissing : it->second;
}

bool ParseJson(const std::string& text, Json& out)
{
    JsonParser parser(text);
    return parser.Parse(out);
}

}  // namespace builder_test
