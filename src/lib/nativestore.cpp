#include "nativestore.h"

#include "backups.h"
#include "base64.h"
#include "changelog.h"
#include "crypto.h"
#include "dbfile.h"
#include "platform.h"
#include "storage.h"

#include <charconv>
#include <cmath>
#include <condition_variable>
#include <map>

namespace rv {
namespace fs = std::filesystem;

namespace {

using J = nlohmann::ordered_json;

std::string shown(const fs::path& p) { return platform::pathToUtf8(p); }

// db.log.next (left by a compaction cut short between its renames), then db.log.
std::string readLogText(const fs::path& dir) {
    std::string text;
    for (const char* name : {kNextLogFileName, kLogFileName}) {
        std::string part;
        if (platform::readFile(dir / name, part)) continue;
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += part;
    }
    return text;
}

bool isRecord(const J& r) {
    return r.is_object() && r.contains("v") && r["v"].is_number_integer() && r["v"].get<long long>() == 1 &&
           r.contains("base") && r["base"].is_string() && r.contains("seq") && r["seq"].is_number_integer() &&
           r.contains("ops") && r["ops"].is_array();
}

struct Decoded {
    std::vector<J> records;  // every readable record, in file order
    std::size_t unreadable = 0;
};

Decoded decodeLog(const std::string& text) {
    Decoded out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        const std::string_view line(text.data() + at, nl - at);
        at = nl + 1;
        if (line.empty()) continue;
        auto plain = crypto::openText(crypto::installationKey(), line);
        J record = plain ? J::parse(*plain, nullptr, false) : J();
        if (!plain || record.is_discarded() || !isRecord(record)) {
            ++out.unreadable;
            continue;
        }
        out.records.push_back(std::move(record));
    }
    return out;
}

// The length of a list a record edited, as the writer would write it ("[]" when empty): the page
// tells an empty list by it.
std::size_t writtenLength(const doc::List& list) {
    if (list.elements.empty()) return 2;
    std::size_t n = 6 + 4 + 6 * (list.elements.size() - 1);
    for (const auto& e : list.elements) n += e.size();
    return n;
}

Json openedReply(const OpenedDocument& d) {
    Json reply = Json::object();
    reply["opened"] = true;
    reply["snapshot"] = d.snapshot;
    reply["applied"] = d.applied;
    reply["logBytes"] = d.logBytes;
    reply["dirty"] = d.dirty;
    if (d.misfit) {
        reply["misfit"] = Json::object();
        reply["misfit"]["record"] = d.misfit->first;
        reply["misfit"]["reason"] = d.misfit->second;
    } else {
        reply["misfit"] = nullptr;
    }
    Json members = Json::array();
    for (const auto& m : d.document->members()) {
        Json entry = Json::object();
        entry["key"] = m.key;
        entry["bytes"] = m.list ? writtenLength(*m.list) : m.stored.view.size();
        members.push_back(std::move(entry));
    }
    reply["members"] = std::move(members);
    return reply;
}

// Base64 of a stream, three bytes at a time: what is left over waits for the next piece.
class Base64Stream {
public:
    Base64Stream(platform::OutputFile& out, bool writeback) : m_out(out), m_writeback(writeback) {}
    std::error_code add(std::string_view bytes) {
        m_pending.append(bytes);
        const std::size_t whole = m_pending.size() / 3 * 3;
        if (whole < kFlushAt && bytes.size() != 0) return {};
        return flushWhole(whole);
    }
    std::error_code finish() {
        if (auto ec = flushWhole(m_pending.size() / 3 * 3)) return ec;
        if (m_pending.empty()) return {};
        const std::string text = encodeBase64(m_pending);
        m_pending.clear();
        return m_out.writeAll(text);
    }

private:
    static constexpr std::size_t kFlushAt = 3 * 1024 * 1024;
    std::error_code flushWhole(std::size_t whole) {
        if (whole == 0) return {};
        const std::string text = encodeBase64(std::string_view(m_pending).substr(0, whole));
        m_pending.erase(0, whole);
        if (auto ec = m_out.writeAll(text)) return ec;
        // The device writes what came before while the next piece is sealed.
        m_unsent += text.size();
        if (m_writeback && m_unsent >= kWritebackAt) {
            m_out.startWriteback();
            m_unsent = 0;
        }
        return {};
    }
    static constexpr std::size_t kWritebackAt = 16 * 1024 * 1024;
    platform::OutputFile& m_out;
    bool m_writeback = false;
    std::size_t m_unsent = 0;
    std::string m_pending;
};

// Each element of list member `m`, whether the host has it as a list or still as its stored text;
// false when the stored text is not a list.
bool eachListElement(const doc::Member& m, const std::function<void(std::string_view)>& visit) {
    if (!m.list) return doc::eachElement(m.stored.view, visit);
    for (const auto& e : m.list->elements) visit(e);
    return true;
}

// What a member's content lies in, and its length: documents share a member no record touched, so
// the same place and length mean the same content.
std::pair<const void*, std::size_t> contentOf(const doc::Member& m) {
    if (m.list) return {m.list.get(), m.list->elements.size()};
    return {m.stored.view.data(), m.stored.view.size()};
}

// A JSON value's text without the spaces and line breaks between its tokens (strings kept whole):
// a part is read, not kept, and a quarter of a stored record's bytes is its indentation.
void appendWithoutLayout(std::string& out, std::string_view value) {
    bool inString = false;
    bool escaped = false;
    for (const char c : value) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        } else if (c == '"') {
            inString = true;
        }
        out += c;
    }
}

}  // namespace

// db.json opened a slice at a time: its Base64 decoded and deciphered while the slice is still in
// the processor's cache, so that neither the file's text nor its sealed bytes ever lie whole in
// memory (at ten years they are the better part of a gigabyte each). The failure is "not_found"
// (it cannot be read), "plain" (no envelope) or "decrypt".
Result<OpenedEnvelope> openEnvelopeFile(const fs::path& file) {
    using R = Result<OpenedEnvelope>;
    constexpr std::size_t kSlice = std::size_t{1} << 20;  // a multiple of four
    constexpr std::string_view kPrefix = "ENC:";
    OpenedEnvelope out;
    std::optional<crypto::Opener> opener;
    std::string text;      // Base64 not yet decoded: a group of four is kept back for the padding
    std::string held;      // decoded bytes not yet deciphered: the last 16 may be the tag
    std::string iv;
    std::size_t at = 0;    // plain bytes deciphered
    std::uint64_t size = 0;
    bool prefixSeen = false;
    std::string fault;

    auto decipher = [&](bool last) {
        if (!fault.empty()) return;
        const std::size_t keep = last ? text.size() : (text.size() >= 4 ? (text.size() - 1) / 4 * 4 : 0);
        if (keep == 0) return;
        auto bytes = decodeBase64(std::string_view(text).substr(0, keep));
        // Padding belongs to the very end of the envelope.
        if (!bytes || (!last && text[keep - 1] == '=')) {
            fault = "decrypt";
            return;
        }
        text.erase(0, keep);
        held += *bytes;
        if (!opener) {
            if (held.size() < crypto::kIvBytes) return;
            iv = held.substr(0, crypto::kIvBytes);
            held.erase(0, crypto::kIvBytes);
            opener.emplace(crypto::installationKey(), iv);
            // The file's length tells the plain text's to within the padding.
            const std::uint64_t most = size > kPrefix.size() ? (size - kPrefix.size()) / 4 * 3 : 0;
            if (most > crypto::kIvBytes + crypto::kTagBytes) platform::resizeLarge(out.plain, most - crypto::kIvBytes - crypto::kTagBytes);
        }
        if (held.size() <= crypto::kTagBytes) return;
        const std::size_t n = held.size() - crypto::kTagBytes;
        if (out.plain.size() < at + n) platform::resizeLarge(out.plain, std::max(at + n, out.plain.size() * 2));
        if (!opener->add(std::string_view(held).substr(0, n), out.plain.data() + at)) {
            fault = "decrypt";
            return;
        }
        at += n;
        held.erase(0, n);
    };

    const auto ec = platform::readFileInSlices(file, kSlice, size, [&](std::string_view slice) {
        if (!fault.empty()) return;
        if (!prefixSeen) {
            // The prefix arrives whole: a slice is far longer than it, or it is the whole file.
            if (slice.substr(0, kPrefix.size()) != kPrefix) {
                fault = "plain";
                return;
            }
            prefixSeen = true;
            slice.remove_prefix(kPrefix.size());
        }
        text.append(slice);
        decipher(false);
    });
    if (ec) return R::failure("not_found");
    if (!prefixSeen && fault.empty()) fault = size == 0 ? "plain" : "decrypt";
    if (fault.empty()) decipher(true);
    if (!fault.empty()) return R::failure(fault);
    if (!opener || held.size() != crypto::kTagBytes || !opener->finish(held)) return R::failure("decrypt");
    out.plain.resize(at);
    out.snapshot = crypto::snapshotIdOf(iv + held);
    return R::success(std::move(out));
}

LogRecords readRecords(const std::string& logText, const std::string& snapshot) {
    LogRecords out;
    Decoded decoded = decodeLog(logText);
    out.unreadable = decoded.unreadable;
    for (J& r : decoded.records) {
        if (r["base"].get<std::string>() != snapshot) {
            ++out.foreign;
            continue;
        }
        out.records.emplace_back(r["seq"].get<std::uint64_t>(), std::move(r["ops"]));
    }
    return out;
}

Result<OpenedDocument> openPlainDocument(std::string snapshot, std::string plain, const std::string& logText) {
    using R = Result<OpenedDocument>;
    auto buffer = std::make_shared<const std::string>(std::move(plain));
    auto document = doc::Document::split(buffer);
    if (!document) return R::failure("shape");
    OpenedDocument d;
    d.snapshot = std::move(snapshot);
    d.logBytes = logText.size();
    // The replay's rules are the page's: records of another snapshot are left out, a gap in the
    // sequence ends it, and so does a record that does not fit.
    const Decoded decoded = decodeLog(logText);
    d.dirty = decoded.unreadable > 0;
    for (std::size_t i = 0; i < decoded.records.size(); ++i) {
        const J& r = decoded.records[i];
        if (r["base"].get<std::string>() != d.snapshot) {
            d.dirty = true;
            continue;
        }
        const auto seq = r["seq"].get<long long>();
        if (seq != static_cast<long long>(d.applied + 1)) {
            d.dirty = true;
            if (seq > static_cast<long long>(d.applied + 1)) break;
            continue;
        }
        if (auto misfit = document->apply(r["ops"])) {
            d.dirty = true;
            d.misfit = std::make_pair(static_cast<std::uint64_t>(i + 1), *misfit);
            break;
        }
        ++d.applied;
    }
    d.document = std::make_shared<const doc::Document>(std::move(*document));
    return R::success(std::move(d));
}

// A compaction on a thread of its own: the records applied to a copy of the document, the result
// sealed and written to db.stage piece by piece.
struct NativeStore::Job {
    std::uint64_t id = 0;
    std::string base;
    std::uint64_t through = 0;
    std::thread thread;
    std::mutex lock;
    bool done = false;
    std::string error;
    std::shared_ptr<const doc::Document> result;
    std::string snapshot;
    std::uint64_t length = 0;
};

NativeStore::~NativeStore() {
    if (m_job && m_job->thread.joinable()) m_job->thread.join();
}

bool NativeStore::readAhead(const Environment& env, const std::string& fingerprint) {
    const auto dir = resolve_data_dir(env);
    if (!dir || fingerprint.empty()) return false;
    auto opened = openEnvelopeFile(*dir / kDbFileName);
    if (!opened && opened.error() == "not_found") return false;
    Result<OpenedDocument> outcome = opened ? openPlainDocument(std::move(opened->snapshot), std::move(opened->plain), readLogText(*dir))
                                            : Result<OpenedDocument>::failure(opened.error());
    const bool ok = outcome.ok();
    std::lock_guard<std::mutex> hold(m_lock);
    m_ahead.emplace(fingerprint, std::move(outcome));
    return ok;
}

void NativeStore::dropReadAhead() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_ahead.reset();
}

Result<Json> NativeStore::open(const Environment& env, const std::string& fingerprint) {
    auto notOpened = [](const std::string& reason) {
        Json reply = Json::object();
        reply["opened"] = false;
        reply["reason"] = reason;
        return Result<Json>::success(std::move(reply));
    };
    std::optional<Result<OpenedDocument>> outcome;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_ahead && !fingerprint.empty() && m_ahead->first == fingerprint) outcome.emplace(std::move(m_ahead->second));
        m_ahead.reset();
    }
    if (!outcome) {
        const auto dir = resolve_data_dir(env);
        if (!dir) return Result<Json>::failure(dir.error());
        auto opened = openEnvelopeFile(*dir / kDbFileName);
        if (!opened) return notOpened(opened.error());
        outcome.emplace(openPlainDocument(std::move(opened->snapshot), std::move(opened->plain), readLogText(*dir)));
    }
    if (!*outcome) {
        forget();
        return notOpened(outcome->error());
    }
    std::lock_guard<std::mutex> hold(m_lock);
    m_current = std::move(**outcome);
    return Result<Json>::success(openedReply(*m_current));
}

std::shared_ptr<const doc::Document> NativeStore::viewLocked(std::string_view cmd, std::string& error) {
    if (!m_current) {
        error = std::string(cmd) + ": no document is open in the host";
        return nullptr;
    }
    OpenedDocument& c = *m_current;
    if (c.unread.empty()) return c.document;
    if (!c.view) {
        auto view = std::make_shared<doc::Document>(*c.document);
        for (const auto& [seq, ops] : c.unread) {
            if (auto misfit = view->apply(ops)) {
                error = std::string(cmd) + ": change " + std::to_string(seq) + " does not fit the host's copy: " + *misfit;
                return nullptr;
            }
        }
        c.view = std::move(view);
    }
    return c.view;
}

void NativeStore::noteUnreadEdits(std::uint64_t seq, const Json& ops) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_current) return;
    m_current->unread.emplace_back(seq, ops);
    if (!m_current->view) return;
    // The copy shares every list but the one edited, which it copies as a vector of views.
    auto view = std::make_shared<doc::Document>(*m_current->view);
    if (view->apply(ops)) m_current->view.reset();  // rebuilt, and its misfit named, when next asked
    else m_current->view = std::move(view);
}

Result<std::string> NativeStore::members(const std::vector<std::string>& keys) {
    std::lock_guard<std::mutex> hold(m_lock);
    std::string error;
    const auto view = viewLocked("db_members", error);
    if (!view) return Result<std::string>::failure(error);
    return Result<std::string>::success(view->pack(keys));
}

Result<std::string> NativeStore::memberSeries(const std::string& key, const std::vector<std::string>& group, const std::string& field) {
    using R = Result<std::string>;
    std::lock_guard<std::mutex> hold(m_lock);
    std::string error;
    const auto view = viewLocked("db_member_series", error);
    if (!view) return R::failure(error);
    const doc::Member* member = view->find(key);
    if (!member) return R::success("[]");
    std::vector<std::string_view> fields(group.begin(), group.end());
    fields.push_back(field);
    std::map<std::vector<std::string>, double> greatest;
    const auto add = [&](std::string_view e) {
        const auto raw = doc::topLevelValues(e, fields);
        if (!raw.back()) return;
        const std::string_view number = *raw.back();
        double value = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (ec != std::errc() || end != number.data() + number.size()) return;
        std::vector<std::string> values;
        values.reserve(group.size());
        for (std::size_t k = 0; k < group.size(); ++k) {
            auto v = raw[k] ? doc::stringValue(*raw[k]) : std::nullopt;
            if (!v) return;
            values.push_back(std::move(*v));
        }
        auto [at, fresh] = greatest.emplace(std::move(values), value);
        if (!fresh && value > at->second) at->second = value;
    };
    if (!eachListElement(*member, add)) return R::failure("db_member_series: member " + key + " is not a list");
    Json out = Json::array();
    for (const auto& [values, value] : greatest) {
        Json row = Json::array();
        for (const auto& v : values) row.push_back(v);
        // Written as the page wrote it: a whole number without a fraction.
        if (std::floor(value) == value && std::fabs(value) < 9.0e15) row.push_back(static_cast<std::int64_t>(value));
        else row.push_back(value);
        out.push_back(std::move(row));
    }
    return R::success(out.dump());
}

Result<std::string> NativeStore::membersWhere(const std::string& key, const std::string& field, const std::string& value,
                                              bool prefix) {
    using R = Result<std::string>;
    std::lock_guard<std::mutex> hold(m_lock);
    std::string error;
    const auto view = viewLocked("db_member_where", error);
    if (!view) return R::failure(error);
    const doc::Member* member = view->find(key);
    if (!member) return R::success("[]");
    const auto [content, length] = contentOf(*member);
    if (!m_index || m_index->content != content || m_index->length != length || m_index->key != key || m_index->field != field) {
        FieldIndex index;
        index.holder = view;
        index.content = content;
        index.length = length;
        index.key = key;
        index.field = field;
        // Each element's field is read while its bytes are fresh from the walk that cut it.
        const auto add = [&index, &field](std::string_view e) { index.entries.emplace_back(e, doc::topLevelString(e, field)); };
        if (member->list) index.entries.reserve(member->list->elements.size());
        if (!eachListElement(*member, add)) return R::failure("db_member_where: member " + key + " is not a list");
        m_index = std::move(index);
    }
    std::string out = "[";
    for (const auto& [element, got] : m_index->entries) {
        const std::string_view text = got ? std::string_view(*got) : std::string_view();
        if (!got || (prefix ? text.substr(0, value.size()) != value : text != value)) continue;
        if (out.size() > 1) out += ',';
        out.append(element);
    }
    out += ']';
    return R::success(std::move(out));
}

Result<std::string> NativeStore::memberPart(const std::string& key, std::uint64_t part, std::uint64_t parts) {
    using R = Result<std::string>;
    const std::string cmd = "db_member_part";
    if (parts == 0 || part >= parts)
        return R::failure(cmd + ": there is no part " + std::to_string(part) + " of " + std::to_string(parts));
    std::lock_guard<std::mutex> hold(m_lock);
    std::string error;
    const auto view = viewLocked(cmd, error);
    if (!view) return R::failure(error);
    const doc::Member* member = view->find(key);
    if (!member) return R::success("[]");
    // The list is cut once for all of its parts, each asked for on its own.
    const auto [content, length] = contentOf(*member);
    if (!m_cut || m_cut->content != content || m_cut->length != length || m_cut->key != key) {
        ListCut cut;
        cut.holder = view;
        cut.content = content;
        cut.length = length;
        cut.key = key;
        if (!eachListElement(*member, [&cut](std::string_view e) {
                cut.elements.push_back(e);
                cut.total += e.size();
            }))
            return R::failure(cmd + ": member " + key + " is not a list");
        m_cut = std::move(cut);
    }
    // An element belongs to the share of the bytes it starts in.
    std::vector<std::string_view> mine;
    std::uint64_t before = 0;
    for (const auto e : m_cut->elements) {
        if (before * parts / m_cut->total == part) mine.push_back(e);
        before += e.size();
    }
    // Once the last part is out, the cut holds nothing of use, and it would hold the document's bytes.
    if (part + 1 == parts) m_cut.reset();
    if (mine.empty()) return R::success("[]");
    std::size_t most = 8;
    for (const auto e : mine) most += e.size() + 6;
    std::string out;
    out.reserve(most);
    out += "[\n    ";
    for (std::size_t i = 0; i < mine.size(); ++i) {
        if (i > 0) out += ",\n    ";
        appendWithoutLayout(out, mine[i]);
    }
    out += "\n  ]";
    return R::success(std::move(out));
}

Result<Json> NativeStore::foldBegin(const Environment& env, const FoldRequest& request) {
    using R = Result<Json>;
    const auto dir = resolve_data_dir(env);
    if (!dir) return R::failure(dir.error());
    std::shared_ptr<const doc::Document> base;
    std::string snapshot;
    std::uint64_t applied = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_current) return R::failure("db_fold_begin: no document is open in the host");
        if (m_job && m_job->thread.joinable()) {
            std::lock_guard<std::mutex> jobHold(m_job->lock);
            if (!m_job->done) return R::failure("db_fold_begin: a compaction is already running");
        }
        base = m_current->document;
        snapshot = m_current->snapshot;
        applied = m_current->applied;
    }
    if (m_job && m_job->thread.joinable()) m_job->thread.join();
    if (request.through < applied) return R::failure("db_fold_begin: the document already holds change " + std::to_string(applied));
    std::optional<doc::Document> replacement;
    if (!request.members.empty()) {
        replacement = doc::Document::split(std::make_shared<const std::string>(request.members));
        if (!replacement) return R::failure("db_fold_begin: the members sent are not a packed document");
    }
    auto job = std::make_shared<Job>();
    job->id = ++m_jobs;
    job->base = snapshot;
    job->through = request.through;
    const std::string logText = readLogText(*dir);
    const fs::path stage = *dir / kStageFileName;
    job->thread = std::thread([job, base, applied, logText, stage, replacement = std::move(replacement),
                               removed = request.removed, writeback = request.writeback]() mutable {
        std::string error;
        try {
            auto next = std::make_shared<doc::Document>(*base);
            // The records this fold takes in, which must follow one another from the document's own.
            const LogRecords log = readRecords(logText, job->base);
            std::uint64_t expected = applied + 1;
            for (const auto& [seq, ops] : log.records) {
                if (seq < expected || seq > job->through) continue;
                if (seq != expected) break;
                if (auto misfit = next->apply(ops)) throw std::runtime_error("change " + std::to_string(seq) + " does not fit: " + *misfit);
                ++expected;
            }
            if (expected != job->through + 1)
                throw std::runtime_error("the log does not hold every change up to " + std::to_string(job->through));
            if (replacement) next->replaceFrom(*replacement);
            for (const auto& key : removed) next->apply(J::array({J{{"k", key}, {"del", true}}}));

            platform::OutputFile out;
            std::error_code ec = out.create(stage);
            if (!ec) ec = out.writeAll("ENC:");
            crypto::Sealer sealer(crypto::installationKey());
            Base64Stream text(out, writeback);
            if (!ec) ec = text.add(sealer.iv());
            std::uint64_t plainBytes = 0;
            std::string piece, sealed;
            auto flushPiece = [&]() {
                if (ec || piece.empty()) return;
                sealed.clear();
                sealer.add(piece, sealed);
                plainBytes += piece.size();
                piece.clear();
                ec = text.add(sealed);
            };
            next->write([&](std::string_view part) {
                piece.append(part);
                if (piece.size() >= (std::size_t{4} << 20)) flushPiece();
            });
            flushPiece();
            const std::string tag = sealer.finish();
            if (!ec) ec = text.add(tag);
            if (!ec) ec = text.finish();
            if (!ec) ec = out.syncToDevice();
            if (!ec) ec = out.close();
            if (ec) throw std::runtime_error("Failed to write stage file " + shown(stage) + ": " + ec.message());
            std::string ends(sealer.iv());
            ends += tag;
            std::lock_guard<std::mutex> hold(job->lock);
            job->result = std::move(next);
            job->snapshot = crypto::snapshotIdOf(ends);
            job->length = crypto::kIvBytes + plainBytes + crypto::kTagBytes;
        } catch (const std::exception& e) {
            error = e.what();
        }
        std::lock_guard<std::mutex> hold(job->lock);
        job->error = error;
        job->done = true;
    });
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_job = job;
    }
    Json reply = Json::object();
    reply["job"] = job->id;
    return R::success(std::move(reply));
}

Json NativeStore::foldState(std::uint64_t id) {
    Json reply = Json::object();
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        job = m_job;
    }
    if (!job || job->id != id) {
        reply["done"] = true;
        reply["error"] = "no such compaction";
        return reply;
    }
    std::lock_guard<std::mutex> hold(job->lock);
    reply["done"] = job->done;
    reply["error"] = job->done && !job->error.empty() ? Json(job->error) : Json(nullptr);
    return reply;
}

Result<Json> NativeStore::foldCommit(const Environment& env, BackupThrottle& throttle, const FoldCommit& commit) {
    using R = Result<Json>;
    const auto dir = resolve_data_dir(env);
    if (!dir) return R::failure(dir.error());
    std::shared_ptr<Job> job;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        job = m_job;
        if (!m_current || !job || job->id != commit.job) return R::failure("db_fold_commit: no such compaction");
        if (m_current->snapshot != job->base) return R::failure("db_fold_commit: db.json changed since the compaction began");
    }
    {
        std::lock_guard<std::mutex> hold(job->lock);
        if (!job->done) return R::failure("db_fold_commit: the compaction has not finished");
        if (!job->error.empty()) return R::failure(job->error);
    }
    if (job->thread.joinable()) job->thread.join();

    const fs::path stage = *dir / kStageFileName;
    const fs::path next = *dir / kNextLogFileName;
    // The stage must still be the very envelope the compaction wrote.
    platform::FileInfo info;
    const std::uint64_t expected = 4 + 4 * ((job->length + 2) / 3);
    if (platform::isLink(stage) || platform::statFile(stage, info) || info.size != expected ||
        envelopeSnapshotOf(stage) != job->snapshot)
        return R::failure("db_fold_commit: the stage " + shown(stage) + " is not the document the compaction wrote; nothing was replaced");

    // The changes logged meanwhile follow the new snapshot: sealed again against it, in order.
    std::string log;
    std::uint64_t seq = 0;
    {
        const LogRecords records = readRecords(readLogText(*dir), job->base);
        std::uint64_t expectedSeq = job->through + 1;
        for (const auto& [s, ops] : records.records) {
            if (s < expectedSeq) continue;
            if (s != expectedSeq || s > commit.upTo) break;
            J record = J::object();
            record["v"] = 1;
            record["base"] = job->snapshot;
            record["seq"] = ++seq;
            record["ops"] = ops;
            log += crypto::sealText(crypto::installationKey(), record.dump()) + '\n';
            ++expectedSeq;
        }
        if (commit.upTo >= expectedSeq)
            return R::failure("db_fold_commit: the log does not hold every change up to " + std::to_string(commit.upTo));
    }
    Json result = Json::object();
    result["backup"] = nullptr;
    if (commit.backup || commit.requireBackup) {
        auto b = create_backup_from(
            env, throttle,
            [&stage](const fs::path& file) {
                if (!platform::linkFile(stage, file)) return std::error_code{};
                std::string bytes;
                if (auto ec = platform::readFile(stage, bytes)) return ec;
                platform::OutputFile out;
                std::error_code ec;
                if ((ec = out.create(file)) || (ec = out.writeAll(bytes)) || (ec = out.syncToDevice()) || (ec = out.close()))
                    platform::removeFile(file);
                return ec;
            },
            commit.force, commit.throttleSeconds);
        if (!b) {
            if (commit.requireBackup)
                return R::failure("No backup could be made, so db.json was left as it was: " + b.error());
            result["backupError"] = b.error();
        } else if (*b) {
            result["backup"] = **b;
        }
    }
    std::error_code ec;
    if (!log.empty()) {
        platform::OutputFile out;
        if ((ec = out.create(next)) || (ec = out.writeAll(log)) || (ec = out.syncToDevice()) || (ec = out.close())) {
            platform::removeFile(next);
            return R::failure("Failed to write log " + shown(next) + ": " + ec.message());
        }
    }
    if ((ec = platform::replaceFile(stage, *dir / kDbFileName))) {
        platform::removeFile(next);
        return R::failure("Failed to finalize write to " + shown(*dir / kDbFileName) + ": " + ec.message());
    }
    // db.json is replaced: from here on the commit has happened, whatever follows (see db_stage_commit).
    // With nothing logged meanwhile, the old log goes; its records name the old snapshot in any case.
    if (log.empty()) {
        if ((ec = platform::removeFile(*dir / kLogFileName)) || (ec = platform::removeFile(next)))
            result["logError"] = "Failed to remove log " + shown(*dir / kLogFileName) + ": " + ec.message();
    } else if ((ec = platform::replaceFile(next, *dir / kLogFileName))) {
        result["logError"] = "Failed to finalize log " + shown(*dir / kLogFileName) + ": " + ec.message();
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        OpenedDocument d;
        d.snapshot = job->snapshot;
        d.document = job->result;
        d.applied = 0;
        d.logBytes = log.size();
        // The fold took in the edits of unread members up to its last record; those logged after it
        // follow it under their new numbers.
        for (auto& [s, ops] : m_current->unread)
            if (s > job->through) d.unread.emplace_back(s - job->through, std::move(ops));
        m_current = std::move(d);
        m_job.reset();
    }
    result["snapshot"] = job->snapshot;
    result["seq"] = seq;
    result["logBytes"] = log.size();
    return R::success(std::move(result));
}

bool NativeStore::adopt(std::string sealed) {
    auto plain = crypto::open(crypto::installationKey(), sealed);
    std::optional<doc::Document> document;
    if (plain) document = doc::Document::split(std::make_shared<const std::string>(std::move(*plain)));
    std::lock_guard<std::mutex> hold(m_lock);
    m_ahead.reset();
    if (!document) {
        m_current.reset();
        return false;
    }
    OpenedDocument d;
    d.snapshot = crypto::snapshotIdOf(sealed);
    d.document = std::make_shared<const doc::Document>(std::move(*document));
    m_current = std::move(d);
    return true;
}

void NativeStore::forget() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_current.reset();
    m_ahead.reset();
    m_cut.reset();
}

}  // namespace rv
