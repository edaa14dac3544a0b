#include "fastjson.h"

#include "platform.h"
#include "text.h"

#include <cstdint>
#include <cstring>


namespace rv::fastjson {
namespace {

using nlohmann::json;

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// First byte in [p, end) that a string body cannot copy as is: '"', '\\', a control byte below
// 0x20, or the lead of a multi-byte UTF-8 sequence. Eight bytes at a time while none is found.
inline const char* findSpecial(const char* p, const char* end) {
    while (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        const std::uint64_t quote = w ^ (kOnes * '"');
        const std::uint64_t slash = w ^ (kOnes * '\\');
        const std::uint64_t flags =
            ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | ((w - kOnes * 0x20) & ~w) | w;
        if (flags & kHighs) break;
        p += 8;
    }
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return p;
    }
    return end;
}

// Length of the well-formed UTF-8 sequence at p (lead byte 0x80 or above), or 0.
inline std::size_t utf8Sequence(const char* p, const char* end) {
    return utf8SequenceLength(std::string_view(p, static_cast<std::size_t>(end - p)));
}

void appendUtf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Copying a run of many megabytes into fresh memory is dominated by page faults; on Linux, ask for
// huge pages for the destination first (a hint: without transparent huge pages nothing changes).
void appendLarge(std::string& s, const char* from, const char* to) {
    const auto n = static_cast<std::size_t>(to - from);
    constexpr std::size_t kLarge = std::size_t{8} << 20;
    if (n >= kLarge && s.capacity() - s.size() < n) {
        s.reserve(s.size() + n);
        platform::adviseLargeWrite(s.data() + s.size(), s.capacity() - s.size());
    }
    s.append(from, n);
}

struct TooDeep {};

// Recursive descent over one text. With `build` false it only checks, keeping nothing.
class Parser {
public:
    Parser(std::string_view text, bool build)
        : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()), m_build(build) {}

    json document() {
        if (m_end - m_p >= 3 && std::memcmp(m_p, "\xEF\xBB\xBF", 3) == 0) m_p += 3;
        skipSpace();
        json v = value(0);
        skipSpace();
        if (m_p != m_end) fail("unexpected content after the value");
        return v;
    }

private:
    [[noreturn]] void fail(const std::string& reason) const {
        throw ParseError("syntax error at byte " + std::to_string(m_p - m_begin) + ": " + reason);
    }

    void skipSpace() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) ++m_p;
    }

    json value(std::size_t depth) {
        if (m_p == m_end) fail("unexpected end of input; expected a value");
        switch (*m_p) {
            case '{': return object(depth + 1);
            case '[': return array(depth + 1);
            case '"': {
                ++m_p;
                std::string s = string();
                return m_build ? json(std::move(s)) : json();
            }
            case 't': return literal("true", json(true));
            case 'f': return literal("false", json(false));
            case 'n': return literal("null", json());
            default:
                if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9')) return number();
                fail("unexpected character; expected a value");
        }
    }

    json literal(std::string_view word, json v) {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0)
            fail("invalid literal");
        m_p += word.size();
        return v;
    }

    json object(std::size_t depth) {
        if (depth > kMaxDepth) throw TooDeep{};
        ++m_p;
        json obj = m_build ? json::object() : json();
        skipSpace();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            return obj;
        }
        for (;;) {
            if (m_p == m_end || *m_p != '"') fail("expected a member name");
            ++m_p;
            std::string key = string();
            skipSpace();
            if (m_p == m_end || *m_p != ':') fail("expected ':' after a member name");
            ++m_p;
            skipSpace();
            json v = value(depth);
            // A repeated name keeps its last value, as nlohmann does.
            if (m_build) obj.get_ref<json::object_t&>()[std::move(key)] = std::move(v);
            skipSpace();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                skipSpace();
                continue;
            }
            if (m_p < m_end && *m_p == '}') {
                ++m_p;
                return obj;
            }
            fail("expected ',' or '}' in an object");
        }
    }

    json array(std::size_t depth) {
        if (depth > kMaxDepth) throw TooDeep{};
        ++m_p;
        json arr = m_build ? json::array() : json();
        skipSpace();
        if (m_p < m_end && *m_p == ']') {
            ++m_p;
            return arr;
        }
        for (;;) {
            json v = value(depth);
            if (m_build) arr.get_ref<json::array_t&>().push_back(std::move(v));
            skipSpace();
            if (m_p < m_end && *m_p == ',') {
                ++m_p;
                skipSpace();
                continue;
            }
            if (m_p < m_end && *m_p == ']') {
                ++m_p;
                return arr;
            }
            fail("expected ',' or ']' in an array");
        }
    }

    // The body of a string literal, m_p just past its opening quote; runs without escapes are
    // checked in bulk and appended with one call each.
    std::string string() {
        std::string s;
        const char* run = m_p;
        for (;;) {
            const char* q = findSpecial(m_p, m_end);
            if (q == m_end) {
                m_p = q;
                fail("unterminated string");
            }
            const auto c = static_cast<unsigned char>(*q);
            if (c >= 0x80) {
                const std::size_t len = utf8Sequence(q, m_end);
                if (len == 0) {
                    m_p = q;
                    fail("invalid UTF-8 byte in a string");
                }
                m_p = q + len;
                continue;
            }
            if (m_build) appendLarge(s, run, q);
            m_p = q;
            if (c == '"') {
                ++m_p;
                return s;
            }
            if (c < 0x20) fail("control character in a string must be escaped");
            ++m_p;  // the backslash
            escape(s);
            run = m_p;
        }
    }

    void escape(std::string& s) {
        if (m_p == m_end) fail("unterminated escape");
        const char e = *m_p++;
        char plain;
        switch (e) {
            case '"': plain = '"'; break;
            case '\\': plain = '\\'; break;
            case '/': plain = '/'; break;
            case 'b': plain = '\b'; break;
            case 'f': plain = '\f'; break;
            case 'n': plain = '\n'; break;
            case 'r': plain = '\r'; break;
            case 't': plain = '\t'; break;
            case 'u': {
                std::uint32_t cp = hex4();
                if (cp >= 0xDC00 && cp <= 0xDFFF) fail("low surrogate without a high surrogate before it");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        fail("high surrogate must be followed by a low surrogate");
                    m_p += 2;
                    const std::uint32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("high surrogate must be followed by a low surrogate");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                if (m_build) appendUtf8(s, cp);
                return;
            }
            default: --m_p; fail("invalid escape");
        }
        if (m_build) s += plain;
    }

    std::uint32_t hex4() {
        if (m_end - m_p < 4) fail("\\u must be followed by four hexadecimal digits");
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_p[i];
            std::uint32_t d;
            if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
            else fail("\\u must be followed by four hexadecimal digits");
            v = (v << 4) | d;
        }
        m_p += 4;
        return v;
    }

    // The token is checked against the JSON grammar here; nlohmann converts it, so integers,
    // unsigned, floats, -0 and out-of-range values are typed exactly as its own parser types them.
    json number() {
        const char* start = m_p;
        auto digits = [&] {
            const char* d = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') ++m_p;
            return m_p != d;
        };
        if (*m_p == '-') ++m_p;
        if (m_p < m_end && *m_p == '0') {
            ++m_p;
        } else if (!digits()) {
            fail("invalid number");
        }
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (!digits()) fail("invalid number: expected a digit after '.'");
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) ++m_p;
            if (!digits()) fail("invalid number: expected a digit in the exponent");
        }
        try {
            json v = json::parse(start, m_p);
            return m_build ? v : json();
        } catch (const json::exception& e) {
            m_p = start;
            fail(e.what());
        }
    }

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    bool m_build;
};

}  // namespace

json parse(std::string_view text) {
    try {
        return Parser(text, true).document();
    } catch (const TooDeep&) {
        throw ParseError("nesting deeper than " + std::to_string(kMaxDepth) + " levels");
    }
}

bool accept(std::string_view text) {
    try {
        Parser(text, false).document();
        return true;
    } catch (const ParseError&) {
        return false;
    } catch (const TooDeep&) {
        // Rare and legitimate in a stored document: nlohmann's parser keeps its own stack.
        return json::accept(text);
    }
}

void appendQuoted(std::string& out, std::string_view text) {
    const std::size_t start = out.size();
    out.reserve(start + text.size() + 2);
    out += '"';
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* run = p;
    for (;;) {
        const char* q = findSpecial(p, end);
        if (q == end) break;
        const auto c = static_cast<unsigned char>(*q);
        if (c >= 0x80) {
            const std::size_t len = utf8Sequence(q, end);
            if (len == 0) {
                // Not UTF-8: leave the replacement of broken sequences to nlohmann, exactly as before.
                out.resize(start);
                out += json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
                return;
            }
            p = q + len;
            continue;
        }
        out.append(run, q);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                static const char hex[] = "0123456789abcdef";
                const char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                out.append(u, 6);
            }
        }
        p = run = q + 1;
    }
    out.append(run, end);
    out += '"';
}

}  // namespace rv::fastjson
