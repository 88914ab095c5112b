/*
 * Exercises theHold, the undo history shared by the whole program, first with records that merely
 * write to a journal and then with a real parameter block. A hold is opened with Begin, collects
 * records through Put, and is closed by Accept, which turns it into a named entry, or by Cancel,
 * which puts its records back at once. Undo and Redo then move entries between two histories, and
 * the journal shows which records ran, in what order and in which mode. As the history is global,
 * the fixture empties it before and after each test.
 */
#include <hostapp/check/check.h>
#include <hostapp/core/ref_ptr.h>
#include <sdk/hold.h>
#include <sdk/iparamb.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Logs its calls into a shared journal.
class Note : public RestoreObj {
public:
    // Only a reference to the journal is kept, so a record must not be replayed after the vector
    // of its test is gone.
    Note(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    // The prefix shows the mode: a nonzero isUndo logs "undo a", a zero one, as passed by a
    // cancelled hold, logs "cancel a".
    void Restore(int isUndo) override { log_.push_back((isUndo ? "undo " : "cancel ") + tag_); }
    void Redo() override { log_.push_back("redo " + tag_); }

private:
    std::vector<std::string>& log_;
    std::string tag_;
};

class Undo : public ::testing::Test {
protected:
    void SetUp() override { theHold.ResetAll(); }
    void TearDown() override { theHold.ResetAll(); }
};

TEST_F(Undo, RecordsReplayInReverseAndRedoForward) {
    std::vector<std::string> log;
    theHold.Begin();
    EXPECT_TRUE(theHold.Holding());
    theHold.Put(new Note(log, "a"));
    theHold.Put(new Note(log, "b"));
    theHold.Accept(_M("Edit"));
    EXPECT_FALSE(theHold.Holding());
    EXPECT_EQ(theHold.NumUndoEntries(), 1);
    EXPECT_EQ(theHold.UndoName(), MSTR(_M("Edit")));
    EXPECT_TRUE(theHold.Undo());
    EXPECT_EQ(theHold.RedoName(), MSTR(_M("Edit")));
    EXPECT_TRUE(theHold.Redo());
    // The single entry has gone back to the undo history, so nothing is left to redo.
    EXPECT_FALSE(theHold.Redo());
    EXPECT_EQ(log, (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
}

// Entries a, b (listed), c (another's), d (listed): what a picker makes while the user does
// something else too.
TEST_F(Undo, CombineAndWithdrawActOnTheListedEntriesOnly) {
    for (bool combine : {true, false}) {
        SCOPED_TRACE(combine ? "combine" : "withdraw");
        theHold.ResetAll();
        std::vector<std::string> log;
        std::vector<Hold::EntryId> listed;
        for (const char* tag : {"a", "b", "c", "d", "e"}) {
            theHold.Begin();
            theHold.Put(new Note(log, tag));
            theHold.Accept(MSTR::FromUTF8(std::string("Edit ") + tag).data());
            // Only c is left out, so the list holds a, b, d and also e, which is undone before the
            // list is used.
            if (std::string(tag) != "c") listed.push_back(theHold.NewestEntry());
        }
        EXPECT_NE(listed[0], listed[1]);
        ASSERT_TRUE(theHold.Undo());  // e: on the redo history now
        // Drops the "undo e" line, so that the journal shows only what the call under test
        // replays.
        log.clear();
        if (combine) {
            theHold.Combine(listed);
            // Of the four entries a, b, c, d the listed three become one and c stays by itself.
            // The merged entry takes the place of d on top, so one Undo replays d, b, a and c is
            // next.
            ASSERT_EQ(theHold.NumUndoEntries(), 2);
            EXPECT_EQ(theHold.UndoName(), MSTR(_M("Edit d"))) << "named as the newest";
            EXPECT_EQ(theHold.NumRedoEntries(), 1) << "an undone entry stays where it is";
            ASSERT_TRUE(theHold.Undo());
            EXPECT_EQ(log, (std::vector<std::string>{"undo d", "undo b", "undo a"}));
            EXPECT_EQ(theHold.UndoName(), MSTR(_M("Edit c")));
        } else {
            theHold.Withdraw(listed);
            // Withdraw replays the records at once, newest first and in undo mode, and passes over
            // c although it lies between b and d.
            EXPECT_EQ(log, (std::vector<std::string>{"undo d", "undo b", "undo a"}));
            EXPECT_EQ(theHold.NumUndoEntries(), 1);
            EXPECT_EQ(theHold.UndoName(), MSTR(_M("Edit c")));
            EXPECT_EQ(theHold.NumRedoEntries(), 0) << "the undone one dropped too";
        }
    }
    // The last pass of the loop was the withdrawing one, so c is the one entry left here.
    const Hold::EntryId newest = theHold.NewestEntry();
    theHold.Combine({});
    theHold.Withdraw({newest + 100});
    EXPECT_EQ(theHold.NumUndoEntries(), 1) << "unknown numbers change nothing";
    theHold.ResetAll();
    // Zero stands for an empty history.
    EXPECT_EQ(theHold.NewestEntry(), 0u);
}

TEST_F(Undo, CancelNestingAndSuspension) {
    std::vector<std::string> log;
    theHold.Put(new Note(log, "dropped: nothing is held"));
    theHold.Begin();
    theHold.Put(new Note(log, "outer"));
    theHold.Begin();
    theHold.Put(new Note(log, "inner"));
    // The inner record is put back in cancel mode, while the outer hold stays open with its own
    // record.
    theHold.Cancel();  // only what the inner hold collected
    theHold.Suspend();
    // The outer hold is still open, but while suspended the history reports that it holds nothing.
    EXPECT_FALSE(theHold.Holding());
    theHold.Put(new Note(log, "dropped: suspended"));
    theHold.Resume();
    theHold.Begin();
    theHold.Put(new Note(log, "nested"));
    // Closing the nested hold hands its record to the outer one, which is why the later Undo
    // replays "nested" before "outer".
    theHold.Accept(_M("ignored"));
    EXPECT_EQ(theHold.NumUndoEntries(), 0) << "a nested accept makes no entry";
    theHold.Accept(_M("Outer"));
    ASSERT_EQ(theHold.NumUndoEntries(), 1);
    theHold.Undo();
    EXPECT_EQ(log, (std::vector<std::string>{"cancel inner", "undo nested", "undo outer"}));
    theHold.Begin();
    theHold.Accept(_M("Empty"));
    // The one redo entry is the outer edit undone above.
    EXPECT_EQ(theHold.NumRedoEntries(), 1) << "an empty hold makes no entry and keeps redo";
    theHold.Begin();
    theHold.Put(new Note(log, "new"));
    theHold.Accept(_M("New"));
    EXPECT_EQ(theHold.NumRedoEntries(), 0) << "a new entry ends the redo history";
}

// Runs a call on the history from inside its own Restore.
class Meddler : public RestoreObj {
public:
    explicit Meddler(std::function<void()> call) : call_(std::move(call)) {}
    // Runs for an undo and for a cancel alike, so one record covers both ways of replaying.
    void Restore(int) override { call_(); }
    void Redo() override {}

private:
    std::function<void()> call_;
};

// Opening, closing or dropping a hold from a record being put back would change the history
// under the loop that replays it: always refused, loudly.
TEST_F(Undo, HoldCallsFromARestoreStopTheProgram) {
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"Begin", [] { theHold.Begin(); }},
        {"Accept", [] { theHold.Accept(_M("Inner")); }},
        {"Cancel", [] { theHold.Cancel(); }},
        {"ResetAll", [] { theHold.ResetAll(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        theHold.ResetAll();
        theHold.Begin();
        theHold.Put(new Meddler(call));
        theHold.Accept(_M("Edit"));
        // The death check runs its statement in a child process. Here in the parent nothing was
        // undone, the entry is still in place and the next Begin works normally.
        EXPECT_DEATH(theHold.Undo(), "check failed: !restoring_");
        theHold.Begin();
        theHold.Put(new Meddler(call));
        // For the same reason the hold stays open in the parent; the ResetAll of the next pass, or
        // of TearDown, clears it away.
        EXPECT_DEATH(theHold.Cancel(), "check failed: !restoring_");
    }
}

// Unbalanced Suspend and Resume: the sanitizer builds stop; a release clamps the count.
TEST_F(Undo, ResumeWithoutSuspendIsCaughtWhereDebugChecksRun) {
    // One balanced pair first, which brings the count back to 0 before the surplus Resume.
    theHold.Suspend();
    theHold.Resume();
    if (!drox::check::kDebugChecks) {
        theHold.Resume();
        EXPECT_FALSE(theHold.IsSuspended());
        // The extra Resume did nothing: one Suspend suspends again.
        theHold.Suspend();
        EXPECT_TRUE(theHold.IsSuspended());
        theHold.Resume();
        // Skipping returns from the test, so the death check below runs only in builds with debug
        // checks.
        GTEST_SKIP() << "debug checks are off in this build";
    }
    EXPECT_DEATH(theHold.Resume(), "check failed: suspend_ > 0 \\(0 vs 0\\)");
}

// Owns a block and counts the change messages it sends.
class Owner : public ReferenceTarget {
public:
    // ReplaceReference stores the block through SetReference. The member initializers have run by
    // then, so the nullptr default of block cannot overwrite it.
    explicit Owner(IParamBlock* b) { ReplaceReference(0, b); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage m,
                               BOOL) override {
        if (m == REFMSG_CHANGE) ++changes;
        return REF_SUCCEED;
    }
    IParamBlock* block = nullptr;
    int changes = 0;

protected:
    void SetReference(int, RefTargetHandle t) override { block = static_cast<IParamBlock*>(t); }
};

// The position in this array is the parameter number used below: 0 and 2 are both floats, which
// lets them exchange controllers, and 1 is a colour.
ParamBlockDescID kLayout[] = {
    {TYPE_FLOAT, nullptr, TRUE, 0}, {TYPE_RGBA, nullptr, TRUE, 1}, {TYPE_FLOAT, nullptr, TRUE, 2}};

TEST_F(Undo, BlockEditsUndoAndRedoWithNotification) {
    RefPtr<Owner> owner = MakeRef<Owner>(CreateParameterBlock(kLayout, 3, 1));
    IParamBlock* pb = owner->block;
    pb->SetValue(0, 0, 1.0f);  // not held: no record
    theHold.Begin();
    pb->SetValue(0, 0, 2.0f);
    pb->SetValue(0, 0, 3.0f);
    pb->SetValue(1, 0, Color(1, 0, 0));
    pb->SetAnimated(2);
    pb->SetValue(2, 100, 5.0f);
    // Parameter 0 held the constant 3 and parameter 2 a key of 5; after the swap 0 has the key and
    // reads 5, and 2 reads 3.
    pb->SwapControllers(0, 2);
    theHold.Accept(_M("Block edit"));
    EXPECT_EQ(pb->GetFloat(0), 5.0f);
    // The edits themselves notified the owner too; from here on only the messages of the undo are
    // counted.
    owner->changes = 0;
    ASSERT_TRUE(theHold.Undo());
    EXPECT_GT(owner->changes, 0) << "undo tells the owner";
    // All six steps go back in one undo, to the 1.0 set before the hold was opened and not to the
    // intermediate 2.0.
    EXPECT_EQ(pb->GetFloat(0), 1.0f);
    EXPECT_EQ(pb->GetColor(1), Color(0, 0, 0));
    EXPECT_FALSE(pb->IsAnimated(2));
    EXPECT_FALSE(pb->IsAnimated(0));
    ASSERT_TRUE(theHold.Redo());
    EXPECT_EQ(pb->GetColor(1), Color(1, 0, 0));
    EXPECT_TRUE(pb->IsAnimated(0));
    EXPECT_EQ(pb->NumKeys(0), 1);
    EXPECT_EQ(pb->GetFloat(0), 5.0f);
    EXPECT_EQ(pb->GetFloat(2), 3.0f);

    theHold.Begin();
    pb->SetValue(1, 0, Color(0, 1, 0));
    theHold.Cancel();
    EXPECT_EQ(pb->GetColor(1), Color(1, 0, 0)) << "cancel puts the value back";

    // Records outliving their block go inert instead of writing into freed memory.
    theHold.Begin();
    pb->SetValue(1, 0, Color(0, 0, 1));
    theHold.Accept(_M("Late"));
    owner.reset();
    EXPECT_TRUE(theHold.Undo());
    EXPECT_TRUE(theHold.Redo());
}

}  // namespace
