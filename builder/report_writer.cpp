// Readable and JSON output of inspect.
#include "builder/report_writer.h"

#include <stdio.h>

std::string ReportWriter::Quote(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        unsigned char b = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (b < 0x20) {
                char buffer[8];
                snprintf(buffer, sizeof buffer, "\\u%04x", b);
                out += buffer;
            } else {
                out.push_back(c);
            }
        }
    }
    return out + "\"";
}

void ReportWriter::Indent()
{
    out_ += "\n";
    out_.append(2 * first_.size(), ' ');
}

void ReportWriter::Key(const char* name)
{
    if (json_) {
        if (!first_.empty()) {
            if (!first_.back())
                out_ += ",";
            first_.back() = false;
            Indent();
        }
        if (name && !isArray_.empty() && !isArray_.back())
            out_ += Quote(name) + ": ";
        return;
    }
    if (!first_.empty())
        first_.back() = false;
    if (glue_) {
        glue_ = false;
    } else {
        if (!out_.empty())
            out_ += "\n";
        out_.append(2 * (first_.empty() ? 0 : first_.size() - 1), ' ');
    }
    if (!isArray_.empty() && isArray_.back())
        out_ += "- ";
    if (name)
        out_ += std::string(name) + ": ";
}

void ReportWriter::BeginObject(const char* name)
{
    if (json_) {
        Key(name);
        out_ += "{";
    } else if (name || (!isArray_.empty() && isArray_.back())) {
        bool element = !isArray_.empty() && isArray_.back();
        Key(name);
        // The first value of an array element follows its dash.
        glue_ = element;
    }
    first_.push_back(true);
    isArray_.push_back(false);
}

void ReportWriter::EndObject()
{
    bool empty = first_.back();
    first_.pop_back();
    isArray_.pop_back();
    if (json_) {
        if (!empty)
            Indent();
        out_ += "}";
    }
}

void ReportWriter::BeginArray(const char* name)
{
    Key(name);
    if (json_)
        out_ += "[";
    first_.push_back(true);
    isArray_.push_back(true);
}

void ReportWriter::EndArray()
{
    bool empty = first_.back();
    first_.pop_back();
    isArray_.pop_back();
    if (json_) {
        if (!empty)
            Indent();
        out_ += "]";
    } else if (empty) {
        out_ += "(none)";
    }
}

void ReportWriter::Text(const char* name, const std::string& value)
{
    Key(name);
    out_ += json_ ? Quote(value) : (value.find_first_of("\r\n") == std::string::npos ? value : Quote(value));
}

void ReportWriter::Number(const char* name, long long value)
{
    Key(name);
    out_ += std::to_string(value);
}

void ReportWriter::Real(const char* name, double value)
{
    Key(name);
    char buffer[32];
    snprintf(buffer, sizeof buffer, "%.15g", value);
    out_ += buffer;
}

void ReportWriter::Bool(const char* name, bool value)
{
    Key(name);
    out_ += value ? "true" : "false";
}

void ReportWriter::Words(const char* name, const std::vector<std::string>& words)
{
    if (!json_) {
        std::string joined;
        for (size_t i = 0; i < words.size(); ++i)
            joined += (i ? ", " : "") + words[i];
        Text(name, joined.empty() ? "(none)" : joined);
        return;
    }
    BeginArray(name);
    for (const std::string& w : words)
        Text(nullptr, w);
    EndArray();
}
