// Update edits the material's own block (the TwoSided correction), and every edit sends
// a change message back that empties the cache. These cases pin down that an update
// neither recurses without end nor leaves a cache that claims values it did not read.
#include "null_mtl_doubles.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct UpdateFixture : ::testing::Test {
    MtlPtr m{NewNullMtl()};
    FakeMap* map = new FakeMap;

    void SetUp() override { m->SetSubTexmap(2, map); }

    Interval Update(TimeValue t = 0) {
        Interval v = FOREVER;
        m->Update(t, v);
        return v;
    }
};

TEST_F(UpdateFixture, TwoSidedCorrectionStillLeavesAValidCache) {
    EXPECT_EQ(Update(), FOREVER);
    EXPECT_EQ(m->GetParamBlock()->GetInt(NULL_MTL_PB_TWO_SIDED), 0);
    const int reads = map->updateCalls;
    EXPECT_EQ(Update(), FOREVER);
    EXPECT_EQ(map->updateCalls, reads);  // the cache held
}

TEST_F(UpdateFixture, AnEditDuringTheUpdateIsReadBack) {
    bool edited = false;
    map->onUpdate = [&] {
        if (edited) return;
        edited = true;
        m->SetWire(1, 0);
        m->GetParamBlock()->SetValue(NULL_MTL_PB_WIRE_SIZE, 0, 5.0f);
    };
    EXPECT_EQ(Update(), FOREVER);
    EXPECT_EQ(m->WireSize(0, FALSE), 5.0f);
    EXPECT_EQ(m->Requirements(0) & MTLREQ_WIRE, MTLREQ_WIRE);
}

TEST_F(UpdateFixture, EditsOnEveryPassEndWithAnEmptyCache) {
    float next = 1.0f;
    map->onUpdate = [&] { m->GetParamBlock()->SetValue(NULL_MTL_PB_IOR, 0, next += 1.0f); };
    EXPECT_TRUE(Update().Empty());
    const int reads = map->updateCalls;
    EXPECT_GE(reads, 1);
    EXPECT_LE(reads, 2);
    // Nothing was claimed, so the next update reads again.
    Update();
    EXPECT_GT(map->updateCalls, reads);
}

TEST_F(UpdateFixture, NestedUpdateReadsNothingAndIsToldSo) {
    auto* sub = new FakeMtl;
    m->SetSubMtl(0, sub);
    int nested = 0;
    Interval nestedValid = FOREVER;
    sub->onUpdate = [&] {
        ++nested;
        nestedValid = FOREVER;
        m->Update(77, nestedValid);
    };
    EXPECT_EQ(Update(10), FOREVER);
    EXPECT_GE(nested, 1);
    EXPECT_LE(nested, 2);
    EXPECT_TRUE(nestedValid.Empty());
    EXPECT_EQ(m->GetParamBlock()->GetInt(NULL_MTL_PB_TWO_SIDED), 0);
}

TEST_F(UpdateFixture, ResetDuringLifeLeavesTheCacheEmpty) {
    Update();
    const int reads = map->updateCalls;
    m->Reset();
    Update();
    EXPECT_GT(map->updateCalls, reads);
}

}  // namespace
