// project_schema.h - the JSON Schema of the project file.
//
// Offers ProjectSchemaJson: the key tree of project_keys.h written as a
// JSON Schema (draft 4) that TOML editors use to complete and check project
// files: every table and key with its type, range, words and meaning,
// required keys, and no keys beside the declared ones.  Made from the same
// tree the reader checks its keys against, so it cannot describe another
// file format than the one the builder reads.
#pragma once

#include <string>

std::string ProjectSchemaJson();
