// Undo: theHold collects restore records between Begin and Accept into one named entry of
// the undo history; Undo and Redo walk that history.
//
// Put takes ownership of a record; a record put while nothing is being held (or while a
// hold is suspended, or while an undo or redo runs) is deleted at once. Begin nests: only
// the outermost Accept makes an entry; Cancel restores and drops what was put since the
// matching Begin; with no hold open, Accept and Cancel do nothing. A new entry clears the
// redo history. A record's Restore and Redo must not call Begin, Accept, Cancel or ResetAll
// (the history they would change is being replayed): the host stops the program.
//
// Threads: user-interface thread only.
#pragma once
#include "heap.h"
#include "types.h"
#include "wstr.h"

#include <memory>
#include <vector>

class HOST_API RestoreObj : public HostHeapOperators {
public:
    virtual ~RestoreObj() = default;
    // Puts back the state from before the change; isUndo is TRUE for an undo (the record
    // may capture the state to redo), FALSE when a hold is cancelled.
    virtual void Restore(int isUndo) = 0;
    // Makes the change again after an undo.
    virtual void Redo() = 0;
    // A developer's label for the record; the history names entries by Accept's name.
    virtual MSTR Description() { return MSTR(_M("---")); }
};

class HOST_API Hold {
public:
    Hold() = default;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

    // Opens a hold (nesting); Put records from here until the matching Accept or Cancel.
    void Begin();
    // TRUE when a Put now would be recorded.
    BOOL Holding();
    // Takes ownership of rob: kept while Holding, deleted at once otherwise; null is ignored.
    void Put(RestoreObj* rob);
    // Closes the innermost hold; the outermost one makes what was put one entry called name
    // (none when nothing was put) and clears the redo history. The caller keeps name.
    void Accept(const MCHAR* name);
    // Closes the innermost hold, restoring (isUndo FALSE) and deleting what was put since its
    // Begin, newest first.
    void Cancel();
    // Stops recording until the matching Resume; nests.
    void Suspend();
    // Ends one Suspend. A Resume with no Suspend left to end is the caller's error: where
    // debug checks run (the sanitizer builds) it stops the program; elsewhere it does nothing.
    void Resume();
    // TRUE between Suspend and its Resume.
    BOOL IsSuspended();
    // TRUE while an undo, redo or cancel is putting state back.
    BOOL Restoring();

    // FALSE when there is nothing to undo or a hold is still open; otherwise puts back the
    // newest entry's records, newest first, and moves the entry to the redo history.
    BOOL Undo();
    // FALSE when there is nothing to redo or a hold is still open; otherwise makes the
    // newest undone entry's changes again, oldest first.
    BOOL Redo();
    // Entries Undo can act on.
    int NumUndoEntries();
    // Entries Redo can act on.
    int NumRedoEntries();
    // Name of the entry Undo would act on; empty when there is none.
    MSTR UndoName();
    // Name of the entry Redo would act on; empty when there is none.
    MSTR RedoName();
    // Drops the whole history and any open hold without restoring.
    void ResetAll();

    // Each entry has a number of its own, never used again (0 stands for none): a control
    // that makes several entries for one gesture of the user's (a colour picker, open while
    // the user picks) can make them one afterwards, or take them back.
    using EntryId = unsigned long long;
    // The number of the entry Undo would act on; 0 when there is none.
    EntryId NewestEntry();
    // The entries of ids still on the undo history become one, where the newest of them
    // stands and with its name; their records keep their order.
    void Combine(const std::vector<EntryId>& ids);
    // The entries of ids still on the undo history are put back, newest first, and dropped;
    // those on the redo history (already undone) are dropped.
    void Withdraw(const std::vector<EntryId>& ids);

private:
    using Records = std::vector<std::unique_ptr<RestoreObj>>;
    struct Entry {
        MSTR name;
        Records records;
        EntryId id = 0;
    };
    static void Free(Records& records);
    static void Free(std::vector<Entry>& entries);

    Records open_;
    std::vector<size_t> marks_;  // open_.size() at each unmatched Begin
    std::vector<Entry> undo_;
    std::vector<Entry> redo_;
    int suspend_ = 0;
    bool restoring_ = false;
    EntryId lastId_ = 0;
};

// The host's one undo history.
HOST_API extern Hold theHold;
