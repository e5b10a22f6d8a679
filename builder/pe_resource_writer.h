// pe_resource_writer.h - writing the resources of a PE executable.
//
// Offers BuildResourceDirectory, the bytes of a resource section (the
// three-level directory in the order the loader searches it, names, data
// entries and data, nothing time- or machine-dependent in it), and
// ReplacePeResources, which puts such a section in place of an image's own:
// the resource section is rebuilt at its address, the sections behind it
// (only the base relocations may follow) move up, and the header's sizes,
// data directories and checksum follow.  Reads with pe_resources.h;
// portable.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "builder/pe_resources.h"

// The section bytes for `resources`, laid out for a section that starts at
// `sectionRva` (data entries hold addresses).  False with a reason when two
// resources share type, name and language.
bool BuildResourceDirectory(const std::vector<PeResource>& resources, uint32_t sectionRva, std::string& out,
                            std::string& error);

// `image` with its resources replaced by `resources`.  False with a reason
// when the image can't take it: no resources of its own, resources that
// share a section with other data, a section other than the base
// relocations behind them, a certificate, a symbol table or a data
// directory behind them.
bool ReplacePeResources(const std::string& image, const std::vector<PeResource>& resources, std::string& out,
                        std::string& error);
