// Reading and writing version resources.
#include "builder/version_block.h"

#include "builder/text_encoding.h"

namespace {

// Messages of this file.
const char kErrDamaged[] = "the version resource is damaged";
const char kErrNotVersion[] = "the version resource does not start with VS_VERSION_INFO";
const char kErrFixed[] = "the version resource has no fixed file information";

const char kRootKey[] = "VS_VERSION_INFO";
const char kStringsKey[] = "StringFileInfo";
const char kVarsKey[] = "VarFileInfo";
const char kTranslationKey[] = "Translation";
const uint16_t kBinary = 0;
const uint16_t kText = 1;
const size_t kFixedSize = kFixedWordCount * 4;
const size_t kNodeHeader = 6;
const int kMaxDepth = 4;

uint16_t Get16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t Get32(const std::string& b, size_t at) { return Get16(b, at) | static_cast<uint32_t>(Get16(b, at + 2)) << 16; }

void Set16(std::string& b, size_t at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void Put16(std::string& b, uint16_t v)
{
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& b, uint32_t v)
{
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

size_t Aligned(size_t n) { return (n + 3) & ~size_t(3); }

void PadTo4(std::string& b)
{
    while (b.size() % 4)
        b.push_back('\0');
}

// UTF-8 to UTF-16LE bytes; malformed sequences become U+FFFD.
std::string Utf16(const std::string& text)
{
    std::u32string points;
    size_t bad = 0;
    if (!DecodeUtf8(text, points, bad)) {
        points.clear();
        for (unsigned char c : text)
            points.push_back(c < 0x80 ? c : 0xFFFD);
    }
    return ToUtf16Le(points);
}

// One node of the tree: header, key, value and children, each child
// starting on a 32-bit boundary.
struct Node {
    std::string key;       // UTF-8
    uint16_t type = 0;
    std::string value;     // raw bytes (UTF-16 for text nodes, without the terminator)
    std::vector<Node> children;
};

bool ParseNode(const std::string& b, size_t at, size_t end, int depth, Node& node, size_t& next)
{
    if (depth > kMaxDepth || at + kNodeHeader > end)
        return false;
    size_t length = Get16(b, at);
    uint16_t valueLength = Get16(b, at + 2);
    node.type = Get16(b, at + 4);
    if (length < kNodeHeader || at + length > end)
        return false;
    size_t nodeEnd = at + length;
    size_t p = at + kNodeHeader;
    std::string key;
    for (;; p += 2) {
        if (p + 2 > nodeEnd)
            return false;
        uint16_t c = Get16(b, p);
        if (c == 0)
            break;
        key.append(b, p, 2);
    }
    node.key = Utf16LeToUtf8(key);
    p = Aligned(p + 2);
    // Text nodes count their value in characters (some writers in bytes);
    // the value never reaches past the node.
    size_t valueBytes = node.type == kText ? size_t(valueLength) * 2 : valueLength;
    if (p > nodeEnd)
        p = nodeEnd;
    if (valueBytes > nodeEnd - p)
        valueBytes = nodeEnd - p;
    node.value = b.substr(p, valueBytes);
    if (node.type == kText) {
        while (node.value.size() >= 2 && Get16(node.value, node.value.size() - 2) == 0)
            node.value.resize(node.value.size() - 2);
        if (node.value.size() % 2)
            node.value.pop_back();
    }
    p = Aligned(p + valueBytes);
    // Some writers count padding after the last child into the parent.
    while (p + kNodeHeader <= nodeEnd && Get16(b, p) != 0) {
        Node child;
        size_t after = 0;
        if (!ParseNode(b, p, nodeEnd, depth + 1, child, after))
            return false;
        node.children.push_back(child);
        p = Aligned(after);
    }
    next = nodeEnd;
    return true;
}

std::string WriteNode(const std::string& key, uint16_t type, const std::string& value, uint16_t valueLength,
                      const std::vector<std::string>& children)
{
    std::string out(kNodeHeader, '\0');
    Set16(out, 2, valueLength);
    Set16(out, 4, type);
    out += Utf16(key);
    Put16(out, 0);
    if (!value.empty()) {
        PadTo4(out);
        out += value;
    }
    for (const std::string& child : children) {
        PadTo4(out);
        out += child;
    }
    Set16(out, 0, static_cast<uint16_t>(out.size()));
    return out;
}

}  // namespace

bool ParseVersionBlock(const std::string& bytes, VersionBlock& out, std::string& error)
{
    out = VersionBlock();
    out.strings.clear();
    out.translations.clear();
    Node root;
    size_t next = 0;
    if (!ParseNode(bytes, 0, bytes.size(), 0, root, next)) {
        error = kErrDamaged;
        return false;
    }
    if (root.key != kRootKey) {
        error = kErrNotVersion;
        return false;
    }
    if (root.value.size() < kFixedSize || Get32(root.value, 0) != out.fixed[kFixedSignature]) {
        error = kErrFixed;
        return false;
    }
    for (int i = 0; i < kFixedWordCount; ++i)
        out.fixed[i] = Get32(root.value, size_t(i) * 4);
    bool tableSeen = false;
    for (const Node& part : root.children) {
        if (part.key == kStringsKey && !tableSeen && !part.children.empty()) {
            const Node& table = part.children.front();
            tableSeen = true;
            out.tableKey = table.key;
            for (const Node& s : table.children)
                out.strings.emplace_back(s.key, Utf16LeToUtf8(s.value));
        } else if (part.key == kVarsKey) {
            for (const Node& var : part.children)
                if (var.key == kTranslationKey)
                    for (size_t i = 0; i + 4 <= var.value.size(); i += 4)
                        out.translations.push_back(Get32(var.value, i));
        }
    }
    return true;
}

std::string WriteVersionBlock(const VersionBlock& block)
{
    std::string fixed;
    for (uint32_t word : block.fixed)
        Put32(fixed, word);
    std::vector<std::string> strings;
    for (const auto& s : block.strings) {
        std::string value = Utf16(s.second);
        uint16_t characters = static_cast<uint16_t>(value.size() / 2 + 1);
        Put16(value, 0);
        strings.push_back(WriteNode(s.first, kText, value, characters, {}));
    }
    std::vector<std::string> parts;
    parts.push_back(WriteNode(kStringsKey, kText, "", 0, {WriteNode(block.tableKey, kText, "", 0, strings)}));
    if (!block.translations.empty()) {
        std::string value;
        for (uint32_t t : block.translations)
            Put32(value, t);
        std::string var = WriteNode(kTranslationKey, kBinary, value, static_cast<uint16_t>(value.size()), {});
        parts.push_back(WriteNode(kVarsKey, kText, "", 0, {var}));
    }
    return WriteNode(kRootKey, kBinary, fixed, static_cast<uint16_t>(kFixedSize), parts);
}

void SetVersionString(VersionBlock& block, const std::string& name, const std::string& value)
{
    for (size_t i = 0; i < block.strings.size(); ++i) {
        if (block.strings[i].first != name)
            continue;
        if (value.empty())
            block.strings.erase(block.strings.begin() + static_cast<std::ptrdiff_t>(i));
        else
            block.strings[i].second = value;
        return;
    }
    if (!value.empty())
        block.strings.emplace_back(name, value);
}

std::string VersionString(const VersionBlock& block, const std::string& name)
{
    for (const auto& s : block.strings)
        if (s.first == name)
            return s.second;
    return std::string();
}

bool VersionNumbers(const std::string& text, uint32_t& high, uint32_t& low)
{
    uint32_t parts[4] = {0, 0, 0, 0};
    size_t p = 0;
    for (int i = 0; i < 4 && p < text.size(); ++i) {
        uint32_t n = 0;
        size_t start = p;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
            n = n * 10 + static_cast<uint32_t>(text[p] - '0');
            if (n > 0xFFFF)
                return false;
            ++p;
        }
        if (p == start)
            break;
        parts[i] = n;
        if (p >= text.size() || text[p] != '.')
            break;
        ++p;
    }
    high = parts[0] << 16 | parts[1];
    low = parts[2] << 16 | parts[3];
    return true;
}
