#include "document.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>

namespace rv::doc {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The end of the string whose opening quote is at `at` (one past its closing quote), or npos. The
// closing quote is the first one not escaped, that is, not after an odd run of backslashes.
std::size_t stringEnd(std::string_view t, std::size_t at) {
    const char* base = t.data();
    const char* end = base + t.size();
    const char* from = base + at + 1;
    while (from < end) {
        const char* quote = static_cast<const char*>(std::memchr(from, '"', static_cast<std::size_t>(end - from)));
        if (!quote) break;
        const char* run = quote;
        while (run > from && run[-1] == '\\') --run;
        if (((quote - run) & 1) == 0) return static_cast<std::size_t>(quote - base) + 1;
        from = quote + 1;
    }
    return std::string_view::npos;
}

// Bytes outside strings that open or close something: quotes and brackets.
constexpr std::array<bool, 256> kStructural = [] {
    std::array<bool, 256> table {};
    for (const unsigned char c : {'"', '{', '}', '[', ']'}) table[c] = true;
    return table;
}();

// The end of the JSON value that starts at `at` (its first character), or npos when there is none.
std::size_t valueEnd(std::string_view t, std::size_t at) {
    if (at >= t.size()) return std::string_view::npos;
    const char first = t[at];
    if (first == '"') return stringEnd(t, at);
    if (first == '{' || first == '[') {
        int depth = 0;
        const std::size_t n = t.size();
        for (std::size_t i = at; i < n; ++i) {
            while (i < n && !kStructural[static_cast<unsigned char>(t[i])]) ++i;
            if (i == n) break;
            const char c = t[i];
            if (c == '"') {
                const std::size_t end = stringEnd(t, i);
                if (end == std::string_view::npos) return end;
                i = end - 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (--depth == 0) {
                return i + 1;
            }
        }
        return std::string_view::npos;
    }
    std::size_t i = at;
    while (i < t.size() && !isSpace(t[i]) && t[i] != ',' && t[i] != ']' && t[i] != '}') ++i;
    return i == at ? std::string_view::npos : i;
}

// "\n" + `depth` levels of two spaces: what starts each line of a value nested that deep.
std::string lineStart(int depth) { return "\n" + std::string(static_cast<std::size_t>(depth) * 2, ' '); }

void writeList(const List& list, const std::function<void(std::string_view)>& sink) {
    if (list.elements.empty()) {
        sink("[]");
        return;
    }
    static constexpr std::string_view kOpen = "[\n    ", kBetween = ",\n    ", kClose = "\n  ]";
    sink(kOpen);
    for (std::size_t i = 0; i < list.elements.size(); ++i) {
        if (i) sink(kBetween);
        sink(list.elements[i]);
    }
    sink(kClose);
}

std::string quotedKeyOf(std::string_view key) { return nlohmann::ordered_json(std::string(key)).dump(); }

bool isListText(std::string_view value) {
    const auto at = value.find_first_not_of(" \n\r\t");
    return at != std::string_view::npos && value[at] == '[';
}

}  // namespace

Bytes Bytes::own(std::string text) {
    auto buffer = std::make_shared<const std::string>(std::move(text));
    return {buffer, std::string_view(*buffer)};
}

bool Member::isList() const { return list != nullptr || isListText(stored.view); }

std::vector<std::optional<std::string_view>> topLevelValues(std::string_view t, const std::vector<std::string_view>& fields) {
    std::vector<std::optional<std::string_view>> out(fields.size());
    std::size_t found = 0;
    const std::size_t n = t.size();
    const auto skipSpace = [&t, n](std::size_t at) {
        while (at < n && isSpace(t[at])) ++at;
        return at;
    };
    std::size_t i = skipSpace(0);
    if (i == n || t[i] != '{') return out;
    i = skipSpace(i + 1);
    // Field by field: a name, its value skipped whole (strings, nesting), then a comma or the end.
    while (i < n && t[i] == '"') {
        const std::size_t nameEnd = stringEnd(t, i);
        if (nameEnd == std::string_view::npos) return out;
        const std::string_view raw = t.substr(i + 1, nameEnd - i - 2);
        std::optional<std::string> decoded;
        if (raw.find('\\') != std::string_view::npos) {
            const auto name = nlohmann::json::parse(t.substr(i, nameEnd - i), nullptr, false);
            if (name.is_discarded() || !name.is_string()) return out;
            decoded = name.get<std::string>();
        }
        const std::string_view name = decoded ? std::string_view(*decoded) : raw;
        std::size_t at = skipSpace(nameEnd);
        if (at == n || t[at] != ':') return out;
        at = skipSpace(at + 1);
        const std::size_t end = valueEnd(t, at);
        if (end == std::string_view::npos) return out;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            // The writer never repeats a name; where one is repeated anyway, the first counts.
            if (out[k] || name != fields[k]) continue;
            out[k] = t.substr(at, end - at);
            if (++found == fields.size()) return out;
        }
        i = skipSpace(end);
        if (i == n || t[i] != ',') break;
        i = skipSpace(i + 1);
    }
    return out;
}

std::optional<std::string> stringValue(std::string_view raw) {
    if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return std::nullopt;
    const std::string_view body = raw.substr(1, raw.size() - 2);
    if (body.find('\\') == std::string_view::npos) return std::string(body);
    const auto decoded = nlohmann::json::parse(raw, nullptr, false);
    if (decoded.is_discarded() || !decoded.is_string()) return std::nullopt;
    return decoded.get<std::string>();
}

std::optional<std::string> topLevelString(std::string_view t, std::string_view field) {
    const auto raw = topLevelValues(t, {field})[0];
    return raw ? stringValue(*raw) : std::nullopt;
}

bool eachElement(std::string_view t, const std::function<void(std::string_view)>& visit) {
    std::size_t i = t.find_first_not_of(" \n\r\t");
    if (i == std::string_view::npos || t[i] != '[') return false;
    i = t.find_first_not_of(" \n\r\t", i + 1);
    if (i == std::string_view::npos) return false;
    if (t[i] == ']') return t.find_first_not_of(" \n\r\t", i + 1) == std::string_view::npos;
    for (;;) {
        const std::size_t end = valueEnd(t, i);
        if (end == std::string_view::npos) return false;
        visit(t.substr(i, end - i));
        i = t.find_first_not_of(" \n\r\t", end);
        if (i == std::string_view::npos) return false;
        if (t[i] == ']') break;
        if (t[i] != ',') return false;
        i = t.find_first_not_of(" \n\r\t", i + 1);
        if (i == std::string_view::npos) return false;
    }
    return t.find_first_not_of(" \n\r\t", i + 1) == std::string_view::npos;
}

std::optional<std::vector<std::string_view>> listElements(std::string_view t) {
    std::vector<std::string_view> out;
    if (!eachElement(t, [&out](std::string_view e) { out.push_back(e); })) return std::nullopt;
    return out;
}

std::string valueText(const nlohmann::ordered_json& value, int depth) {
    std::string text = value.dump(2);
    // Strings hold no raw line breaks: every one in the text starts a line of the value.
    const std::string start = lineStart(depth);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n')
            out += start;
        else
            out += c;
    }
    return out;
}

namespace {

// Where the top-level keys start: just past each "\n  \"" (a line break, two spaces, a quote) that
// lies before the closing "\n}". Sixteen bytes at a time where the processor has SSE2 (every 64-bit
// x86 does): a document of hundreds of megabytes is cut at every start.
std::vector<std::size_t> keyStarts(std::string_view t) {
    std::vector<std::size_t> starts;
    const std::size_t n = t.size();
    if (n < 4) return starts;
    const std::size_t last = n - 3;  // a line break at or past here cannot start a key
    auto check = [&](std::size_t nl) {
        if (nl >= 1 && nl < last && t[nl] == '\n' && t[nl + 1] == ' ' && t[nl + 2] == ' ' && t[nl + 3] == '"') starts.push_back(nl + 3);
    };
    std::size_t i = 1;
#if defined(__SSE2__) || defined(_M_X64)
    const __m128i lineBreak = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    for (; i + 19 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
        const __m128i ahead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i + 3));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lineBreak), _mm_cmpeq_epi8(ahead, quote))));
        while (mask) {
            unsigned bit = 0;
            while (!(mask & (1u << bit))) ++bit;
            check(i + bit);
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i) check(i);
    return starts;
}

}  // namespace

std::optional<Document> Document::split(std::shared_ptr<const std::string> plain) {
    const std::string_view t = *plain;
    const std::size_t n = t.size();
    if (n < 5 || t[0] != '{' || t[n - 2] != '\n' || t[n - 1] != '}') return std::nullopt;
    // Our writer's shape: a line break, two spaces and a quote only ever start a top-level key.
    const std::vector<std::size_t> starts = keyStarts(t);
    if (starts.empty() || starts[0] != 4) return std::nullopt;
    Document doc;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::size_t keyStart = starts[i];
        const std::size_t colon = t.find(':', keyStart);
        if (colon == std::string_view::npos || t[colon - 1] != '"' || colon + 1 >= n || t[colon + 1] != ' ')
            return std::nullopt;
        const std::string_view quotedKey = t.substr(keyStart, colon - keyStart);
        const auto key = nlohmann::ordered_json::parse(quotedKey, nullptr, false);
        if (key.is_discarded() || !key.is_string()) return std::nullopt;
        // A member ends before ",\n  " of the next key, or before "\n}" at the end.
        const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 4 : n - 2;
        if (i + 1 < starts.size() && t[end] != ',') return std::nullopt;
        Member m;
        m.key = key.get<std::string>();
        m.quotedKey = std::string(quotedKey);
        m.stored = Bytes{plain, t.substr(colon + 2, end - colon - 2)};
        doc.m_members.push_back(std::move(m));
    }
    return doc;
}

const Member* Document::find(std::string_view key) const {
    for (const auto& m : m_members)
        if (m.key == key) return &m;
    return nullptr;
}

Member* Document::findMutable(std::string_view key) {
    for (auto& m : m_members)
        if (m.key == key) return &m;
    return nullptr;
}

void Document::write(const std::function<void(std::string_view)>& sink) const {
    if (m_members.empty()) {
        sink("{}");
        return;
    }
    for (std::size_t i = 0; i < m_members.size(); ++i) {
        const Member& m = m_members[i];
        sink(i ? ",\n  " : "{\n  ");
        sink(m.quotedKey);
        sink(": ");
        if (m.list)
            writeList(*m.list, sink);
        else
            sink(m.stored.view);
    }
    sink("\n}");
}

std::string Document::pack(const std::vector<std::string>& keys) const {
    Document part;
    for (const auto& m : m_members)
        if (std::find(keys.begin(), keys.end(), m.key) != keys.end()) part.m_members.push_back(m);
    std::string out;
    part.write([&out](std::string_view piece) { out.append(piece); });
    return out;
}

bool Document::replaceFrom(const Document& other) {
    for (const Member& m : other.m_members) {
        if (Member* mine = findMutable(m.key))
            *mine = m;
        else
            m_members.push_back(m);
    }
    return true;
}

List* Document::editableList(Member& m) {
    if (m.list && m.list.use_count() == 1) return m.list.get();
    auto list = std::make_shared<List>();
    if (m.list) {
        *list = *m.list;
    } else {
        auto elements = listElements(m.stored.view);
        if (!elements) return nullptr;
        list->elements = std::move(*elements);
        list->buffers.push_back(m.stored.buffer);
    }
    m.list = std::move(list);
    m.stored = {};
    return m.list.get();
}

std::optional<std::string> Document::apply(const nlohmann::ordered_json& ops) {
    using J = nlohmann::ordered_json;
    if (!ops.is_array()) return "the record holds no operations";
    // First every operation is checked against the document as the ones before it would leave it, so
    // that a record that does not fit changes nothing. A list only changes representation meanwhile.
    struct Shape {
        bool present;
        bool list;
        std::size_t length;
    };
    std::vector<std::pair<std::string, Shape>> shapes;
    auto shapeOf = [&](const std::string& key) -> std::optional<Shape> {
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
            if (it->first == key) return it->second;
        Member* m = findMutable(key);
        if (!m) return Shape{false, false, 0};
        if (!m->isList()) return Shape{true, false, 0};
        List* list = editableList(*m);
        if (!list) return std::nullopt;
        return Shape{true, true, list->elements.size()};
    };
    for (const J& op : ops) {
        if (!op.is_object() || !op.contains("k") || !op["k"].is_string()) return "an operation names no member";
        const std::string key = op["k"].get<std::string>();
        if (op.contains("del")) {
            shapes.push_back({key, {false, false, 0}});
        } else if (op.contains("set")) {
            const J& value = op["set"];
            const auto before = shapeOf(key);
            if (!before) return "member " + key + " is not a readable list";
            if (before->present && before->list && !value.is_array()) return "member " + key + " must stay a list";
            if (before->present && !before->list && value.is_array()) return "member " + key + " cannot become a list";
            shapes.push_back({key, {true, value.is_array(), value.is_array() ? value.size() : 0}});
        } else if (op.contains("edits") && op["edits"].is_array()) {
            const auto before = shapeOf(key);
            if (!before) return "member " + key + " is not a readable list";
            // A member the stored document lacks is the empty list that the load put in its place.
            if (before->present && !before->list) return "list edits aimed at member " + key + ", which is not a list";
            std::size_t length = before->present ? before->length : 0;
            for (const J& e : op["edits"]) {
                if (!e.is_array() || e.size() != 3 || !e[0].is_number_integer() || !e[1].is_number_integer() ||
                    e[0].get<long long>() < 0 || e[1].get<long long>() < 0 || !e[2].is_array())
                    return "a list edit of member " + key + " is malformed";
                const auto at = static_cast<std::size_t>(e[0].get<long long>());
                const auto remove = static_cast<std::size_t>(e[1].get<long long>());
                if (at > length || remove > length - at)
                    return "member " + key + ": list edit at " + std::to_string(at) + " removing " + std::to_string(remove) +
                           " does not fit a list of " + std::to_string(length);
                length = length - remove + e[2].size();
            }
            shapes.push_back({key, {true, true, length}});
        } else {
            return "the operation on member " + key + " is of no known kind";
        }
    }
    // It fits: apply it.
    for (const J& op : ops) {
        const std::string key = op["k"].get<std::string>();
        auto it = std::find_if(m_members.begin(), m_members.end(), [&](const Member& m) { return m.key == key; });
        if (op.contains("del")) {
            if (it != m_members.end()) m_members.erase(it);
            continue;
        }
        if (it == m_members.end()) {
            Member m;
            m.key = key;
            m.quotedKey = quotedKeyOf(key);
            m.stored = Bytes::own("[]");
            m_members.push_back(std::move(m));
            it = m_members.end() - 1;
        }
        if (op.contains("set")) {
            it->list.reset();
            it->stored = Bytes::own(valueText(op["set"], 1));
            continue;
        }
        List* list = editableList(*it);
        // Inserted records lie in one buffer of their own, written as the interface writes them.
        auto inserted = std::make_shared<std::string>();
        std::vector<std::size_t> ends;
        for (const J& e : op["edits"])
            for (const J& record : e[2]) {
                inserted->append(valueText(record, 2));
                ends.push_back(inserted->size());
            }
        const std::string_view arena = *inserted;
        std::size_t next = 0;
        for (const J& e : op["edits"]) {
            const auto at = static_cast<std::size_t>(e[0].get<long long>());
            const auto remove = static_cast<std::size_t>(e[1].get<long long>());
            std::vector<std::string_view> add;
            add.reserve(e[2].size());
            for (std::size_t i = 0; i < e[2].size(); ++i, ++next) {
                const std::size_t from = next == 0 ? 0 : ends[next - 1];
                add.push_back(arena.substr(from, ends[next] - from));
            }
            auto& els = list->elements;
            const auto first = els.begin() + static_cast<std::ptrdiff_t>(at);
            if (remove == add.size()) {
                std::copy(add.begin(), add.end(), first);
            } else {
                els.erase(first, first + static_cast<std::ptrdiff_t>(remove));
                els.insert(els.begin() + static_cast<std::ptrdiff_t>(at), add.begin(), add.end());
            }
        }
        if (!inserted->empty()) list->buffers.push_back(std::move(inserted));
    }
    return std::nullopt;
}

}  // namespace rv::doc
