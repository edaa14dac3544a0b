#include "assets.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace rv {

std::string mediaTypeFor(std::string_view path)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const std::string_view ext = path.substr(dot);
        for (const auto& [e, type] : kTypes)
            if (e == ext)
                return std::string(type);
    }
    return "application/octet-stream";
}

std::optional<std::string> brotliDecompress(const unsigned char* data, std::size_t size)
{
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state)
        return std::nullopt;
    std::string out;
    std::array<uint8_t, 64 * 1024> buf{};
    size_t availIn = size;
    const uint8_t* next = data;
    BrotliDecoderResult r = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        size_t availOut = buf.size();
        uint8_t* outPtr = buf.data();
        r = BrotliDecoderDecompressStream(state, &availIn, &next, &availOut, &outPtr, nullptr);
        out.append(reinterpret_cast<const char*>(buf.data()), buf.size() - availOut);
    }
    BrotliDecoderDestroyInstance(state);
    if (r != BROTLI_DECODER_RESULT_SUCCESS)
        return std::nullopt;
    return out;
}

std::optional<Asset> resolveAsset(std::span<const AssetEntry> table, std::string_view path)
{
    const std::string p(path);
    const std::string candidates[] = {p, p + ".html", p + (p.ends_with('/') ? "index.html" : "/index.html"),
                                      "/index.html"};
    for (const auto& c : candidates) {
        for (const auto& e : table) {
            if (c == e.path) {
                auto body = brotliDecompress(e.data, e.size);
                if (!body)
                    return std::nullopt;
                return Asset{c, mediaTypeFor(c), std::move(*body)};
            }
        }
    }
    return std::nullopt;
}

} // namespace rv
