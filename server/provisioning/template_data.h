// The data a new company database receives, carried inside the host's binary: the template database
// (an SQLite file) and the data files of server/provisioning/data. The build generates the definitions
// (template_data.cpp in the build folder) from that folder.
#pragma once

#include <optional>
#include <string_view>

namespace vz {

// The bytes of the SQLite template database (server/provisioning/data/template).
std::string_view TemplateDatabaseBytes();

// A data file by its path below server/provisioning/data ("default_rows/ztk.csv",
// "print_forms/pgd.xml"); std::nullopt for a path the build did not carry.
std::optional<std::string_view> EmbeddedDataFile(std::string_view path);

}  // namespace vz
