// Strict RFC 4648 Base64 (standard alphabet, '=' padding to a multiple of four, no white space,
// no set bits after the last encoded byte).
#pragma once

#include "result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

// The decoded bytes, or a reason that names the fault.
Result<std::string> decodeBase64(std::string_view text);
// The same into a byte vector, for bytes that go on as bytes (no second copy of a large document).
Result<std::vector<std::uint8_t>> decodeBase64Bytes(std::string_view text);
std::string encodeBase64(std::string_view bytes);

}  // namespace rv
