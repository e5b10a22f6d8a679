// project_error.h - the one kind of error a project file gives: a message
// tied to a file and line, shown as "file:line: message"; and Fill, which
// makes a message from a pattern of the module's text table.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// A message from a pattern: each "{}" takes the next argument in turn.
inline std::string Fill(const char* pattern, const std::vector<std::string>& args)
{
    std::string out;
    auto next = args.begin();
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '{' && p[1] == '}' && next != args.end()) {
            out += *next++;
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

class ProjectError : public std::runtime_error {
public:
    ProjectError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(Format(file, line, message)), file_(file), line_(line), message_(message) {}

    const std::string& File() const { return file_; }
    int Line() const { return line_; }
    const std::string& Message() const { return message_; }

private:
    static std::string Format(const std::string& file, int line, const std::string& message)
    {
        return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
    }

    std::string file_;
    int line_;
    std::string message_;
};
