// The document as the host holds it: the opened db.json cut into its top-level members, each kept as
// the bytes it was stored as, and the change records of the log applied to those bytes. The host never
// builds the document's values: a record's list edits are splices of the list's stored elements, and
// a member no record touched is written back byte for byte. The rules are the interface's
// (ui/store/changeLog.ts); a log replays to the same members in either half.
#pragma once

#include "json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv::doc {

// Bytes kept alive by the buffer they lie in.
struct Bytes {
    std::shared_ptr<const std::string> buffer;
    std::string_view view;
    static Bytes own(std::string text);
};

// A list a record edited: its elements, each the stored bytes of one record or a record inserted.
struct List {
    std::vector<std::string_view> elements;
    std::vector<std::shared_ptr<const std::string>> buffers;  // what the elements lie in
};

struct Member {
    std::string key;
    std::string quotedKey;  // the key as written, with its quotes
    Bytes stored;            // the value's bytes, unless `list` holds it
    std::shared_ptr<List> list;  // shared between documents until one of them edits it
    bool isList() const;
};

class Document {
public:
    // Cuts text of the shape the interface writes ("{\n  \"key\": value,\n …\n}") into members;
    // nullopt for any other shape.
    static std::optional<Document> split(std::shared_ptr<const std::string> plain);

    const std::vector<Member>& members() const { return m_members; }
    const Member* find(std::string_view key) const;

    // The document's text, in pieces, in the shape the interface writes.
    void write(const std::function<void(std::string_view)>& sink) const;
    // The same for the named members only (those it holds), in the document's order.
    std::string pack(const std::vector<std::string>& keys) const;
    // Members of a packed text replace (or join) the document's.
    bool replaceFrom(const Document& other);

    // Applies one record's operations. All of them are checked before any is applied: the reason a
    // record does not fit, or nullopt when it was applied.
    std::optional<std::string> apply(const nlohmann::ordered_json& ops);

private:
    std::vector<Member> m_members;
    Member* findMutable(std::string_view key);
    // The member as a list of its elements, ready to be edited by this document alone.
    List* editableList(Member& m);
};

// The stored elements of a JSON array text, or nullopt when it is not one.
std::optional<std::vector<std::string_view>> listElements(std::string_view text);
// The same, each handed to `visit` as it is found; false when the text is not an array (after the
// elements before the fault were visited).
bool eachElement(std::string_view text, const std::function<void(std::string_view)>& visit);

// The string the top-level field `field` of an object's JSON text holds, escapes decoded; nullopt when
// the text is not an object, or the field is missing or holds anything but a string. Reads only as
// far as the field (the writer never repeats a key), skipping nested values and strings whole.
std::optional<std::string> topLevelString(std::string_view object, std::string_view field);
// The raw text of each of the object's top-level `fields` (a string with its quotes), in one walk that
// stops once all are found; nullopt for a field that is missing or when the text is not an object.
std::vector<std::optional<std::string_view>> topLevelValues(std::string_view object, const std::vector<std::string_view>& fields);
// A JSON string's value from its raw text, escapes decoded; nullopt for anything but a string.
std::optional<std::string> stringValue(std::string_view raw);

// A value as the interface writes it at `depth` (JSON.stringify(…, null, 2) nested that deep).
std::string valueText(const nlohmann::ordered_json& value, int depth);

}  // namespace rv::doc
