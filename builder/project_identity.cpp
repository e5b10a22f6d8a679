// [identity]: the installer's own icon, version block texts and (from
// [product] administrator) the execution level of its manifest.  Texts that
// the project does not give come from [product].
#include "builder/project_identity.h"

#include "builder/installer_identity.h"
#include "builder/project_parts.h"
#include "builder/text_encoding.h"
#include "builder/version_block.h"

namespace {

// Messages of this file ("{}" takes the arguments in turn).
const char kErrIcon[] = "'icon': {} is not an icon file this builder can use: {}";
const char kErrVersion[] = "'{}' \"{}\" can't be a version number: each of its parts must be at most 65535";
const char kErrProductVersion[] =
    "'version' \"{}\" can't be the installer's version number (each part at most 65535); "
    "give [identity] file_version and product_version";
const char kErrApply[] = "can't write the installer's icon, version block and manifest into the stub: {}";
const char kDescriptionSuffix[] = " Setup";
const char kCopyrightPrefix[] = "Copyright (C) ";

// The project keys of the version texts, in IdentityText order.
const char* const kTextKeys[kIdentityTextCount] = {"product_name",    "company_name",    "file_description",
                                                   "file_version",    "product_version", "legal_copyright",
                                                   "original_filename"};

}  // namespace

void ReadIdentity(ProjectReading& r, TomlSection& root)
{
    const InstallScript& s = r.project->script;
    InstallerIdentity& identity = r.project->identity;
    auto utf8 = [&r](const String& text) { return CodePageToUtf8(text.Text(), r.codePage); };
    const std::string name = utf8(s.productName);
    const std::string publisher = utf8(s.publisher);
    const std::string version = utf8(s.productVersion);
    identity.texts[kIdentityProductName] = name;
    identity.texts[kIdentityCompanyName] = publisher;
    identity.texts[kIdentityFileDescription] = name + kDescriptionSuffix;
    identity.texts[kIdentityFileVersion] = version;
    identity.texts[kIdentityProductVersion] = version;
    identity.texts[kIdentityLegalCopyright] = publisher.empty() ? std::string() : kCopyrightPrefix + publisher;
    identity.level = ExecutionLevelFor(s.adminRequirement);

    std::unique_ptr<TomlSection> table;
    bool given[kIdentityTextCount] = {};
    if (root.Table("identity", table)) {
        TomlSection& t = *table;
        std::string icon;
        if (t.FilePath("icon", icon)) {
            std::string problem;
            if (!ParseIconFile(ReadWholeFile(icon, r.context, t.LineOf("icon")), identity.icon, problem))
                t.Fail("icon", Fill(kErrIcon, {icon, problem}));
        }
        for (int i = 0; i < kIdentityTextCount; ++i)
            given[i] = t.Text(kTextKeys[i], identity.texts[i]);
        uint32_t high = 0, low = 0;
        for (int i : {kIdentityFileVersion, kIdentityProductVersion})
            if (given[i] && !VersionNumbers(identity.texts[i], high, low))
                t.Fail(kTextKeys[i], Fill(kErrVersion, {kTextKeys[i], identity.texts[i]}));
        t.Finish();
    }
    uint32_t high = 0, low = 0;
    if ((!given[kIdentityFileVersion] || !given[kIdentityProductVersion]) && !VersionNumbers(version, high, low)) {
        std::unique_ptr<TomlSection> product;
        root.Table("product", product);
        product->Fail("version", Fill(kErrProductVersion, {version}));
    }
    r.project->originalFilenameGiven = given[kIdentityOriginalFilename];
}

bool ApplyProjectIdentity(const Project& project, const std::string& outputPath, std::string& stub,
                          std::string& error)
{
    InstallerIdentity identity = project.identity;
    if (!project.originalFilenameGiven) {
        size_t slash = outputPath.find_last_of("/\\");
        identity.texts[kIdentityOriginalFilename] = slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
    }
    std::string problem;
    if (!ApplyInstallerIdentity(identity, stub, problem)) {
        error = Fill(kErrApply, {problem});
        return false;
    }
    return true;
}
