// Files the user exports (CSV text, PDF bytes) at a path chosen in the save dialog.
#pragma once

#include "result.h"

#include <string>

namespace rv {

Status write_text_file(const std::string& path, const std::string& content);
Status write_binary_file(const std::string& path, const std::string& base64Content);

}  // namespace rv
