// report_writer.h - the output of inspect: one walk over named values that
// prints either readable "name: value" lines or JSON.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

class ReportWriter {
public:
    explicit ReportWriter(bool json) : json_(json) {}

    void BeginObject(const char* name);   // name null inside arrays and at the top
    void EndObject();
    void BeginArray(const char* name);
    void EndArray();

    void Text(const char* name, const std::string& value);
    void Number(const char* name, long long value);
    void Real(const char* name, double value);
    void Bool(const char* name, bool value);
    void Words(const char* name, const std::vector<std::string>& words);

    std::string Result() const { return out_ + (json_ ? "\n" : ""); }

private:
    void Key(const char* name);
    void Indent();
    static std::string Quote(const std::string& text);

    bool json_;
    std::string out_;
    std::vector<bool> first_;     // per open level: nothing written yet
    std::vector<bool> isArray_;
    bool glue_ = false;           // text output: the next value follows a dash
};
