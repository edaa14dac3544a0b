/*
 * Validates, repairs and classifies UTF-8 text, routing every decision through one decoder that
 * applies the strict well-formed byte ranges for each lead byte. isValidUtf8 skips ASCII eight
 * bytes at a time before it falls back to the decoder. utf8Lossy uses the validator as a quick
 * exit and otherwise rebuilds the text, one U+FFFD for each broken run. isBlank decodes code
 * points and tests each against a fixed whitespace list. The decoder reads p[0] unconditionally,
 * so every caller must pass at least one byte.
 */
#include "text.h"

#include <cstdint>
#include <cstring>

namespace rv {
namespace {

// Length of the well-formed sequence at p, or 0; `matched` receives how many bytes of a broken
// sequence were still plausible, so that each broken run becomes a single U+FFFD.
std::size_t sequenceLength(const unsigned char* p, std::size_t n, std::size_t& matched, char32_t* cp = nullptr) {
    const unsigned char b0 = p[0];
    matched = 1;
    if (b0 < 0x80) {
        if (cp) *cp = b0;
        return 1;
    }
    std::size_t width;
    // The default continuation range is 80..BF; only the second byte's range is narrowed below.
    unsigned char lo = 0x80, hi = 0xBF;
    // Lead bytes 80..C1 fall to the final else: C0 and C1 could only start overlong two-byte
    // forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        width = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        width = 3;
        // E0 needs a second byte of A0 or more to rule out overlong forms; ED stops at 9F so
        // surrogates U+D800..U+DFFF are rejected.
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        width = 4;
        // F0 needs 90 or more (overlong otherwise); F4 stops at 8F so nothing above U+10FFFF
        // decodes.
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < width; ++i) {
        // A sequence cut off by the end still reports its plausible prefix, e.g. a trailing "E2
        // 82" gives matched 2 and becomes one U+FFFD.
        if (i >= n) return 0;
        const unsigned char lower = i == 1 ? lo : 0x80;
        const unsigned char upper = i == 1 ? hi : 0xBF;
        if (p[i] < lower || p[i] > upper) return 0;
        // On a later failure the caller skips exactly these bytes, and the offending byte is
        // examined again as a new lead.
        matched = i + 1;
    }
    if (cp) {
        // Example: E2 82 AC gives 0x2, then (0x2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
        char32_t v = b0 & (width == 2 ? 0x1F : width == 3 ? 0x0F : 0x07);
        for (std::size_t i = 1; i < width; ++i) v = (v << 6) | (p[i] & 0x3F);
        *cp = v;
    }
    return width;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view bytes) {
    // The decoder reads the first byte without checking, so empty input must stop here.
    if (bytes.empty()) return 0;
    std::size_t matched;
    return sequenceLength(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), matched);
}

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Database texts are megabytes of mostly ASCII: skip it eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            // Any byte with its high bit set ends the fast path, and the bytes are then checked
            // one by one.
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        std::size_t matched;
        const std::size_t len = sequenceLength(p + i, n - i, matched);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string utf8Lossy(std::string_view bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 16);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t matched;
        const std::size_t len = sequenceLength(p + i, n - i, matched);
        if (len == 0) {
            // Advancing by matched, which is at least 1, guarantees progress and folds each
            // plausible-but-broken run into a single replacement.
            out += "\xEF\xBF\xBD";
            i += matched;
        } else {
            out.append(bytes.data() + i, len);
            i += len;
        }
    }
    return out;
}

bool isBlank(std::string_view utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t matched;
        char32_t c = 0;
        const std::size_t len = sequenceLength(p + i, n - i, matched, &c);
        // Malformed bytes make the text non-blank; an empty text never enters the loop and counts
        // as blank.
        if (len == 0) return false;
        const bool space = (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
                           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
                           c == 0x205F || c == 0x3000;
        if (!space) return false;
        i += len;
    }
    return true;
}

}  // namespace rv
