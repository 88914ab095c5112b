// The host's undo history.
#include <hostapp/check/check.h>
#include <sdk/hold.h>

#include <algorithm>
#include <utility>

Hold theHold;

Hold::~Hold() { ResetAll(); }

// Newest first, as they would be undone.
void Hold::Free(Records& records) {
    while (!records.empty()) records.pop_back();
}

void Hold::Free(std::vector<Entry>& entries) {
    for (auto& e : entries) Free(e.records);
    entries.clear();
}

// A record putting state back runs inside a loop over the history; opening, closing or
// dropping a hold from there would change that history under the loop.
void Hold::Begin() {
    DROX_CHECK(!restoring_);
    // The mark is how many records were open when this hold began. With 2 records already open, an
    // inner Begin pushes 2; if two more are then put, an inner Cancel restores the fourth and then
    // the third, and leaves the first 2 to the outer hold.
    marks_.push_back(open_.size());
}

BOOL Hold::Holding() { return !marks_.empty() && suspend_ == 0 && !restoring_; }

// Takes ownership of the record in every case. With no hold recording it is deleted on return, so
// a caller that needs it afterwards must check Holding() first; null is ignored.
void Hold::Put(RestoreObj* rob) {
    std::unique_ptr<RestoreObj> record(rob);
    if (record && Holding()) open_.push_back(std::move(record));
}

// Panels accept or cancel on every button release, whether or not a change began a hold:
// an Accept or Cancel with no hold open does nothing.
void Hold::Accept(const MCHAR* name) {
    DROX_CHECK(!restoring_);
    if (marks_.empty()) return;
    marks_.pop_back();
    // Only the outermost Accept makes an entry. A nested one has just dropped its mark, and its
    // records stay in open_ for the enclosing hold. A hold that recorded nothing adds no entry and
    // leaves the redo history intact.
    if (!marks_.empty() || open_.empty()) return;
    Free(redo_);
    undo_.push_back({MSTR(name), std::move(open_), ++lastId_});
    open_.clear();
}

void Hold::Cancel() {
    DROX_CHECK(!restoring_);
    if (marks_.empty()) return;
    const size_t mark = marks_.back();
    marks_.pop_back();
    DROX_DCHECK_LE(mark, open_.size());
    restoring_ = true;
    // The restoring_ flag makes Holding() false, so a change made by Restore cannot append to
    // open_ while this loop empties it. FALSE marks a cancel: the record is freed at once and
    // never redone, where Undo and Withdraw pass TRUE.
    while (open_.size() > mark) {
        open_.back()->Restore(FALSE);
        open_.pop_back();
    }
    restoring_ = false;
}

void Hold::Suspend() { ++suspend_; }
// A Resume without its Suspend is a caller's slip a release shrugs off.
void Hold::Resume() {
    DROX_DCHECK_GT(suspend_, 0);
    if (suspend_ > 0) --suspend_;
}
BOOL Hold::IsSuspended() { return suspend_ > 0; }
BOOL Hold::Restoring() { return restoring_; }

BOOL Hold::Undo() {
    // An open hold blocks Undo because its records describe changes made on top of the newest
    // entry; restoring that entry first would put state back out of order.
    if (undo_.empty() || !marks_.empty() || restoring_) return FALSE;
    Entry e = std::move(undo_.back());
    undo_.pop_back();
    restoring_ = true;
    // Records go back newest first, so each meets the state that its own change left behind.
    for (auto it = e.records.rbegin(); it != e.records.rend(); ++it) (*it)->Restore(TRUE);
    restoring_ = false;
    redo_.push_back(std::move(e));
    return TRUE;
}

BOOL Hold::Redo() {
    if (redo_.empty() || !marks_.empty() || restoring_) return FALSE;
    Entry e = std::move(redo_.back());
    redo_.pop_back();
    restoring_ = true;
    // Redo runs oldest first, the order in which the changes were first made.
    for (const auto& r : e.records) r->Redo();
    restoring_ = false;
    undo_.push_back(std::move(e));
    return TRUE;
}

int Hold::NumUndoEntries() { return static_cast<int>(undo_.size()); }
int Hold::NumRedoEntries() { return static_cast<int>(redo_.size()); }
MSTR Hold::UndoName() { return undo_.empty() ? MSTR() : undo_.back().name; }
MSTR Hold::RedoName() { return redo_.empty() ? MSTR() : redo_.back().name; }

Hold::EntryId Hold::NewestEntry() { return undo_.empty() ? 0 : undo_.back().id; }

namespace {

bool Listed(const std::vector<Hold::EntryId>& ids, Hold::EntryId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// Merges the listed undo entries into the newest of them, which keeps its id, name and place.
// Records are joined oldest entry first, so the reverse walk in Undo still holds. With entries 4,
// 5, 6 and ids 4 and 6, entry 6 ends up with the records of 4 and then its own, and 4 goes.
void Hold::Combine(const std::vector<EntryId>& ids) {
    DROX_CHECK(!restoring_);
    Records merged;
    size_t newest = undo_.size();
    for (size_t i = 0; i < undo_.size(); ++i) {
        if (!Listed(ids, undo_[i].id)) continue;
        for (auto& r : undo_[i].records) merged.push_back(std::move(r));
        newest = i;
    }
    if (newest == undo_.size()) return;
    undo_[newest].records = std::move(merged);
    const EntryId kept = undo_[newest].id;
    undo_.erase(std::remove_if(undo_.begin(), undo_.end(),
                               [&](const Entry& e) { return e.id != kept && Listed(ids, e.id); }),
                undo_.end());
}

void Hold::Withdraw(const std::vector<EntryId>& ids) {
    DROX_CHECK(!restoring_);
    restoring_ = true;
    // Only undo entries need restoring; the changes of a redo entry are already undone, so below
    // it is merely dropped.
    for (auto e = undo_.rbegin(); e != undo_.rend(); ++e) {
        if (!Listed(ids, e->id)) continue;
        for (auto r = e->records.rbegin(); r != e->records.rend(); ++r) (*r)->Restore(TRUE);
    }
    restoring_ = false;
    for (auto* history : {&undo_, &redo_}) {
        for (auto& e : *history)
            if (Listed(ids, e.id)) Free(e.records);
        history->erase(std::remove_if(history->begin(), history->end(),
                                      [&](const Entry& e) { return Listed(ids, e.id); }),
                       history->end());
    }
}

// Forgets open holds and suspensions too, so a later Accept or Cancel from such a hold finds no
// mark and does nothing. The id counter runs on, so an id kept from before cannot match a new
// entry.
void Hold::ResetAll() {
    DROX_CHECK(!restoring_);
    Free(open_);
    marks_.clear();
    Free(undo_);
    Free(redo_);
    suspend_ = 0;
}
