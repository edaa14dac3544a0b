#include "base64.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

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

namespace {

template <class Out>
Result<Out> decodeInto(std::string_view text) {
    using R = Result<Out>;
    const std::size_t n = text.size();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // A foreign character is the first fault named, before the length and the padding.
    auto foreign = [&]() -> std::optional<R> {
        for (std::size_t i = 0; i < n; ++i)
            if (kValue[in[i]] < 0 && in[i] != '=')
                return R::failure("invalid character " + describeChar(in[i]) + " at offset " + std::to_string(i));
        return std::nullopt;
    };
    if (n % 4 != 0) {
        if (auto fault = foreign()) return std::move(*fault);
        return R::failure("invalid length " + std::to_string(n) + ": not a multiple of 4 (missing padding?)");
    }
    std::size_t pad = 0;
    while (pad < n && pad < 3 && text[n - 1 - pad] == '=') ++pad;
    if (pad > 2) {
        if (auto fault = foreign()) return std::move(*fault);
        return R::failure("invalid padding: '=' may only end the text, at most twice");
    }
    const std::size_t body = n - pad;

    // One pass: every group of four is decoded and checked together (a character outside the
    // alphabet has the top bit set in the table); the first fault found is described afterwards.
    Out out;
    out.resize(n / 4 * 3 - pad);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    const std::size_t whole = body / 4 * 4;
    std::int32_t bad = 0;
    for (std::size_t i = 0; i < whole; i += 4) {
        const std::int32_t a = kValue[in[i]], b = kValue[in[i + 1]], c = kValue[in[i + 2]], d = kValue[in[i + 3]];
        bad |= a | b | c | d;
        const std::uint32_t v = (static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
                                (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d);
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    for (std::size_t i = whole; i < body; ++i) bad |= kValue[in[i]];
    if (bad < 0) {
        if (auto fault = foreign()) return std::move(*fault);
        return R::failure("invalid padding: '=' may only end the text, at most twice");
    }
    if (pad > 0) {
        // The last data character may only carry bits that belong to a decoded byte.
        const std::size_t last = body - 1;
        const int unused = pad == 1 ? 0x03 : 0x0F;
        if (kValue[in[last]] & unused)
            return R::failure("invalid last character " + describeChar(in[last]) + " at offset " +
                              std::to_string(last) + ": non-zero trailing bits");
        const std::uint32_t a = kValue[in[whole]], b = kValue[in[whole + 1]];
        const std::uint32_t c = pad == 1 ? static_cast<std::uint32_t>(kValue[in[whole + 2]]) : 0;
        const std::uint32_t v = (a << 18) | (b << 12) | (c << 6);
        *o++ = static_cast<unsigned char>(v >> 16);
        if (pad == 1) *o++ = static_cast<unsigned char>(v >> 8);
    }
    return R::success(std::move(out));
}

}  // namespace

Result<std::string> decodeBase64(std::string_view text) { return decodeInto<std::string>(text); }

Result<std::vector<std::uint8_t>> decodeBase64Bytes(std::string_view text) {
    return decodeInto<std::vector<std::uint8_t>>(text);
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
