// `ostrivane new`: the files of a new project.
#include "builder/new_command.h"

#include <stdio.h>

#include <filesystem>
#include <fstream>

#include "builder/project_error.h"
#include "builder/project_schema.h"
#include "builder/text_encoding.h"

namespace fs = std::filesystem;

namespace {

const int kExitOk = 0;
const int kExitIo = 1;
const int kExitUsage = 2;
const int kProjectCodePage = 1252;

const char kSchemaFileName[] = "project-file.schema.json";
const char kPayloadFolder[] = "payload";
const char kReadmeName[] = "readme.txt";

// Messages of this file ("{}" takes the arguments in turn).
const char kErrEmptyName[] = "ostrivane new: the product name is empty\n";
const char kErrNameCharacters[] =
    "ostrivane new: \"{}\" can't name a product's file: leave out / \\ : * ? \" < > | and control characters\n";
const char kErrNameCodePage[] = "ostrivane new: \"{}\" has a character the installer's code page lacks ({})\n";
const char kErrTaken[] = "ostrivane new: {} already exists and is not an empty folder; nothing written\n";
const char kErrCantWrite[] = "ostrivane new: can't write {}\n";
const char kMsgMade[] =
    "{}: a new project\n"
    "  build it:    ostrivane build {}\n"
    "  its files:   {}/ (every file in it is installed)\n"
    "  the schema:  {} (named by the project file's #:schema line for TOML editors)\n";

// The project file; "{}" takes in turn the name three times (comments),
// the name as a TOML text twice and the uninstaller's name as a TOML text.
const char kProjectText[] =
    "#:schema ./project-file.schema.json\n"
    "# The project of {}, made by `ostrivane new`.  Build the installer with\n"
    "#\n"
    "#   ostrivane build {}.toml\n"
    "#\n"
    "# which writes {}-setup.exe into the current folder (-o names another\n"
    "# file).  docs/project-file.md describes every table and key; the\n"
    "# #:schema line above lets TOML editors complete and check them.\n"
    "\n"
    "[product]\n"
    "name = {}\n"
    "version = \"1.0\"\n"
    "# publisher = \"Your Company\"\n"
    "# Relative: a folder below Program Files.\n"
    "install_folder = {}\n"
    "# \"required\" asks for administrator rights, \"none\" installs per user.\n"
    "administrator = \"required\"\n"
    "\n"
    "[installer]\n"
    "# No file times: two builds of the same files give the same installer.\n"
    "file_times = \"none\"\n"
    "\n"
    "# Flags that are not given keep their defaults (docs/project-file.md).\n"
    "[flags]\n"
    "uninstaller_start_menu_shortcut = true\n"
    "\n"
    "[uninstall]\n"
    "file_name = {}\n"
    "\n"
    "# Every file below payload/, keeping its folders.  To give a program a\n"
    "# Start-menu shortcut, name it in a [[file]] of its own (with\n"
    "# start_menu_shortcut = true and a caption) and narrow this glob so that\n"
    "# it does not take the program twice.\n"
    "[[file]]\n"
    "source = \"payload/**\"\n";

const char kReadmeText[] =
    "{} 1.0\r\n"
    "\r\n"
    "Every file in this folder is installed into the installation folder.\r\n"
    "Put your product's files here.\r\n";

// A TOML basic string holding `text`.
std::string TomlText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

bool WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out)
        return true;
    fputs(Fill(kErrCantWrite, {path.string()}).c_str(), stderr);
    return false;
}

bool FolderIsFree(const fs::path& folder)
{
    std::error_code error;
    if (!fs::exists(folder, error))
        return true;
    return fs::is_directory(folder, error) && fs::is_empty(folder, error);
}

}  // namespace

int RunNewCommand(const std::string& name, const std::string& folder)
{
    if (name.empty()) {
        fputs(kErrEmptyName, stderr);
        return kExitUsage;
    }
    // The name becomes the project file's name and the installation folder.
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::string("/\\:*?\"<>|").find(c) != std::string::npos) {
            fputs(Fill(kErrNameCharacters, {name}).c_str(), stderr);
            return kExitUsage;
        }
    }
    std::string stored, problem;
    if (!Utf8ToCodePage(name, kProjectCodePage, stored, problem)) {
        fputs(Fill(kErrNameCodePage, {name, problem}).c_str(), stderr);
        return kExitUsage;
    }

    fs::path base = folder.empty() ? fs::path(name) : fs::path(folder);
    if (!FolderIsFree(base)) {
        fputs(Fill(kErrTaken, {base.string()}).c_str(), stderr);
        return kExitIo;
    }
    std::error_code error;
    fs::create_directories(base / kPayloadFolder, error);
    if (error) {
        fputs(Fill(kErrCantWrite, {(base / kPayloadFolder).string()}).c_str(), stderr);
        return kExitIo;
    }
    fs::path project = base / (name + ".toml");
    std::string text = Fill(kProjectText, {name, name, name, TomlText(name), TomlText(name),
                                           TomlText("Uninstall " + name + ".exe")});
    if (!WriteFile(project, text) || !WriteFile(base / kSchemaFileName, ProjectSchemaJson()) ||
        !WriteFile(base / kPayloadFolder / kReadmeName, Fill(kReadmeText, {name}))) {
        // The folder was empty or missing: take back what was written.
        for (const fs::directory_entry& entry : fs::directory_iterator(base, error))
            fs::remove_all(entry.path(), error);
        return kExitIo;
    }
    printf("%s", Fill(kMsgMade, {base.string(), project.string(), (base / kPayloadFolder).string(),
                                 (base / kSchemaFileName).string()}).c_str());
    return kExitOk;
}
