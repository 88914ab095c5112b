/*
 * Exercises parameter blocks through their public interface: typed access, change messages, keys
 * and validity intervals, swapping, names and dimensions, saving and cloning. Most tests build an
 * owner that holds a block in reference 0, then work on the block through a plain pointer that is
 * good as long as the owner lives. Blocks made without an owner are deleted by the test itself.
 * Saving and cloning share one pair of helpers, the first filling a block and the second checking
 * that the same contents came back.
 */
#include <hostapp/core/class_directory.h>
#include <hostapp/core/ref_ptr.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/iparamb.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Owns a block in reference 0, counts its change messages and answers its queries.
class Owner : public ReferenceTarget {
public:
    // SetReference is the one place that stores the pointer, and this call has to reach it. The
    // member's nullptr initialiser has already run by then, so it does not wipe the block.
    explicit Owner(IParamBlock* b) { ReplaceReference(0, b); }
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return block; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& part, RefMessage m,
                               BOOL) override {
        if (m == REFMSG_CHANGE) ++changes;
        if (m == REFMSG_GET_PARAM_DIM) {
            // For the two queries the part argument carries a pointer to a request, and the owner
            // writes its answer into it. Indices other than 1 get no dimension here, which lets a
            // test see the default.
            auto* q = reinterpret_cast<GetParamDim*>(part);
            if (q->index == 1) q->dim = stdColor255Dim;
        }
        if (m == REFMSG_GET_PARAM_NAME_LOCALIZED) {
            auto* q = reinterpret_cast<GetParamName*>(part);
            q->name = q->index == 0 ? _M("Size") : _M("Colour");
        }
        return REF_SUCCEED;
    }
    IParamBlock* block = nullptr;
    int changes = 0;

protected:
    void SetReference(int, RefTargetHandle t) override { block = static_cast<IParamBlock*>(t); }
};

// The IDs start at 10 so that they can't be mistaken for the indices the tests use. The layout has
// two floats (0 and 5) and a colour beside a point (1 and 2) for the swap tests, and one parameter
// that can't be animated (4).
ParamBlockDescID kLayout[] = {
    {TYPE_FLOAT, nullptr, TRUE, 10},  {TYPE_RGBA, nullptr, TRUE, 11},
    {TYPE_POINT3, nullptr, TRUE, 12}, {TYPE_INT, nullptr, TRUE, 13},
    {TYPE_BOOL, nullptr, FALSE, 14},  {TYPE_FLOAT, nullptr, TRUE, 15},
};
constexpr int kCount = 6;

using OwnerPtr = RefPtr<Owner>;

// The owner holds the block, so tests must not delete it themselves. Version 3 is what the
// identity and the save tests expect to read back.
OwnerPtr MakeOwner() { return MakeRef<Owner>(CreateParameterBlock(kLayout, kCount, 3)); }

TEST(ParamBlock, NewBlockIsZeroWithTheHostsIdentity) {
    auto o = MakeOwner();
    IParamBlock* pb = o->block;
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->SuperClassID(), PARAMETER_BLOCK_CLASS_ID);
    EXPECT_EQ(pb->ClassID(), PARAMBLOCK_CLASS_ID);
    EXPECT_EQ(pb->NumParams(), kCount);
    EXPECT_EQ(pb->GetVersion(), 3u);
    EXPECT_EQ(pb->GetParameterType(1), TYPE_RGBA);
    EXPECT_FALSE(pb->IsAnimatable(4));
    EXPECT_EQ(pb->GetFloat(0), 0.0f);
    EXPECT_EQ(pb->GetColor(1), Color(0, 0, 0));
    EXPECT_EQ(pb->GetPoint3(2), Point3(0, 0, 0));
    EXPECT_EQ(pb->GetInt(3), 0);
    EXPECT_EQ(pb->GetInt(4), 0);
    EXPECT_NE(FindClassDesc(PARAMETER_BLOCK_CLASS_ID, PARAMBLOCK_CLASS_ID), nullptr)
        << "the loader must be able to recreate blocks";
    // A type outside the known ones, or a null layout with a nonzero count, must give no block at
    // all rather than a partly built one.
    ParamBlockDescID bad[] = {{static_cast<ParamType>(9), nullptr, TRUE, 0}};
    EXPECT_EQ(CreateParameterBlock(bad, 1, 1), nullptr);
    EXPECT_EQ(CreateParameterBlock(static_cast<ParamBlockDescID*>(nullptr), 2, 1), nullptr);
}

TEST(ParamBlock, GettersAndSettersCheckTheType) {
    auto o = MakeOwner();
    IParamBlock* pb = o->block;
    Interval v = FOREVER;
    float f = 0;
    int n = 0;
    Point3 p;
    Color c;
    struct Case {
        const char* name;
        BOOL got;
        BOOL expected;
    };
    // The calls run while the array is being initialised, in row order, so the setters at the end
    // act after the getters and their values are checked below the loop. Colour and point are
    // interchangeable and an int getter reads a bool, but int and float do not convert into each
    // other.
    const Case cases[] = {
        {"float from float", pb->GetValue(0, 0, f, v), TRUE},
        {"int from float", pb->GetValue(0, 0, n, v), FALSE},
        {"colour from float", pb->GetValue(0, 0, c, v), FALSE},
        {"colour from colour", pb->GetValue(1, 0, c, v), TRUE},
        {"point from colour", pb->GetValue(1, 0, p, v), TRUE},
        {"colour from point", pb->GetValue(2, 0, c, v), TRUE},
        {"float from point", pb->GetValue(2, 0, f, v), FALSE},
        {"int from int", pb->GetValue(3, 0, n, v), TRUE},
        {"int from bool", pb->GetValue(4, 0, n, v), TRUE},
        {"index past the end", pb->GetValue(kCount, 0, f, v), FALSE},
        {"negative index", pb->GetValue(-1, 0, f, v), FALSE},
        {"set float on colour", pb->SetValue(1, 0, 1.0f), FALSE},
        {"set int on float", pb->SetValue(0, 0, 1), FALSE},
        {"set colour on point", pb->SetValue(2, 0, Color(1, 2, 3)), TRUE},
        {"set point on colour", pb->SetValue(1, 0, Point3(4, 5, 6)), TRUE},
        {"set bool", pb->SetValue(4, 0, 7), TRUE},
    };
    for (const Case& k : cases) EXPECT_EQ(k.got, k.expected) << k.name;
    EXPECT_EQ(pb->GetPoint3(2), Point3(1, 2, 3));
    EXPECT_EQ(pb->GetColor(1), Color(4, 5, 6));
    EXPECT_EQ(pb->GetInt(4), 1) << "a bool holds 0 or 1";
}

TEST(ParamBlock, EverySetterNotifiesTheOwner) {
    auto o = MakeOwner();
    IParamBlock* pb = o->block;
    // Counting starts here, so messages sent while the block was being attached do not matter. The
    // six calls that follow must add one each, including the swap and the switch to animated.
    o->changes = 0;
    pb->SetValue(0, 0, 2.0f);
    pb->SetValue(1, 0, Color(1, 0, 0));
    pb->SetValue(2, 0, Point3(1, 0, 0));
    pb->SetValue(3, 0, 4);
    pb->SwapControllers(0, 5);
    pb->SetAnimated(0);
    EXPECT_EQ(o->changes, 6);
    pb->SetValue(0, 0, Color(1, 1, 1));
    EXPECT_EQ(o->changes, 6) << "a refused set changes nothing";
}

TEST(ParamBlock, ValidityNarrowsOnlyWhereTheValueChanges) {
    auto o = MakeOwner();
    IParamBlock* pb = o->block;
    pb->SetValue(5, 0, 9.0f);  // stays constant
    // From here on, setting parameter 0 places keys. They are added out of time order, so the
    // block has to sort them for the lookups below to work.
    ASSERT_TRUE(pb->SetAnimated(0));
    pb->SetValue(0, 100, 1.0f);
    pb->SetValue(0, 300, 3.0f);
    pb->SetValue(0, 200, 5.0f);
    pb->SetValue(0, 200, 2.0f);  // replaces the key at 200
    EXPECT_EQ(pb->NumKeys(0), 3);
    struct Case {
        int index;
        TimeValue t;
        float value;
        Interval valid;
    };
    // With keys 1, 2 and 3 at 100, 200 and 300, time 150 gives 1 + 50/100 = 1.5, valid for that
    // instant alone. Before the first key and after the last the value holds still, so the
    // interval runs out to infinity on that side.
    const Case cases[] = {
        {5, 12345, 9.0f, FOREVER},
        {0, -500, 1.0f, Interval(TIME_NegInfinity, 100)},
        {0, 100, 1.0f, Interval(TIME_NegInfinity, 100)},
        {0, 150, 1.5f, Interval(150, 150)},
        {0, 200, 2.0f, Interval(200, 200)},
        {0, 250, 2.5f, Interval(250, 250)},
        {0, 300, 3.0f, Interval(300, TIME_PosInfinity)},
        {0, TIME_PosInfinity, 3.0f, Interval(300, TIME_PosInfinity)},
    };
    for (const Case& c : cases) {
        // Starting from FOREVER makes the result the parameter's own validity, since the getter
        // intersects with what it is given.
        Interval v = FOREVER;
        float f = -1;
        ASSERT_TRUE(pb->GetValue(c.index, c.t, f, v));
        EXPECT_EQ(f, c.value) << "t=" << c.t;
        EXPECT_EQ(v, c.valid) << "t=" << c.t;
    }
    Interval v(0, 120);
    float f;
    pb->GetValue(0, 50, f, v);
    EXPECT_EQ(v, Interval(0, 100)) << "the caller's interval is intersected, not overwritten";
    EXPECT_FALSE(pb->SetAnimated(4)) << "not animatable";
}

TEST(ParamBlock, OneKeyIsConstant) {
    auto o = MakeOwner();
    IParamBlock* pb = o->block;
    pb->SetValue(1, 0, Color(0.5f, 0.5f, 0.5f));
    // Turning animation on creates no key from the old value, but reads still return it until a
    // key is set.
    pb->SetAnimated(1);
    EXPECT_EQ(pb->GetColor(1, 50), Color(0.5f, 0.5f, 0.5f)) << "no keys yet: the value it had";
    pb->SetValue(1, 40, Color(1, 0, 0));
    Interval v = FOREVER;
    Color c;
    // The time lies far before the single key at 40; its value must hold there too, and nothing
    // may narrow the interval.
    pb->GetValue(1, -1000, c, v);
    EXPECT_EQ(c, Color(1, 0, 0));
    EXPECT_EQ(v, FOREVER);
}

TEST(ParamBlock, SwapControllersCarriesTheAnimation) {
    auto o = MakeOwner();
    IParamBlock* pb = o->block;
    pb->SetValue(5, 0, 7.0f);
    pb->SetAnimated(0);
    pb->SetValue(0, 0, 0.0f);
    pb->SetValue(0, 100, 10.0f);
    // The keys 0 at time 0 and 10 at time 100 move to parameter 5, which then reads 5 at time 50,
    // while parameter 0 takes over the constant 7.
    pb->SwapControllers(0, 5);
    EXPECT_FALSE(pb->IsAnimated(0));
    EXPECT_EQ(pb->GetFloat(0, 50), 7.0f);
    EXPECT_TRUE(pb->IsAnimated(5));
    EXPECT_EQ(pb->NumKeys(5), 2);
    EXPECT_EQ(pb->GetFloat(5, 50), 5.0f);
    pb->SwapControllers(1, 2);  // colour and point share their storage
    // The check that follows reads parameter 0 once more: it still has its 7, so the refused swap
    // left it untouched.
    pb->SwapControllers(0, 1);  // float and colour do not: refused
    EXPECT_EQ(pb->GetFloat(0, 50), 7.0f);
}

TEST(ParamBlock, DimensionAndNameComeFromTheOwner) {
    auto o = MakeOwner();
    IParamBlock* pb = o->block;
    EXPECT_EQ(pb->GetParamDimension(1), stdColor255Dim);
    EXPECT_EQ(pb->GetParamDimension(0), defaultDim);
    // The colour dimension scales by 255, so 0.5 shows as 127.5 and 255 converts back to 1; the
    // default dimension passes values through.
    EXPECT_EQ(stdColor255Dim->Convert(0.5f), 127.5f);
    EXPECT_EQ(stdColor255Dim->UnConvert(255.0f), 1.0f);
    EXPECT_EQ(defaultDim->Convert(0.25f), 0.25f);
    EXPECT_EQ(pb->GetParamName(0), MSTR(_M("Size")));
    EXPECT_EQ(pb->GetParamName(1), MSTR(_M("Colour")));
    // With no owner to answer the queries, the dimension falls back to the default and the name
    // stays null.
    IParamBlock* orphan = CreateParameterBlock(kLayout, kCount, 1);
    EXPECT_EQ(orphan->GetParamDimension(0), defaultDim);
    EXPECT_TRUE(orphan->GetParamName(0).isNull());
    orphan->DeleteThis();
}

// Gives each type in the layout a nonzero value and puts two keys on parameter 5, one at a
// negative time, so that a lost field or a lost sign shows up.
void Fill(IParamBlock* pb) {
    pb->SetValue(0, 0, 1.5f);
    pb->SetValue(1, 0, Color(0.1f, 0.2f, 0.3f));
    pb->SetValue(2, 0, Point3(-1, 2, -3));
    pb->SetValue(3, 0, -42);
    pb->SetValue(4, 0, 1);
    pb->SetAnimated(5);
    pb->SetValue(5, -10, 4.0f);
    pb->SetValue(5, 90, 8.0f);
}

// The counterpart of Fill. A failed ASSERT leaves this helper but not the test that called it.
void ExpectFilled(IParamBlock* pb) {
    ASSERT_EQ(pb->NumParams(), kCount);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(pb->GetParameterType(i), kLayout[i].type);
    EXPECT_EQ(pb->GetFloat(0), 1.5f);
    EXPECT_EQ(pb->GetColor(1), Color(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(pb->GetPoint3(2), Point3(-1, 2, -3));
    EXPECT_EQ(pb->GetInt(3), -42);
    EXPECT_EQ(pb->GetInt(4), 1);
    EXPECT_FALSE(pb->IsAnimatable(4));
    EXPECT_TRUE(pb->IsAnimated(5));
    EXPECT_EQ(pb->NumKeys(5), 2);
    // Time 40 is halfway between the keys at -10 and 90, so the value is halfway between 4 and 8.
    EXPECT_EQ(pb->GetFloat(5, 40), 6.0f);
}

TEST(ParamBlock, SaveAndLoadKeepLayoutValuesAndKeys) {
    auto o = MakeOwner();
    Fill(o->block);
    MemorySave out;
    ASSERT_EQ(o->block->Save(&out), IO_OK);
    ASSERT_TRUE(out.Complete());
    auto* cd = FindClassDesc(PARAMETER_BLOCK_CLASS_ID, PARAMBLOCK_CLASS_ID);
    ASSERT_NE(cd, nullptr);
    // Create returns a void pointer, so the first cast must name the class it was converted from;
    // going straight to IParamBlock could give a wrong address.
    auto* loaded = static_cast<IParamBlock*>(static_cast<ReferenceTarget*>(cd->Create(TRUE)));
    MemoryLoad in(out.Bytes().data(), out.Bytes().size());
    ASSERT_EQ(loaded->Load(&in), IO_OK);
    EXPECT_EQ(loaded->GetVersion(), 3u);
    ExpectFilled(loaded);
    loaded->DeleteThis();

    // A block cut short anywhere loads as an error, never as a half-read layout.
    for (size_t n = 0; n + 1 < out.Bytes().size(); n += 3) {
        // A fresh block for each length keeps what one failed load left behind from affecting the
        // next.
        auto* partial = static_cast<IParamBlock*>(static_cast<ReferenceTarget*>(cd->Create(TRUE)));
        MemoryLoad cut(out.Bytes().data(), n);
        EXPECT_NE(partial->Load(&cut), IO_OK) << n << " bytes";
        partial->DeleteThis();
    }
}

TEST(ParamBlock, CloneCopiesValuesAndAnimation) {
    auto o = MakeOwner();
    Fill(o->block);
    auto* copy = static_cast<IParamBlock*>(CloneRefHierarchy(o->block));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, o->block);
    ExpectFilled(copy);
    // Changes the clone's existing key at 90; with shared keys the original would read 100 there
    // instead of 8.
    copy->SetValue(5, 90, 100.0f);
    EXPECT_EQ(o->block->GetFloat(5, 90), 8.0f) << "the clone owns its own keys";
    copy->DeleteThis();
}

}  // namespace
