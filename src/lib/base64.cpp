#include "base64.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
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


// Sixteen characters (or twelve bytes) at a time with SSSE3's byte shuffles, where the processor has
// them: whole databases pass through here at every start and every quit. The table code below stays
// the reference, and handles the tail, every fault and other processors.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define RV_BASE64_SSSE3 1
#include <immintrin.h>

bool hasSsse3() {
    static const bool yes = __builtin_cpu_supports("ssse3");
    return yes;
}

// Decodes whole blocks of sixteen characters from `in` into `out` until `blocks` are done or a block
// holds a character outside the alphabet (padding included); returns the blocks decoded.
__attribute__((target("ssse3"))) std::size_t decodeBlocks(const unsigned char* in, std::size_t blocks, unsigned char* out) {
    // A character is in the alphabet when the classes of its low and high nibbles share no bit.
    const __m128i lutLo = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i lutHi = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    // What to add to a character to get its value, by its high nibble ('/' moved to a slot of its own).
    const __m128i lutRoll = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i slash = _mm_set1_epi8(0x2F);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    std::size_t b = 0;
    for (; b < blocks; ++b) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * b));
        const __m128i hiNibbles = _mm_and_si128(_mm_srli_epi32(text, 4), nibble);
        const __m128i loNibbles = _mm_and_si128(text, nibble);
        const __m128i lo = _mm_shuffle_epi8(lutLo, loNibbles);
        const __m128i hi = _mm_shuffle_epi8(lutHi, hiNibbles);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(lo, hi), _mm_setzero_si128())) != 0xFFFF) break;
        const __m128i isSlash = _mm_cmpeq_epi8(text, slash);
        const __m128i roll = _mm_shuffle_epi8(lutRoll, _mm_add_epi8(isSlash, hiNibbles));
        const __m128i values = _mm_add_epi8(text, roll);
        // Four six-bit values to three bytes: pairs merged, then pairs of pairs, then put in order.
        const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        const __m128i quads = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        const __m128i bytes = _mm_shuffle_epi8(quads, order);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 12 * b), bytes);
        const int rest = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 8));
        std::memcpy(out + 12 * b + 8, &rest, 4);
    }
    return b;
}

// Encodes `blocks` groups of twelve bytes into sixteen characters each; reads four bytes beyond each
// group, so the caller leaves them in bounds.
__attribute__((target("ssse3"))) void encodeBlocks(const unsigned char* in, std::size_t blocks, char* out) {
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i shiftLut = _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                           '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    for (std::size_t b = 0; b < blocks; ++b) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12 * b));
        v = _mm_shuffle_epi8(v, spread);
        const __m128i t0 = _mm_and_si128(v, _mm_set1_epi32(0x0fc0fc00));
        const __m128i t1 = _mm_mulhi_epu16(t0, _mm_set1_epi32(0x04000040));
        const __m128i t2 = _mm_and_si128(v, _mm_set1_epi32(0x003f03f0));
        const __m128i t3 = _mm_mullo_epi16(t2, _mm_set1_epi32(0x01000010));
        const __m128i indices = _mm_or_si128(t1, t3);
        __m128i reduced = _mm_subs_epu8(indices, _mm_set1_epi8(51));
        const __m128i letters = _mm_cmpgt_epi8(_mm_set1_epi8(26), indices);
        reduced = _mm_or_si128(reduced, _mm_and_si128(letters, _mm_set1_epi8(13)));
        const __m128i text = _mm_add_epi8(indices, _mm_shuffle_epi8(shiftLut, reduced));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * b), text);
    }
}
#endif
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
    std::size_t i = 0;
#ifdef RV_BASE64_SSSE3
    if (hasSsse3()) {
        const std::size_t done = decodeBlocks(in, whole / 16, o);
        i = done * 16;
        o += done * 12;
    }
#endif
    for (; i < whole; i += 4) {
        const std::int32_t a = kValue[in[i]], b = kValue[in[i + 1]], c = kValue[in[i + 2]], d = kValue[in[i + 3]];
        bad |= a | b | c | d;
        const std::uint32_t v = (static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
                                (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d);
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    for (std::size_t j = whole; j < body; ++j) bad |= kValue[in[j]];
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
    // Written through a pointer into a buffer sized once: the host encodes whole databases.
    std::string out((bytes.size() + 2) / 3 * 4, '\0');
    auto* o = out.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
#ifdef RV_BASE64_SSSE3
    if (hasSsse3() && bytes.size() >= 16) {
        const std::size_t blocks = (bytes.size() - 4) / 12;
        encodeBlocks(in, blocks, o);
        i = blocks * 12;
        o += blocks * 16;
    }
#endif
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = kAlphabet[(v >> 6) & 63];
        o[3] = kAlphabet[v & 63];
        o += 4;
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t v = std::uint32_t{in[i]} << 16;
        if (rest == 2) v |= std::uint32_t{in[i + 1]} << 8;
        o[0] = kAlphabet[v >> 18];
        o[1] = kAlphabet[(v >> 12) & 63];
        o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        o[3] = '=';
    }
    return out;
}

}  // namespace rv
