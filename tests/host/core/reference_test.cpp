/*
 * Builds small graphs of TestRef objects and checks who is freed, who is told and what the slots
 * hold as references are made, dropped, cloned or destroyed. The fixture zeroes the live count
 * before a test and requires zero after it, so each test must release its whole graph. Usually
 * that means deleting the makers at the top, which takes the targets that nothing else references
 * with them.
 */
#include "test_refs.h"

#include <gtest/gtest.h>

namespace {

class References : public ::testing::Test {
protected:
    void SetUp() override { TestRef::live = 0; }
    void TearDown() override { EXPECT_EQ(TestRef::live, 0) << "objects leaked or deleted twice"; }
};

// Every case puts a target in slot 0 of maker and then replaces it. The target may go only if
// deleteOld is set and no other slot or maker still holds it, so the second slot and the other
// maker each keep it alive.
TEST_F(References, ReplacingWithDeleteOldFreesOnlyTargetsThatLostTheirLastDependent) {
    struct Case {
        const char* name;
        bool alsoInOtherSlot;
        bool alsoInOtherMaker;
        BOOL deleteOld;
        bool expectDeleted;
    };
    const Case cases[] = {
        {"sole reference", false, false, TRUE, true},
        {"sole reference, keep", false, false, FALSE, false},
        {"second slot of the same maker", true, false, TRUE, false},
        {"another maker", false, true, TRUE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* maker = new TestRef(2);
        auto* other = new TestRef(1);
        auto* target = new TestRef(0);
        bool deleted = false;
        // Records the deletion in a local flag, because the target itself can't be inspected once
        // it may have been freed.
        target->onDestroy = [&] { deleted = true; };
        ASSERT_EQ(maker->ReplaceReference(0, target), REF_SUCCEED);
        if (c.alsoInOtherSlot) maker->ReplaceReference(1, target);
        if (c.alsoInOtherMaker) other->ReplaceReference(0, target);
        auto* replacement = new TestRef(0);
        EXPECT_EQ(maker->ReplaceReference(0, replacement, c.deleteOld), REF_SUCCEED);
        EXPECT_EQ(maker->GetReference(0), replacement);
        EXPECT_EQ(deleted, c.expectDeleted);
        if (!deleted) {
            target->onDestroy = nullptr;
            // With deleteOld FALSE the target is left with no dependents, so no maker's deletion
            // would free it. In the other surviving cases maker or other still holds it and frees
            // it below.
            if (!c.deleteOld) target->DeleteMe();
        }
        maker->DeleteMe();
        other->DeleteMe();
        EXPECT_EQ(TestRef::live, 0);
    }
}

TEST_F(References, OutOfRangeSlotsAndCyclesAreRefused) {
    auto* a = new TestRef(1);
    auto* b = new TestRef(1);
    auto* c = new TestRef(1);
    // Each object has a single slot, so index 0 is the only valid one and both -1 and 1 fall just
    // outside. The third call is the shortest cycle, an object referencing itself.
    EXPECT_EQ(a->ReplaceReference(-1, b), REF_FAIL);
    EXPECT_EQ(a->ReplaceReference(1, b), REF_FAIL);
    EXPECT_EQ(a->ReplaceReference(0, a), REF_FAIL);
    ASSERT_EQ(a->ReplaceReference(0, b), REF_SUCCEED);
    ASSERT_EQ(b->ReplaceReference(0, c), REF_SUCCEED);
    // With a referencing b and b referencing c, this link would close a loop of three. The refusal
    // must leave no trace on either side: the slot of c stays null and a gains no dependent.
    EXPECT_EQ(c->ReplaceReference(0, a), REF_FAIL);
    EXPECT_EQ(c->GetReference(0), nullptr);
    EXPECT_FALSE(a->HasDependents());
    a->DeleteMe();  // takes b and c with it
}

TEST_F(References, DeleteAllRefsFromMeEmptiesEverySlotAndFreesOrphansOnly) {
    auto* maker = new TestRef(3);
    auto* keeper = new TestRef(1);
    auto* shared = new TestRef(0);
    auto* only = new TestRef(0);
    maker->ReplaceReference(0, shared);
    maker->ReplaceReference(1, only);
    // The same target sits in slots 1 and 2, so it must survive the emptying of the first and be
    // freed once, with the second.
    maker->ReplaceReference(2, only);
    keeper->ReplaceReference(0, shared);
    EXPECT_EQ(TestRef::live, 4);
    EXPECT_EQ(maker->DeleteAllRefsFromMe(), REF_SUCCEED);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(maker->GetReference(i), nullptr);
    // Of the four objects, maker, keeper and shared remain; keeper still holds shared.
    EXPECT_EQ(TestRef::live, 3) << "only the target nothing else references goes";
    ASSERT_EQ(shared->Dependents(), std::vector<ReferenceMaker*>{keeper});
    maker->DeleteMe();
    keeper->DeleteMe();
}

TEST_F(References, PointersSwappedInPlaceStayConsistent) {
    auto* maker = new TestRef(2);
    auto* first = new TestRef(0);
    auto* second = new TestRef(0);
    maker->ReplaceReference(0, first);
    maker->ReplaceReference(1, second);
    // After the swap slot 0 holds second, although it was filled with first. Releasing a slot must
    // therefore go by the pointer it holds now, not by what was once put there.
    maker->SwapSlots(0, 1);
    ASSERT_EQ(maker->GetReference(0), second);
    EXPECT_EQ(maker->DeleteReference(0), REF_SUCCEED);
    EXPECT_EQ(TestRef::live, 2) << "the target now in slot 0 is the one released";
    EXPECT_EQ(maker->GetReference(1), first);
    EXPECT_TRUE(first->HasDependents());
    // This drops the last reference to first, taking the count from 2 to 1, with only maker left.
    maker->DeleteReference(1);
    EXPECT_EQ(TestRef::live, 1);
    maker->DeleteMe();
}

// leaf <- a <- b <- c, and d (another superclass) also references b.
class Chain : public References {
protected:
    void SetUp() override {
        References::SetUp();
        leaf = new TestRef(0);
        a = new TestRef(1);
        b = new TestRef(1);
        c = new TestRef(1);
        d = new TestRef(1, MATERIAL_CLASS_ID);
        a->ReplaceReference(0, leaf);
        b->ReplaceReference(0, a);
        c->ReplaceReference(0, b);
        d->ReplaceReference(0, b);
    }
    void TearDown() override {
        // Nothing references c or d, so they are the two roots. Deleting c leaves b held by d;
        // deleting d then frees b, a and leaf in turn. The base check runs last because it expects
        // a count of zero.
        c->DeleteMe();
        d->DeleteMe();
        References::TearDown();
    }
    TestRef *leaf, *a, *b, *c, *d;
};

// Each case sends one message from leaf and counts what arrives at every level. When b answers
// REF_STOP it has already been told, so the counts are 1, 1, 0, 0; with opt-out disallowed the
// same answer changes nothing. The material filter rejects a at the first step, so the message
// never climbs to d, although d would match.
TEST_F(Chain, ChangeMessagesTravelUpTheChain) {
    struct Case {
        const char* name;
        SClass_ID filter;
        BOOL propagate;
        NotifyDependentsOption option;
        RefResult bAnswers;
        int a, b, c, d;  // messages each should get
    };
    const Case cases[] = {
        {"propagate to all", NOTIFY_ALL, TRUE, REFNOTIFY_ALLOW_OPT_OUT, REF_SUCCEED, 1, 1, 1, 1},
        {"no propagation", NOTIFY_ALL, FALSE, REFNOTIFY_ALLOW_OPT_OUT, REF_SUCCEED, 1, 0, 0, 0},
        {"REF_STOP halts above b", NOTIFY_ALL, TRUE, REFNOTIFY_ALLOW_OPT_OUT, REF_STOP, 1, 1, 0, 0},
        {"opt-out disallowed", NOTIFY_ALL, TRUE, REFNOTIFY_DISALLOW_OPT_OUT, REF_STOP, 1, 1, 1, 1},
        {"material filter misses the chain", MATERIAL_CLASS_ID, TRUE, REFNOTIFY_ALLOW_OPT_OUT,
         REF_SUCCEED, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The chain is shared by all cases, so the logs must be emptied or the counts would add
        // up.
        for (TestRef* t : {a, b, c, d}) t->told.clear();
        b->answer = k.bAnswers;
        leaf->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, k.filter, k.propagate, nullptr,
                               k.option);
        EXPECT_EQ(a->Count(REFMSG_CHANGE), k.a);
        EXPECT_EQ(b->Count(REFMSG_CHANGE), k.b);
        EXPECT_EQ(c->Count(REFMSG_CHANGE), k.c);
        EXPECT_EQ(d->Count(REFMSG_CHANGE), k.d);
    }
    b->answer = REF_SUCCEED;
    // Each dependent hears from the target it references.
    for (TestRef* t : {a, b, c, d}) t->told.clear();
    leaf->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(a->told.at(0).from, leaf);
    EXPECT_EQ(b->told.at(0).from, a);
    EXPECT_EQ(c->told.at(0).from, b);
}

TEST_F(Chain, FilterOnTheDependentsClass) {
    // Both c and d reference b directly, but only d has the material superclass, so the filter
    // picks between siblings here.
    b->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, MATERIAL_CLASS_ID);
    EXPECT_EQ(d->Count(REFMSG_CHANGE), 1);
    EXPECT_EQ(c->Count(REFMSG_CHANGE), 0);
}

TEST_F(References, DiamondReachesEachMakerOnce) {
    auto* leaf = new TestRef(0);
    auto* left = new TestRef(1);
    auto* right = new TestRef(1);
    auto* top = new TestRef(2);
    left->ReplaceReference(0, leaf);
    right->ReplaceReference(0, leaf);
    top->ReplaceReference(0, left);
    top->ReplaceReference(1, right);
    leaf->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    // The change reaches top through both left and right, yet it must be told once, not once per
    // path.
    EXPECT_EQ(top->Count(REFMSG_CHANGE), 1);
    EXPECT_EQ(left->Count(REFMSG_CHANGE), 1);
    EXPECT_EQ(right->Count(REFMSG_CHANGE), 1);
    top->DeleteMe();
}

TEST_F(References, TargetDeletedWhileReferencedClearsTheSlots) {
    auto* maker = new TestRef(2);
    auto* target = new TestRef(0);
    maker->ReplaceReference(0, target);
    maker->ReplaceReference(1, target);
    // The target's own destructor has to empty both slots here. The maker hears of it once,
    // although it held the target twice.
    delete target;  // bypasses every host path
    EXPECT_EQ(maker->GetReference(0), nullptr);
    EXPECT_EQ(maker->GetReference(1), nullptr);
    EXPECT_EQ(maker->Count(REFMSG_TARGET_DELETED), 1);
    maker->DeleteMe();  // must not touch the freed target

    auto* viaHost = new TestRef(0);
    auto* holder = new TestRef(1);
    holder->ReplaceReference(0, viaHost);
    viaHost->DeleteMe();
    EXPECT_EQ(holder->GetReference(0), nullptr);
    EXPECT_EQ(holder->Count(REFMSG_TARGET_DELETED), 1);
    // The pointer is only compared, never followed, as viaHost has already been freed.
    EXPECT_EQ(holder->told.at(0).from, viaHost);
    holder->DeleteMe();
}

TEST_F(References, MakerDeletedDirectlyFreesTheTargetsItOrphans) {
    auto* maker = new TestRef(2);
    auto* keeper = new TestRef(1);
    auto* orphan = new TestRef(1);
    auto* shared = new TestRef(0);
    auto* grandchild = new TestRef(0);
    maker->ReplaceReference(0, orphan);
    maker->ReplaceReference(1, shared);
    orphan->ReplaceReference(0, grandchild);
    keeper->ReplaceReference(0, shared);
    delete maker;
    // Of five objects, maker, orphan and grandchild go, which leaves keeper and shared.
    EXPECT_EQ(TestRef::live, 2) << "the orphan and what only it held are gone";
    EXPECT_EQ(shared->Dependents(), std::vector<ReferenceMaker*>{keeper});
    keeper->DeleteMe();
}

TEST_F(References, DependentDroppingTheNotifyingTargetDefersItsDeletion) {
    auto* target = new TestRef(0);
    auto* first = new TestRef(1);
    auto* second = new TestRef(1);
    first->ReplaceReference(0, target);
    second->ReplaceReference(0, target);
    auto drop = [](TestRef* self) {
        return [self](ReferenceTarget*, RefMessage m) {
            // Acts on the change message alone, so other messages leave the slot as it is. Once
            // both dependents have dropped it, the target has none left while its notification is
            // still running, so its deletion must wait until that call unwinds.
            if (m == REFMSG_CHANGE) self->DeleteReference(0);
            return REF_SUCCEED;
        };
    };
    first->onMessage = drop(first);
    second->onMessage = drop(second);
    target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    EXPECT_EQ(TestRef::live, 2) << "freed once its notification finished";
    first->DeleteMe();
    second->DeleteMe();
}

// Deleting it outright, past DeleteMe, would pull it from under its own notification loop.
TEST_F(References, TargetDestroyedWhileItNotifiesStopsTheProgram) {
    auto* target = new TestRef(0);
    auto* dependent = new TestRef(1);
    dependent->ReplaceReference(0, target);
    dependent->onMessage = [target](ReferenceTarget*, RefMessage m) {
        if (m == REFMSG_CHANGE) delete target;
        return REF_SUCCEED;
    };
    // The death happens in a child process. In this one target is still alive and referenced, so
    // deleting dependent below frees both. The 1 in the message is the single notification in
    // progress.
    EXPECT_DEATH(target->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE),
                 "check failed: notifyDepth_ == 0 \\(1 vs 0\\)");
    dependent->DeleteMe();
}

TEST_F(References, CloneThroughRemapMakesEachCloneOnce) {
    auto* shared = new TestRef(0);
    auto* left = new TestRef(1);
    auto* top = new TestRef(3);
    left->ReplaceReference(0, shared);
    top->ReplaceReference(0, left);
    top->ReplaceReference(1, shared);
    // Here shared is reached both directly from top and through left. The clones must have the
    // same shape, with one copy of shared in both places; cloning per path would give 7 live
    // objects instead of 6.
    auto* copy = static_cast<TestRef*>(CloneRefHierarchy(top));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, top);
    ReferenceTarget* sharedCopy = copy->GetReference(1);
    EXPECT_NE(sharedCopy, shared);
    EXPECT_NE(copy->GetReference(0), left);
    EXPECT_EQ(copy->GetReference(0)->GetReference(0), sharedCopy) << "one clone per original";
    EXPECT_EQ(copy->GetReference(2), nullptr);
    EXPECT_EQ(TestRef::live, 6);

    RemapDir& remap = NewRemapDir();
    EXPECT_EQ(remap.CloneRef(nullptr), nullptr);
    ReferenceTarget* once = remap.CloneRef(shared);
    EXPECT_EQ(remap.CloneRef(shared), once);
    EXPECT_EQ(remap.FindMapping(shared), once);
    // Deleting the directory doesn't delete the clones it made, so once is released separately.
    remap.DeleteThis();
    once->DeleteMe();
    copy->DeleteMe();
    top->DeleteMe();
}

}  // namespace
