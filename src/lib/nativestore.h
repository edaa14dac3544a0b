// db.json opened and folded in the host, where the bulk work is cheap: the envelope opened with the
// processor's AES instructions, the document cut into its members, the change log replayed onto them,
// and a compaction written from the members' stored bytes and the log's records, on a thread of its
// own, so that changes go on being logged meanwhile. The page receives the members it reads, when it
// reads them, and never holds the whole document's text. Files and formats are those of
// docs/storage.md; the page's own load and compaction remain for anything the host cannot open.
#pragma once

#include "document.h"
#include "environment.h"
#include "json.h"
#include "result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace rv {

struct BackupThrottle;

// The document the session works on: db.json as opened, with the records the log held replayed.
struct OpenedDocument {
    std::string snapshot;                            // db.json's identity ("s:" + vector and tag)
    std::shared_ptr<const doc::Document> document;  // after the replay
    std::uint64_t applied = 0;                       // records replayed: the log's next is applied + 1
    std::uint64_t logBytes = 0;
    bool dirty = false;  // records were left out: the log should be folded away at once
    std::optional<std::pair<std::uint64_t, std::string>> misfit;  // the record that did not fit, and why
    // Records logged since, by sequence number, with their edits of members the page has not read:
    // the page adds to such a list without reading it, so what the host hands over of it must
    // follow. `document` stays the log's base for a fold; `view` is it with these edits applied.
    std::vector<std::pair<std::uint64_t, Json>> unread;
    std::shared_ptr<const doc::Document> view;
};

struct FoldRequest {
    std::uint64_t through = 0;       // fold the log's records up to this sequence number
    std::string members;             // members (packed as the page writes them) replacing the document's
    std::vector<std::string> removed;  // members the document no longer has
    // Have the device write the stage while it is being sealed, so the final flush finds little
    // left: for a fold nothing waits beside (the quit's). A fold beside the queue leaves the device
    // to the log's flushes instead.
    bool writeback = false;
};

struct FoldCommit {
    std::uint64_t job = 0;
    std::uint64_t upTo = 0;  // the last change acknowledged: records after it (refused ones) are left out
    bool backup = true;
    bool requireBackup = true;
    bool force = true;
    std::optional<std::uint64_t> throttleSeconds;
};

class NativeStore {
public:
    ~NativeStore();

    // Opens db.json (and replays its log). Read ahead at the window's start, kept for `db_open`;
    // false when the host cannot open it (the page then reads the file's bytes itself).
    bool readAhead(const Environment& env, const std::string& fingerprint);
    void dropReadAhead();

    // db_open: what was opened, or {"opened": false, "reason": …} when the host cannot open db.json
    // (none, plain text, another key, another shape): the page then reads it itself.
    Result<Json> open(const Environment& env, const std::string& fingerprint);
    // db_members: the named members as the page's writer packs them.
    Result<std::string> members(const std::vector<std::string>& keys);
    // db_member_where: the elements of list member `key` whose top-level string field `field` equals
    // `value` (or, with `prefix`, starts with it), in list order, as a JSON array text.
    Result<std::string> membersWhere(const std::string& key, const std::string& field, const std::string& value, bool prefix);

    // db_member_part: part `part` (from 0) of `parts` of list member `key`, in the stored list's own
    // shape with each element on one line: the elements that start in that share of the list's
    // bytes, in list order, without the layout between their tokens. The parts
    // together hold every element once, so a long list can cross to the page in pieces that are
    // read while the next one crosses.
    Result<std::string> memberPart(const std::string& key, std::uint64_t part, std::uint64_t parts);

    // db_member_series: for list member `key`, the greatest number in field `field` among the elements
    // of each group (the elements whose string fields `group` hold the same values), as a JSON array
    // of [value…, greatest]; elements without the fields, or with other kinds of value, are left out.
    Result<std::string> memberSeries(const std::string& key, const std::vector<std::string>& group, const std::string& field);
    // log_append's record `seq` held `ops` on members the page has not read (list edits only).
    void noteUnreadEdits(std::uint64_t seq, const Json& ops);

    // db_fold_begin / db_fold_state / db_fold_commit.
    Result<Json> foldBegin(const Environment& env, const FoldRequest& request);
    Json foldState(std::uint64_t job);
    Result<Json> foldCommit(const Environment& env, BackupThrottle& throttle, const FoldCommit& commit);

    // After the page wrote db.json whole: the host takes it as the session's document (false when it
    // cannot open it).
    bool adopt(std::string sealed);
    // After anything else replaced db.json: the host no longer knows it.
    void forget();

private:
    struct Job;
    std::mutex m_lock;
    std::optional<OpenedDocument> m_current;
    std::optional<std::pair<std::string, Result<OpenedDocument>>> m_ahead;  // fingerprint, outcome
    std::shared_ptr<Job> m_job;
    std::uint64_t m_jobs = 0;
    // The last field looked up in a list member, element by element: asking again (another month)
    // costs no new walk of the list while the member's content is the same.
    struct FieldIndex {
        std::shared_ptr<const doc::Document> holder;  // keeps the elements' bytes alive
        const void* content = nullptr;                // what the member's elements lie in
        std::size_t length = 0;
        std::string key, field;
        std::vector<std::pair<std::string_view, std::optional<std::string>>> entries;  // element, field
    };
    std::optional<FieldIndex> m_index;
    // The elements of the list member being handed over in parts, cut once for all of its parts
    // (dropped with the last part).
    struct ListCut {
        std::shared_ptr<const doc::Document> holder;  // keeps the elements' bytes alive
        const void* content = nullptr;
        std::size_t length = 0;
        std::string key;
        std::vector<std::string_view> elements;
        std::uint64_t total = 0;  // the elements' bytes
    };
    std::optional<ListCut> m_cut;
    // The open document as the page holds it (its unread members' edits applied); null, with the
    // failure named for command `cmd`, when none is open or an edit does not fit. Called under m_lock.
    std::shared_ptr<const doc::Document> viewLocked(std::string_view cmd, std::string& error);
};

// An envelope file opened: its snapshot identity and plain text.
struct OpenedEnvelope {
    std::string snapshot;
    std::string plain;
};
// Opens the envelope file a slice at a time (the file's text and sealed bytes never lie whole in
// memory); fails with "not_found", "plain" (no envelope) or "decrypt".
Result<OpenedEnvelope> openEnvelopeFile(const std::filesystem::path& file);

// Cuts plain text opened from the snapshot named into a document and replays the log's text onto it.
Result<OpenedDocument> openPlainDocument(std::string snapshot, std::string plain, const std::string& logText);

// The change records of a log's text that extend `snapshot`, decoded: sequence → record's operations.
struct LogRecords {
    std::vector<std::pair<std::uint64_t, nlohmann::ordered_json>> records;  // in file order
    std::size_t unreadable = 0;
    std::size_t foreign = 0;
};
LogRecords readRecords(const std::string& logText, const std::string& snapshot);

}  // namespace rv
