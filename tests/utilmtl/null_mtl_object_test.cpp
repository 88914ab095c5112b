// The utility material as an object: its block, references, slots, requirement word,
// Reset, Update, Clone and messages.
#include "null_mtl_doubles.h"
#include <hostapp/core/ref_ptr.h>
#include "set_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Starts from FOREVER, so the interval returned is exactly what the update narrowed it to.
Interval Update(NullMtl& m, TimeValue t = 0) {
    Interval v = FOREVER;
    m.Update(t, v);
    return v;
}

std::string Utf8(const MSTR& s) { return s.ToUTF8(); }

// Plain pointers filled in by a setup function; once in a slot, the objects are kept alive by the
// material.
struct Parts {
    FakeMap* map = nullptr;
    FakeMtl* sub = nullptr;
};

// With updateFirst false the word is read from a material whose cache was never filled. The name
// becomes part of the test's name, so it must be unique and hold only characters that googletest
// accepts there.
struct RequirementCase {
    const char* name;
    std::function<void(NullMtl&, Parts&)> setup;
    bool updateFirst;
    ULONG expected;
};

class RequirementsTest : public ::testing::TestWithParam<RequirementCase> {};

// LocalRequirements must give the same word as Requirements, including the bits that come from the
// sub-material.
TEST_P(RequirementsTest, Word) {
    MtlPtr m(NewNullMtl());
    Parts p;
    GetParam().setup(*m, p);
    if (GetParam().updateFirst) Update(*m);
    EXPECT_EQ(m->Requirements(0), GetParam().expected) << std::hex << m->Requirements(0);
    EXPECT_EQ(m->LocalRequirements(0), GetParam().expected);
}

void Nothing(NullMtl&, Parts&) {}

// A sub-material asking for two-sided rendering and object XYZ coordinates.
std::function<void(NullMtl&, Parts&)> WithSub(ULONG subBits,
                                              std::function<void(NullMtl&)> more = {}) {
    // Everything is captured by value, because the returned function runs long after WithSub has
    // returned.
    return [subBits, more](NullMtl& m, Parts& p) {
        p.sub = new FakeMtl;
        p.sub->requirements = subBits;
        m.SetSubMtl(0, p.sub);
        // Must follow the assignment, which sets the sub-material's switch: a step that switches
        // it off would otherwise be undone.
        if (more) more(m);
    };
}

std::function<void(NullMtl&, Parts&)> WithMap(int slot, ULONG mapBits,
                                              std::function<void(NullMtl&)> more = {}) {
    return [slot, mapBits, more](NullMtl& m, Parts& p) {
        p.map = new FakeMap;
        p.map->requirements = mapBits;
        // Assigning the map also switches its slot on, so BumpSwitchedOff works only because its
        // extra step runs after this line.
        m.SetSubTexmap(slot, p.map);
        if (more) more(m);
    };
}

// A NaN amount must count as zero: neither the bump bits nor the map's own bits join the word.
const float QNAN = std::numeric_limits<float>::quiet_NaN();

// A fresh material gives 0x408, and the cases differ from that by single bits: two-sided 0x1, wire
// 0x2, wire in units 0x4, face map 0x20, supersampling 0x200000. Faceting swaps 0x400 for 0x80000,
// and pass through drops 0x8. An active bump map adds its own bits and a bump bit for each UV bit
// among them: 0x100 for 0x10 and 0x20000 for 0x10000.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequirementsTest,
    ::testing::Values(
        RequirementCase{"FreshBeforeUpdate", Nothing, false, 0x408},
        RequirementCase{"FreshAfterUpdate", Nothing, true, 0x408},
        RequirementCase{"TwoSidedOneWithoutSub", [](NullMtl& m, Parts&) { m.SetTwoSided(1, 0); },
                        true, 0x409},
        RequirementCase{"TwoSidedZeroClearsTwoSidedSub",
                        WithSub(0x41, [](NullMtl& m) { m.SetTwoSided(0, 0); }), true, 0x448},
        RequirementCase{"TwoSidedTwoKeepsTwoSidedSub", WithSub(0x41), true, 0x449},
        RequirementCase{"TwoSidedTwoWithOneSidedSub", WithSub(0x40), true, 0x448},
        RequirementCase{"TwoSidedOneWithOneSidedSub",
                        WithSub(0x40, [](NullMtl& m) { m.SetTwoSided(1, 0); }), true, 0x449},
        RequirementCase{"SubSwitchedOffStillContributes",
                        WithSub(0x40, [](NullMtl& m) { m.SetSubMtlOn(0, 0); }), true, 0x448},
        RequirementCase{"SubAtAmountZeroStillContributes",
                        WithSub(0x40, [](NullMtl& m) { m.SetSubMtlAmount(0.0f, 0); }), true, 0x448},
        RequirementCase{"WirePixels", [](NullMtl& m, Parts&) { m.SetWire(1, 0); }, true, 0x40A},
        RequirementCase{"WireUnits",
                        [](NullMtl& m, Parts&) {
                            // Units count only together with wire: both setters give 0x408 | 0x2 |
                            // 0x4 = 0x40E, while UnitsWithoutWire stays at 0x408.
                            m.SetWire(1, 0);
                            m.SetWireUnits(0, 0);
                        },
                        true, 0x40E},
        RequirementCase{"UnitsWithoutWire", [](NullMtl& m, Parts&) { m.SetWireUnits(0, 0); }, true,
                        0x408},
        RequirementCase{"FaceMap", [](NullMtl& m, Parts&) { m.SetFaceMap(1, 0); }, true, 0x428},
        RequirementCase{"SuperSample", [](NullMtl& m, Parts&) { m.SetSuperSample(1, 0); }, true,
                        0x200408},
        RequirementCase{"Faceted", [](NullMtl& m, Parts&) { m.SetFaceted(1, 0); }, true, 0x80008},
        RequirementCase{"PassThrough", [](NullMtl& m, Parts&) { m.SetOutOfBoundsMode(0, 0); }, true,
                        0x400},
        RequirementCase{"BumpUVAndUV2", WithMap(0, 0x10010), true,
                        0x408 | 0x100 | 0x20000 | 0x10010},
        RequirementCase{"BumpAmountZero",
                        WithMap(0, 0x10010, [](NullMtl& m) { m.SetBumpAmount(0.0f, 0); }), true,
                        0x408},
        RequirementCase{"BumpAmountNaN",
                        WithMap(0, 0x10010, [](NullMtl& m) { m.SetBumpAmount(QNAN, 0); }), true,
                        0x408},
        RequirementCase{"BumpAmountNegative",
                        WithMap(0, 0x10, [](NullMtl& m) { m.SetBumpAmount(-0.5f, 0); }), true,
                        0x408 | 0x100 | 0x10},
        RequirementCase{"BumpSwitchedOff", WithMap(0, 0x10, [](NullMtl& m) { m.SetBumpOn(0, 0); }),
                        true, 0x408},
        RequirementCase{"Displacement",
                        WithMap(1, 0x40, [](NullMtl& m) { m.SetDisplacementAmount(1.0f, 0); }),
                        true, 0x408 | 0x100000 | 0x40},
        // A fresh block holds amount 0, so assigning the map alone does not displace.
        RequirementCase{"DisplacementAtFreshAmount", WithMap(1, 0x40), true, 0x408},
        // Colour and transparency maps add their own bits, never the bump bits.
        RequirementCase{"ColorMap", WithMap(2, 0x10), true, 0x418},
        RequirementCase{"TransparencyMap", WithMap(3, 0x10000), true, 0x10408},
        RequirementCase{"TransparencyMapAmountZero",
                        WithMap(3, 0x10000, [](NullMtl& m) { m.SetTransAmount(0.0f, 0); }), true,
                        0x408},
        // The maps' own bits are ORed in last, after TwoSided 0 cleared the two-sided bit.
        RequirementCase{"MapBitsAfterTheTwoSidedClear",
                        WithMap(2, 0x1, [](NullMtl& m) { m.SetTwoSided(0, 0); }), true, 0x409},
        // Pass Through only omits the transparency bit: the sub-material's stands.
        RequirementCase{"PassThroughKeepsTheSubMaterialsTransparency",
                        WithSub(0x8, [](NullMtl& m) { m.SetOutOfBoundsMode(0, 0); }), true, 0x408},
        RequirementCase{"FacetedKeepsTheSubMaterialsPhong",
                        WithSub(0x400, [](NullMtl& m) { m.SetFaceted(1, 0); }), true, 0x80408}),
    [](const ::testing::TestParamInfo<RequirementCase>& p) { return std::string(p.param.name); });

// The out-of-bounds bit follows the block at time 0, everything else the cache of the
// last update: an edit made straight in the block shows at once only in that bit.
TEST(NullMtlRequirements, OutOfBoundsFromTheBlockTheRestFromTheCache) {
    MtlPtr m(NewNullMtl());
    Update(*m);
    IParamBlock* pb = m->GetParamBlock();
    // These edits go past the material's setters. Mode 0 takes the 0x8 out of 0x408 at once, while
    // two-sided and wire wait for the next Update.
    pb->SetValue(NULL_MTL_PB_OUT_OF_BOUNDS_MODE, 0, 0);
    pb->SetValue(NULL_MTL_PB_TWO_SIDED, 0, 1);
    pb->SetValue(NULL_MTL_PB_WIRE, 0, 1);
    EXPECT_EQ(m->Requirements(0), 0x400u);
    Update(*m);
    // The update brings in the two waiting edits: 0x400 | 0x1 | 0x2.
    EXPECT_EQ(m->Requirements(0), 0x403u);
    pb->SetValue(NULL_MTL_PB_OUT_OF_BOUNDS_MODE, 0, 1);
    pb->SetValue(NULL_MTL_PB_FACE_MAP, 0, 1);
    // Mode 1 restores 0x8 at once, 0x403 | 0x8 = 0x40B, but the face map's 0x20 is still missing
    // because no Update has followed.
    EXPECT_EQ(m->Requirements(0), 0x40Bu);
}

// A fresh block holds TwoSided 2, which follows the sub-material. The first Update writes 0 into
// the block if no two-sided sub-material is there, and leaves the 2 if one is.
TEST(NullMtlTwoSided, FirstUpdateSettlesTwoSidedByTheSubMaterial) {
    MtlPtr alone(NewNullMtl());
    EXPECT_EQ(alone->GetParamBlock()->GetInt(NULL_MTL_PB_TWO_SIDED), 2);
    Update(*alone);
    EXPECT_EQ(alone->GetParamBlock()->GetInt(NULL_MTL_PB_TWO_SIDED), 0);

    MtlPtr wrapped(NewNullMtl());
    auto* sub = new FakeMtl;
    // Set before the Update, since that is when the sub-material is asked whether it is two-sided.
    sub->requirements = MTLREQ_2SIDE;
    wrapped->SetSubMtl(0, sub);
    Update(*wrapped);
    EXPECT_EQ(wrapped->GetParamBlock()->GetInt(NULL_MTL_PB_TWO_SIDED), 2);
    EXPECT_TRUE(wrapped->SubMtlIsTwoSided());
}

struct Default {
    int index;
    ParamType type;
    float value;  // integers and booleans compared as floats; colours below
};

// The indices are written as numbers, not through the enum, so renumbering a parameter fails here.
// The table has 25 entries and leaves out 18 and 21, the two colours, which are checked by name at
// the end.
TEST(NullMtlBlock, LayoutAndDefaults) {
    MtlPtr m(NewNullMtl());
    IParamBlock* pb = m->GetParamBlock();
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->NumParams(), 27);
    EXPECT_EQ(pb->GetVersion(), 1u);
    const Default defaults[] = {
        {0, TYPE_BOOL, 0},     {1, TYPE_FLOAT, 1.0f},  {2, TYPE_INT, 2},    {3, TYPE_BOOL, 0},
        {4, TYPE_BOOL, 0},     {5, TYPE_BOOL, 0},      {6, TYPE_BOOL, 1},   {7, TYPE_BOOL, 0},
        {8, TYPE_FLOAT, 1.0f}, {9, TYPE_INT, 1},       {10, TYPE_BOOL, 0},  {11, TYPE_FLOAT, 1.6f},
        {12, TYPE_BOOL, 0},    {13, TYPE_FLOAT, 0.3f}, {14, TYPE_BOOL, 0},  {15, TYPE_FLOAT, 0.0f},
        {16, TYPE_BOOL, 0},    {17, TYPE_FLOAT, 1.0f}, {19, TYPE_BOOL, 0},  {20, TYPE_FLOAT, 1.0f},
        {22, TYPE_BOOL, 1},    {23, TYPE_INT, 0},      {24, TYPE_INT, 100}, {25, TYPE_BOOL, 0},
        {26, TYPE_BOOL, 1},
    };
    for (const Default& d : defaults) {
        SCOPED_TRACE(d.index);
        EXPECT_EQ(pb->GetParameterType(d.index), d.type);
        // Among the parameters in the table, exactly the floats can be animated. Comparing with
        // FALSE turns the BOOL into a bool first.
        EXPECT_EQ(pb->IsAnimatable(d.index) != FALSE, d.type == TYPE_FLOAT);
        if (d.type == TYPE_FLOAT)
            EXPECT_EQ(pb->GetFloat(d.index), d.value);
        else
            EXPECT_EQ(pb->GetInt(d.index), static_cast<int>(d.value));
    }
    for (int colour : {NULL_MTL_PB_COLOR, NULL_MTL_PB_TRANSPARENCY}) {
        EXPECT_EQ(pb->GetParameterType(colour), TYPE_RGBA);
        EXPECT_TRUE(pb->IsAnimatable(colour));
    }
    EXPECT_EQ(pb->GetColor(NULL_MTL_PB_COLOR), Color(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(pb->GetColor(NULL_MTL_PB_TRANSPARENCY), Color(0.0f, 0.0f, 0.0f));
}

TEST(NullMtlIdentity, NamesSlotsAndIndicesOutOfRange) {
    MtlPtr m(NewNullMtl());
    MSTR name;
    m->GetClassName(name, true);
    EXPECT_EQ(Utf8(name), "Utility Material");
    m->GetClassName(name, false);
    EXPECT_EQ(Utf8(name), "Utility Material");
    EXPECT_EQ(m->SuperClassID(), MATERIAL_CLASS_ID);
    EXPECT_EQ(m->ClassID(), Class_ID(0x624d6fc7, 0x11b75ec3));

    // In reference order: the block is 0, texture map slots 0 to 3 are references 1 to 4, and the
    // sub-material is 5. The localized and the plain name must be the same.
    const char* names[] = {"ParamBlock", "Bump Map",         "Displacement Map",
                           "Color Map",  "Transparency Map", "Sub Material"};
    EXPECT_EQ(m->NumRefs(), 6);
    EXPECT_EQ(m->NumSubs(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(Utf8(m->SubAnimName(i, true)), names[i]);
        EXPECT_EQ(Utf8(m->SubAnimName(i, false)), names[i]);
        EXPECT_EQ(m->SubAnim(i), m->GetReference(i));
    }
    // Indices outside the range, negative ones included, must give an empty name or a null
    // pointer. The last check shows that a valid but empty slot also gives null.
    EXPECT_TRUE(m->SubAnimName(6, true).isNull());
    EXPECT_TRUE(m->SubAnimName(-1, false).isNull());
    EXPECT_EQ(m->GetReference(6), nullptr);
    EXPECT_EQ(m->GetReference(-1), nullptr);
    EXPECT_EQ(m->SubAnim(6), nullptr);
    EXPECT_EQ(m->NumSubTexmaps(), 4);
    EXPECT_EQ(m->GetSubTexmap(4), nullptr);
    EXPECT_EQ(m->GetSubTexmap(-1), nullptr);
    EXPECT_EQ(m->NumSubMtls(), 1);
    EXPECT_EQ(m->GetSubMtl(1), nullptr);
    EXPECT_EQ(m->GetSubMtl(0), nullptr);
}

// Indexed by texture map slot, which is one less than the slot's reference number.
const int SWITCH_OF_SLOT[4] = {NULL_MTL_PB_BUMP_ON, NULL_MTL_PB_DISPLACEMENT_ON,
                               NULL_MTL_PB_COLOR_ON, NULL_MTL_PB_TRANS_ON};

TEST(NullMtlSlots, AssigningAMapSwitchesItOnAndClearingSwitchesItOff) {
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        MtlPtr m(NewNullMtl());
        IParamBlock* pb = m->GetParamBlock();
        auto* map = new FakeMap;
        m->SetSubTexmap(slot, map);
        EXPECT_EQ(m->GetSubTexmap(slot), map);
        EXPECT_EQ(m->GetReference(slot + 1), map);
        // Checks all four switches, so an assignment that turned on a neighbouring slot's switch
        // as well would fail.
        for (int other = 0; other < 4; ++other) {
            EXPECT_EQ(pb->GetInt(SWITCH_OF_SLOT[other]), other == slot ? 1 : 0) << other;
        }
        m->SetSubTexmap(slot, nullptr);
        EXPECT_EQ(m->GetSubTexmap(slot), nullptr);
        EXPECT_EQ(pb->GetInt(SWITCH_OF_SLOT[slot]), 0);
    }
}

TEST(NullMtlSlots, SlotsOutOfRangeChangeNothing) {
    MtlPtr m(NewNullMtl());
    auto* map = new FakeMap;
    // Held by the test's own RefPtr, because the material must refuse it and would not keep it
    // alive.
    RefPtr<FakeMtl> sub = MakeRef<FakeMtl>();  // no slot takes it
    m->SetSubTexmap(2, map);                   // keeps the map alive while the others miss
    m->SetSubTexmap(4, map);
    m->SetSubTexmap(-1, map);
    m->SetSubMtl(1, sub.get());
    IParamBlock* pb = m->GetParamBlock();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(pb->GetInt(SWITCH_OF_SLOT[s]), s == 2 ? 1 : 0);
    // Slot 2 is reference 3, the only one that may be filled; references 1 to 5 leave out the
    // block.
    for (int r = 1; r < 6; ++r) EXPECT_EQ(m->GetReference(r), r == 3 ? map : nullptr);
    EXPECT_EQ(pb->GetInt(NULL_MTL_PB_SUB_MTL_ON), 0);
}

// The sub-material slot follows the same rule as the maps, with its own switch and reference 5.
TEST(NullMtlSlots, SubMaterialSwitch) {
    MtlPtr m(NewNullMtl());
    auto* sub = new FakeMtl;
    m->SetSubMtl(0, sub);
    EXPECT_EQ(m->GetSubMtl(0), sub);
    EXPECT_EQ(m->GetReference(5), sub);
    EXPECT_EQ(m->GetParamBlock()->GetInt(NULL_MTL_PB_SUB_MTL_ON), 1);
    m->SetSubMtl(0, nullptr);
    EXPECT_EQ(m->GetSubMtl(0), nullptr);
    EXPECT_EQ(m->GetParamBlock()->GetInt(NULL_MTL_PB_SUB_MTL_ON), 0);
}

TEST(NullMtlReset, KeepsMapsAndSubMaterialButSwitchesThemOff) {
    MtlPtr m(NewNullMtl());
    FakeMap* maps[4];
    for (int s = 0; s < 4; ++s) m->SetSubTexmap(s, maps[s] = new FakeMap);
    auto* sub = new FakeMtl;
    m->SetSubMtl(0, sub);
    m->SetDisplacementAmount(2.0f, 0);
    m->SetColor(Color(0.1f, 0.2f, 0.3f), 0);
    m->SetRayLevelHigh(7, 0);
    IParamBlock* pb = m->GetParamBlock();
    // With the parameter animated, the next line sets a key at time 100. Reset must remove the
    // animation as well as the value, which is why the amount is read again at time 100 further
    // down.
    ASSERT_TRUE(pb->SetAnimated(NULL_MTL_PB_SUB_MTL_AMOUNT));
    pb->SetValue(NULL_MTL_PB_SUB_MTL_AMOUNT, 100, 0.5f);

    m->Reset();

    for (int s = 0; s < 4; ++s) EXPECT_EQ(m->GetSubTexmap(s), maps[s]);
    EXPECT_EQ(m->GetSubMtl(0), sub);
    // Fetched again, so the checks do not depend on Reset keeping the same block object.
    pb = m->GetParamBlock();
    for (int s = 0; s < 4; ++s) EXPECT_EQ(pb->GetInt(SWITCH_OF_SLOT[s]), 0);
    EXPECT_EQ(pb->GetInt(NULL_MTL_PB_SUB_MTL_ON), 0);
    EXPECT_EQ(pb->GetFloat(NULL_MTL_PB_DISPLACEMENT_AMOUNT), 0.0f);
    EXPECT_EQ(pb->GetColor(NULL_MTL_PB_COLOR), Color(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(pb->GetInt(NULL_MTL_PB_RAY_LEVEL_HIGH), 100);
    EXPECT_FALSE(pb->IsAnimated(NULL_MTL_PB_SUB_MTL_AMOUNT));
    EXPECT_EQ(pb->GetFloat(NULL_MTL_PB_SUB_MTL_AMOUNT, 100), 1.0f);
    // Switched off, the maps and the sub-material no longer reach the requirement word,
    // except the sub-material, which always does.
    sub->requirements = 0x40;
    Update(*m);
    // The fresh 0x408 plus the sub-material's 0x40, even though its switch is off.
    EXPECT_EQ(m->Requirements(0), 0x448u);
}

TEST(NullMtlUpdate, InsideTheValidityReadsNothingButNarrowsTheCaller) {
    MtlPtr m(NewNullMtl());
    m->SetTwoSided(1, 0);  // settled, so one update is one pass
    auto* map = new FakeMap;
    m->SetSubTexmap(2, map);
    IParamBlock* pb = m->GetParamBlock();
    ASSERT_TRUE(pb->SetAnimated(NULL_MTL_PB_COLOR_AMOUNT));
    // Two keys make the amount rise from time 0 to 100 and stay constant after that, so the
    // cache's validity depends on which side of 100 the update falls.
    pb->SetValue(NULL_MTL_PB_COLOR_AMOUNT, 0, 0.0f);
    pb->SetValue(NULL_MTL_PB_COLOR_AMOUNT, 100, 1.0f);

    // Past the last key the amount holds, so the cache holds from there on.
    Interval v = FOREVER;
    m->Update(200, v);
    EXPECT_EQ(v, Interval(100, TIME_PosInfinity));
    const int reads = map->updateCalls;
    EXPECT_EQ(reads, 1);

    // Time 250 lies inside the cached interval, so the map is not asked again. The caller's
    // interval is still cut: (50, 300) and (100, infinity) leave (100, 300).
    Interval caller(50, 300);
    m->Update(250, caller);
    EXPECT_EQ(map->updateCalls, reads);
    EXPECT_EQ(caller, Interval(100, 300));
    // Validity answers from the cache as well when the time lies inside it, without asking the
    // map.
    EXPECT_EQ(m->Validity(150), Interval(100, TIME_PosInfinity));
    EXPECT_EQ(map->updateCalls, reads);

    // Between the keys the amount changes with time: the cache holds for that instant only.
    v = FOREVER;
    // Time 50 lies outside the cached interval, so the map is read a second time and the new cache
    // replaces the old one.
    m->Update(50, v);
    EXPECT_EQ(map->updateCalls, reads + 1);
    EXPECT_EQ(v, Interval(50, 50));
    EXPECT_EQ(m->Validity(50), Interval(50, 50));
    EXPECT_EQ(map->updateCalls, reads + 1);
}

// The result is the overlap of the intervals: (0, 40) and (5, 60) leave (5, 40). Time 10 lies
// inside every interval used here.
TEST(NullMtlUpdate, ValidityIsNarrowedByMapsAndSubMaterial) {
    struct Case {
        const char* what;
        Interval map, sub, expected;
    };
    const Case cases[] = {
        {"the map", Interval(0, 40), FOREVER, Interval(0, 40)},
        {"the sub-material", FOREVER, Interval(5, 30), Interval(5, 30)},
        {"both", Interval(0, 40), Interval(5, 60), Interval(5, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MtlPtr m(NewNullMtl());
        // TwoSided is set to a fixed 1 so that the first update has nothing to settle and asks the
        // sub-material once.
        m->SetTwoSided(1, 0);
        auto* map = new FakeMap;
        map->validity = c.map;
        m->SetSubTexmap(0, map);
        auto* sub = new FakeMtl;
        sub->validity = c.sub;
        m->SetSubMtl(0, sub);
        // No Update came before, so Validity must run one itself; the call count below confirms it
        // ran once.
        EXPECT_EQ(m->Validity(10), c.expected);
        EXPECT_EQ(sub->updateCalls, 1);
    }
}

TEST(NullMtlUpdate, MapsInSlotOrderThenTheSubMaterialThenTwoSided) {
    MtlPtr m(NewNullMtl());
    std::vector<int> order;
    FakeMap* maps[4];
    for (int s = 0; s < 4; ++s) {
        maps[s] = new FakeMap;
        // The slot number is captured by value, since each map must report its own slot after the
        // loop has moved on. The number 4 stands for the sub-material below.
        maps[s]->onUpdate = [&order, s] { order.push_back(s); };
        m->SetSubTexmap(s, maps[s]);
    }
    auto* sub = new FakeMtl;
    // Only its update makes the sub-material two-sided, so TwoSided keeps 2 only if it is
    // judged after that update.
    sub->onUpdate = [&order, sub] {
        order.push_back(4);
        sub->requirements = MTLREQ_2SIDE;
    };
    m->SetSubMtl(0, sub);
    Update(*m);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(m->GetParamBlock()->GetInt(NULL_MTL_PB_TWO_SIDED), 2);
    EXPECT_EQ(m->Requirements(0) & MTLREQ_2SIDE, MTLREQ_2SIDE);
}

// Holds a target alive apart from the material.
class Holder : public ReferenceMaker {
public:
    RefTargetHandle target = nullptr;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage,
                               BOOL) override {
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) target = t;
    }
};

// The bump map in slot 0 is updated before the colour map in slot 2 and empties that slot during
// the pass. Update must therefore look at each slot when its turn comes, not work from a list
// taken at the start.
TEST(NullMtlUpdate, AMapTakenOutByAnEarlierMapsUpdateIsNotAsked) {
    MtlPtr m(NewNullMtl());
    m->SetTwoSided(1, 0);
    auto* bump = new FakeMap;
    auto* colour = new FakeMap;
    Holder keep;
    // Without this second holder, emptying the slot could delete the map, and reading its
    // updateCalls afterwards would touch freed memory.
    ASSERT_EQ(keep.ReplaceReference(0, colour), REF_SUCCEED);
    m->SetSubTexmap(0, bump);
    m->SetSubTexmap(2, colour);
    bump->onUpdate = [&] {
        // The check makes a repeated call do nothing, should the bump map be updated more than
        // once.
        if (m->GetSubTexmap(2)) m->SetSubTexmap(2, nullptr);
    };
    Update(*m);
    EXPECT_EQ(colour->updateCalls, 0);
    EXPECT_EQ(m->GetSubTexmap(2), nullptr);
    keep.DeleteAllRefsFromMe();
}

// What a dependent of the material sees at the first change message of a slot assignment.
class SlotSpy : public ReferenceMaker {
public:
    NullMtl* mtl = nullptr;
    std::function<void()> onChange;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? mtl : nullptr; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage msg,
                               BOOL) override {
        if (msg == REFMSG_CHANGE && onChange) onChange();
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle t) override {
        // The cast relies on the test storing nothing but a NullMtl in this reference.
        if (i == 0) mtl = static_cast<NullMtl*>(t);
    }
};

TEST(NullMtlSlots, TheSwitchIsSetBeforeTheReferenceIsReplaced) {
    // Slots 0 to 3 are the texture maps and 4 is the sub-material, so slot + 1 is the reference
    // number for all five.
    const int switches[5] = {NULL_MTL_PB_BUMP_ON, NULL_MTL_PB_DISPLACEMENT_ON, NULL_MTL_PB_COLOR_ON,
                             NULL_MTL_PB_TRANS_ON, NULL_MTL_PB_SUB_MTL_ON};
    for (int slot = 0; slot < 5; ++slot) {
        SCOPED_TRACE(slot);
        auto* m = NewNullMtl();
        SlotSpy spy;
        // The spy's reference is the only one on the material, which is why the test uses a plain
        // pointer and the material goes when the spy lets go.
        ASSERT_EQ(spy.ReplaceReference(0, m), REF_SUCCEED);
        RefTargetHandle target = slot < 4 ? static_cast<RefTargetHandle>(new FakeMap) : new FakeMtl;
        // Keeps the target alive once the material lets go of it.
        Holder keep;
        keep.ReplaceReference(0, target);
        // First the target is assigned, then it is taken out again, so the order is checked in
        // both directions.
        for (bool on : {true, false}) {
            SCOPED_TRACE(on);
            int seen = 0;
            spy.onChange = [&] {
                // Only the first message counts. At that moment the switch already has its new
                // value while the reference still has the old one: null when assigning, the target
                // when clearing.
                if (seen++ > 0) return;
                EXPECT_EQ(m->GetParamBlock()->GetInt(switches[slot]), on ? 1 : 0);
                EXPECT_EQ(m->GetReference(slot + 1), on ? nullptr : target);
            };
            if (slot < 4)
                m->SetSubTexmap(slot, on ? static_cast<Texmap*>(target) : nullptr);
            else
                m->SetSubMtl(0, on ? static_cast<Mtl*>(target) : nullptr);
            // The checks sit inside the callback, so without this a setter that sent no message
            // would pass unnoticed.
            EXPECT_GE(seen, 1);
            EXPECT_EQ(m->GetReference(slot + 1), on ? target : nullptr);
        }
        // The material's slot is empty by now, so this releases the target's last holder; the
        // material follows on the next line.
        keep.DeleteAllRefsFromMe();
        spy.DeleteAllRefsFromMe();
    }
}

TEST(NullMtlMessages, ChangeEmptiesTheCacheAndQueriesStop) {
    MtlPtr m(NewNullMtl());
    m->SetTwoSided(1, 0);
    auto* map = new FakeMap;
    m->SetSubTexmap(3, map);
    Update(*m);
    // The second update falls inside the cached validity, so the map has been asked once after two
    // calls.
    Update(*m);
    EXPECT_EQ(map->updateCalls, 1);

    PartID part = PART_ALL;
    // Called directly, as if the map had sent the message. The change empties the cache, so the
    // next Update at the same time asks the map again.
    EXPECT_EQ(m->NotifyRefChanged(FOREVER, map, part, REFMSG_CHANGE, TRUE), REF_SUCCEED);
    Update(*m);
    EXPECT_EQ(map->updateCalls, 2);

    EXPECT_EQ(m->NotifyRefChanged(FOREVER, map, part, REFMSG_GET_PARAM_DIM, TRUE), REF_STOP);
    EXPECT_EQ(m->NotifyRefChanged(FOREVER, map, part, REFMSG_GET_PARAM_NAME_LOCALIZED, TRUE),
              REF_STOP);
    EXPECT_EQ(m->NotifyRefChanged(FOREVER, map, part, REFMSG_GET_PARAM_NAME_NONLOCALIZED, TRUE),
              REF_STOP);
    // Only the message is sent; the map itself lives on in its slot and can be asked afterwards.
    EXPECT_EQ(m->NotifyRefChanged(FOREVER, map, part, REFMSG_TARGET_DELETED, TRUE), REF_SUCCEED);
    // Other messages leave the cache alone.
    Update(*m);
    EXPECT_EQ(map->updateCalls, 2);

    // A parameter edit reaches the material through its block.
    m->GetParamBlock()->SetValue(NULL_MTL_PB_IOR, 0, 2.0f);
    Update(*m);
    EXPECT_EQ(map->updateCalls, 3);
}

// Counts the change messages a material's dependents receive.
class Watcher : public ReferenceMaker {
public:
    int changes = 0;
    RefTargetHandle target = nullptr;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int i) override { return i == 0 ? target : nullptr; }
    RefResult NotifyRefChanged(const Interval& iv, RefTargetHandle, PartID& part, RefMessage msg,
                               BOOL) override {
        // Counts a message only if it covers all time and all parts, so a narrower broadcast would
        // leave the count at 0.
        if (msg == REFMSG_CHANGE && iv == FOREVER && part == PART_ALL) ++changes;
        return REF_SUCCEED;
    }

protected:
    void SetReference(int i, RefTargetHandle t) override {
        if (i == 0) target = t;
    }
};

TEST(NullMtlMessages, BroadcastChangeReachesDependents) {
    auto* m = NewNullMtl();
    Watcher w;
    // The watcher holds the only reference to the material, and releasing it at the end lets the
    // material go.
    ASSERT_EQ(w.ReplaceReference(0, m), REF_SUCCEED);
    m->BroadcastChange();
    EXPECT_EQ(w.changes, 1);
    w.DeleteAllRefsFromMe();
}

TEST(NullMtlClone, ThroughARemapWithEqualParametersAndAnEmptyCache) {
    MtlPtr m(NewNullMtl());
    auto* sub = new FakeMtl;
    m->SetSubMtl(0, sub);
    auto* bump = new FakeMap;
    auto* colour = new FakeMap;
    m->SetSubTexmap(0, bump);
    m->SetSubTexmap(2, colour);
    m->SetColor(Color(0.2f, 0.3f, 0.4f), 0);
    m->SetRayLevelLow(5, 0);
    m->SetName(_M("Coat"));
    IParamBlock* pb = m->GetParamBlock();
    ASSERT_TRUE(pb->SetAnimated(NULL_MTL_PB_BUMP_AMOUNT));
    // The key at 100 gives the clone an animated parameter to reproduce; reading at 0, 50 and 100
    // below covers times before the key and the key itself.
    pb->SetValue(NULL_MTL_PB_BUMP_AMOUNT, 100, -2.0f);
    // Fills the original's cache, so that a clone which copied the cache would skip reading its
    // maps and fail the last checks.
    Update(*m);

    RemapDir& remap = NewRemapDir();
    MtlPtr c(static_cast<NullMtl*>(m->Clone(remap)));
    ASSERT_NE(c, nullptr);
    // Slot by slot against the original: each filled slot holds a copy of its own kind, the
    // one the remap made.
    ASSERT_EQ(c->NumRefs(), m->NumRefs());
    for (int i = 0; i < m->NumRefs(); ++i) {
        SCOPED_TRACE(i);
        RefTargetHandle mine = m->GetReference(i);
        RefTargetHandle theirs = c->GetReference(i);
        if (!mine) {
            EXPECT_EQ(theirs, nullptr);
            continue;
        }
        ASSERT_NE(theirs, nullptr);
        EXPECT_NE(theirs, mine);
        EXPECT_EQ(theirs->ClassID(), mine->ClassID());
        // The mapping must be looked up before DeleteThis below ends the remap. It proves that the
        // copy was made through the remap and not beside it.
        EXPECT_EQ(theirs, remap.FindMapping(mine));
    }
    remap.DeleteThis();
    EXPECT_EQ(c->GetName(), m->GetName());

    IParamBlock* cpb = c->GetParamBlock();
    // Each parameter is read by its type, since the block has a separate getter for floats,
    // colours and integers.
    for (int i = 0; i < NULL_MTL_NUM_PARAMS; ++i) {
        SCOPED_TRACE(i);
        for (TimeValue t : {0, 50, 100}) {
            switch (pb->GetParameterType(i)) {
                case TYPE_FLOAT: EXPECT_EQ(cpb->GetFloat(i, t), pb->GetFloat(i, t)); break;
                case TYPE_RGBA: EXPECT_EQ(cpb->GetColor(i, t), pb->GetColor(i, t)); break;
                default: EXPECT_EQ(cpb->GetInt(i, t), pb->GetInt(i, t)); break;
            }
        }
    }
    // An empty cache: the first update reads the cloned maps.
    auto* clonedBump = static_cast<FakeMap*>(c->GetSubTexmap(0));
    // Cloning must not update the new maps; their first read comes with the clone's own Update.
    EXPECT_EQ(clonedBump->updateCalls, 0);
    Update(*c);
    EXPECT_EQ(clonedBump->updateCalls, 1);
    // Both materials have been updated by now, so their words come from filled caches and can be
    // compared.
    EXPECT_EQ(c->Requirements(0), m->Requirements(0));
}

}  // namespace

TEST(NullMtlSlots, AnObjectOfAnotherKindIsStoredAsNone) {
    MtlPtr m(NewNullMtl());
    auto* map = new FakeMap;
    auto* sub = new FakeMtl;
    // Kept to check at the end that the material has its own block back.
    ReferenceTarget* const block = m->GetReference(NULL_MTL_REF_PBLOCK);
    // Each slot with every object not of its kind, given straight to SetReference as any
    // host might; the slot's own object is put back afterwards.
    const SClass_ID kinds[] = {PARAMETER_BLOCK_CLASS_ID, TEXMAP_CLASS_ID, TEXMAP_CLASS_ID,
                               TEXMAP_CLASS_ID,          TEXMAP_CLASS_ID, MATERIAL_CLASS_ID};
    for (int slot = 0; slot < 6; ++slot) {
        ReferenceTarget* const own = m->GetReference(slot);
        for (ReferenceTarget* wrong :
             {block, static_cast<ReferenceTarget*>(map), static_cast<ReferenceTarget*>(sub)}) {
            // Skips the one object that fits: the block in slot 0, the map in slots 1 to 4, the
            // sub-material in slot 5. That leaves two wrong objects for each slot.
            if (wrong->SuperClassID() == kinds[slot]) continue;
            DirectHost::Set(m.get(), slot, wrong);
            EXPECT_EQ(m->GetReference(slot), nullptr) << "slot " << slot;
            // Needed before the next round: without its block, the material would go into the
            // later checks and its destruction with slot 0 empty.
            DirectHost::Set(m.get(), slot, own);
        }
    }
    EXPECT_EQ(m->GetReference(NULL_MTL_REF_PBLOCK), block);
    // Neither object was ever accepted by a slot or held by a RefPtr, so the test deletes them
    // itself.
    delete map;
    delete sub;
}
