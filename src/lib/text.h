// UTF-8 helpers for texts that cross the command boundary.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rv {

bool isValidUtf8(std::string_view bytes);

// Length of the well-formed UTF-8 sequence that `bytes` starts with (1 for ASCII), or 0 when it
// starts with a broken one or is empty.
std::size_t utf8SequenceLength(std::string_view bytes);

// Replaces every invalid sequence with U+FFFD, as the host does for paths it cannot convert.
std::string utf8Lossy(std::string_view bytes);

// True when the text is empty or holds only characters with the Unicode White_Space property.
bool isBlank(std::string_view utf8);

inline bool containsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace rv
