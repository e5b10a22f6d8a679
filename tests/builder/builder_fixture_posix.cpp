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

const int kStubSections = 3;
const int kStubTableRoom = 4;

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

std::string MakeTestStub()
{
    return test_pe::MakeImage(kStubSections, kStubTableRoom);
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
