#pragma once
// The asset table: the interface's built files, Brotli-compressed into the program at build time.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rv {

struct AssetEntry {
    const char* path;          // absolute, starts with "/"
    const unsigned char* data; // Brotli stream
    std::size_t size;
};

struct Asset {
    std::string path;      // the entry that answered
    std::string mediaType; // from the extension
    std::string body;      // decompressed content
};

/** The table generated from the interface build. */
std::span<const AssetEntry> builtinAssets();

/** Media type by file extension (html, js, css, svg, …); "application/octet-stream" otherwise. */
std::string mediaTypeFor(std::string_view path);

/**
 * Resolves a request path against a table, first hit wins: the path itself, the path + ".html",
 * the path + "/index.html", then "/index.html" — so a reload on a route such as "/finance" gets
 * the entry page. Query and fragment must already be stripped. Returns nothing only when the
 * table has no entry page either, or an entry cannot be decompressed.
 */
std::optional<Asset> resolveAsset(std::span<const AssetEntry> table, std::string_view path);

/** Decompresses one Brotli stream; nothing when the stream is damaged. */
std::optional<std::string> brotliDecompress(const unsigned char* data, std::size_t size);

} // namespace rv
