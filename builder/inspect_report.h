// inspect_report.h - what `ostrivane inspect` shows of an installer: the
// archive header, every script field by name with ProductFlags and
// InstallOptions as words, the lists, the languages and their texts, and
// the file table; as readable lines or as JSON.
#pragma once

#include <string>

#include "builder/installer_reader.h"

std::string InstallerReport(const std::string& path, const InstallerContents& contents, bool json);
