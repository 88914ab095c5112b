// The host's undo history.
#include <sdk/hold.h>

Hold theHold;

Hold::~Hold() { ResetAll(); }

// Deletes newest first, as later records may build on earlier ones.
void Hold::Free(std::vector<RestoreObj*>& records) {
    for (auto it = records.rbegin(); it != records.rend(); ++it) delete *it;
    records.clear();
}

void Hold::Free(std::vector<Entry>& entries) {
    for (auto& e : entries) Free(e.records);
    entries.clear();
}

// The mark is the count of records so far, so nested holds each know where their own records
// start.
void Hold::Begin() { marks_.push_back(open_.size()); }

BOOL Hold::Holding() { return !marks_.empty() && suspend_ == 0 && !restoring_; }

// Takes ownership in every case: a record that can't be kept is deleted here, and the caller must
// not use it afterwards.
void Hold::Put(RestoreObj* rob) {
    if (!rob) return;
    if (!Holding()) {
        delete rob;
        return;
    }
    open_.push_back(rob);
}

void Hold::Accept(const MCHAR* name) {
    if (marks_.empty()) return;
    marks_.pop_back();
    // An inner hold leaves its records to the one around it. An outermost hold without records
    // makes no entry and keeps the redo list.
    if (!marks_.empty() || open_.empty()) return;
    // A new step makes the undone ones unreachable.
    Free(redo_);
    undo_.push_back({MSTR(name), std::move(open_)});
    open_.clear();
}

void Hold::Cancel() {
    if (marks_.empty()) return;
    size_t mark = marks_.back();
    marks_.pop_back();
    // Holding is false while this is set, so records put during a restore are deleted instead of
    // joining the list being walked.
    restoring_ = true;
    // With marks at 0 and 3 and five records open, this restores the fifth and then the fourth and
    // leaves three for the outer hold.
    for (size_t i = open_.size(); i > mark; --i) {
        open_[i - 1]->Restore(FALSE);
        delete open_[i - 1];
    }
    open_.resize(mark);
    restoring_ = false;
}

void Hold::Suspend() { ++suspend_; }
void Hold::Resume() {
    if (suspend_ > 0) --suspend_;
}
BOOL Hold::IsSuspended() { return suspend_ > 0; }
BOOL Hold::Restoring() { return restoring_; }

BOOL Hold::Undo() {
    if (undo_.empty() || !marks_.empty() || restoring_) return FALSE;
    Entry e = std::move(undo_.back());
    undo_.pop_back();
    restoring_ = true;
    // Undo walks newest first and Redo oldest first. The same records move between the two lists,
    // never copied.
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
    for (RestoreObj* r : e.records) r->Redo();
    restoring_ = false;
    undo_.push_back(std::move(e));
    return TRUE;
}

int Hold::NumUndoEntries() { return static_cast<int>(undo_.size()); }
int Hold::NumRedoEntries() { return static_cast<int>(redo_.size()); }
MSTR Hold::UndoName() { return undo_.empty() ? MSTR() : undo_.back().name; }
MSTR Hold::RedoName() { return redo_.empty() ? MSTR() : redo_.back().name; }

void Hold::ResetAll() {
    Free(open_);
    marks_.clear();
    Free(undo_);
    Free(redo_);
    suspend_ = 0;
    restoring_ = false;
}
