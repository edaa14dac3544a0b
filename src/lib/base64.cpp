#include "base64.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace rv {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeTable() {
    std::array<std::int8_t, 256> t {};
    for (auto& v : t) v = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kValue = makeTable();

std::string describeChar(unsigned char c) {
    char buf[32];
    if (c >= 0x21 && c < 0x7F)
        std::snprintf(buf, sizeof buf, "'%c' (0x%02X)", c, c);
    else
        std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
    return buf;
}

}  // namespace

Result<std::string> decodeBase64(std::string_view text) {
    using R = Result<std::string>;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (kValue[c] < 0 && c != '=')
            return R::failure("invalid character " + describeChar(c) + " at offset " + std::to_string(i));
    }
    if (n % 4 != 0)
        return R::failure("invalid length " + std::to_string(n) + ": not a multiple of 4 (missing padding?)");
    std::size_t pad = 0;
    while (pad < n && text[n - 1 - pad] == '=') ++pad;
    if (pad > 2 || text.find('=') < n - pad)
        return R::failure("invalid padding: '=' may only end the text, at most twice");
    if (pad > 0) {
        // The last data character may only carry bits that belong to a decoded byte.
        const std::size_t last = n - pad - 1;
        const int unused = pad == 1 ? 0x03 : 0x0F;
        if (kValue[static_cast<unsigned char>(text[last])] & unused)
            return R::failure("invalid last character " + describeChar(static_cast<unsigned char>(text[last])) +
                              " at offset " + std::to_string(last) + ": non-zero trailing bits");
    }

    std::string out;
    out.resize(n / 4 * 3 - pad);
    std::size_t o = 0;
    for (std::size_t i = 0; i < n; i += 4) {
        const std::uint32_t a = kValue[static_cast<unsigned char>(text[i])];
        const std::uint32_t b = kValue[static_cast<unsigned char>(text[i + 1])];
        const bool lastGroup = i + 4 == n;
        const std::uint32_t c = lastGroup && pad == 2 ? 0 : kValue[static_cast<unsigned char>(text[i + 2])];
        const std::uint32_t d = lastGroup && pad >= 1 ? 0 : kValue[static_cast<unsigned char>(text[i + 3])];
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
        out[o++] = static_cast<char>(v >> 16);
        if (o < out.size()) out[o++] = static_cast<char>((v >> 8) & 0xFF);
        if (o < out.size()) out[o++] = static_cast<char>(v & 0xFF);
    }
    return R::success(std::move(out));
}

std::string encodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace rv
