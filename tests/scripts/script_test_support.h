#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace zorvathan::script_testing {

// A shell script that only its owner may run, in place of a real command.
inline void writeScript(const std::filesystem::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

}  // namespace zorvathan::script_testing
