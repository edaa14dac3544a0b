// A JSON reader and string writer for texts of tens to hundreds of megabytes: request lines carry the
// whole database text, so string bodies are scanned and copied in bulk instead of byte by byte.
// Values come out as nlohmann::json with the same typing nlohmann's own parser gives.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rv::fastjson {

// Containers nested deeper than this are refused, so hostile input cannot exhaust the stack.
inline constexpr std::size_t kMaxDepth = 512;

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses one complete JSON text (white space around it allowed, a leading UTF-8 byte order mark
// skipped). Throws ParseError naming the byte offset and the fault.
nlohmann::json parse(std::string_view text);

// True when `text` is one complete JSON text, without building it. Not limited in depth.
bool accept(std::string_view text);

// Appends `text` as a JSON string literal, escaped as nlohmann's dump does without ensure_ascii;
// bytes that are not valid UTF-8 become U+FFFD as with error_handler_t::replace.
void appendQuoted(std::string& out, std::string_view text);

}  // namespace rv::fastjson
