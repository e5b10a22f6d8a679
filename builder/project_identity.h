// project_identity.h - the project's identity written into a stub.
//
// Offers ApplyProjectIdentity: the identity the project read from
// [identity] and [product] (project.h), with OriginalFilename taken from the
// installer's file name unless the project gives one, written into the
// stub's resources (installer_identity.h).
#pragma once

#include <string>

#include "builder/project.h"

// False with a reason when the stub's resources can't take it.
bool ApplyProjectIdentity(const Project& project, const std::string& outputPath, std::string& stub,
                          std::string& error);
