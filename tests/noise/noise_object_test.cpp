/*
 * Checks the Noise texmap as an object among others: its references, parameters, cached values,
 * cloning, reset, import and messages. The parameter block holds the values as set; Update and
 * Validity copy them into cache members together with the interval in which they hold, and a
 * change message from any reference empties that interval so that the next call reads again.
 * Setters and the import write block and cache together. Many tests therefore fill the cache on
 * purpose before acting, or compare block and cache side by side. Small helper classes listen to
 * messages, record clone requests or look at the cache halfway through an update.
 */
#include <gtest/gtest.h>
#include <hostapp/texture/texture_stages.h>
#include <test_shade_context.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "noise_test_support.h"
#include "set_reference.h"

namespace {

// Gives parameter i of block keys at 0 and at keyTime with different values, so that at a
// time after keyTime its validity is [keyTime, forever).
void AnimateAfter(IParamBlock* pb, int i, TimeValue keyTime) {
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // then fails on its intervals.
    ASSERT_TRUE(pb->SetAnimated(i));
    switch (pb->GetParameterType(i)) {
        case TYPE_FLOAT:
            pb->SetValue(i, 0, 0.25f);
            pb->SetValue(i, keyTime, 0.75f);
            break;
        case TYPE_RGBA:
            pb->SetValue(i, 0, Color(0.1f, 0.2f, 0.3f));
            pb->SetValue(i, keyTime, Color(0.4f, 0.5f, 0.6f));
            break;
        default:
            // Whatever is neither a float nor a colour is written as a Point3, so a parameter of
            // yet another type needs a case of its own.
            pb->SetValue(i, 0, Point3(0.1f, 0.2f, 0.3f));
            pb->SetValue(i, keyTime, Point3(0.4f, 0.5f, 0.6f));
            break;
    }
}

// The cast is unchecked: reference 0 must be a parameter block, as it is for the coordinates and
// output stages. Noise itself must not be passed, since its reference 0 is the coordinates stage
// and its block is reference 1.
IParamBlock* BlockOf(ReferenceTarget* t) { return static_cast<IParamBlock*>(t->GetReference(0)); }

// A dependent of one target that notes the messages it hears.
struct Listener : ReferenceMaker {
    // Set and cleared through ReplaceReference, which calls SetReference below; the tests detach
    // the listener again while both objects are alive.
    ReferenceTarget* target = nullptr;
    std::vector<std::pair<RefMessage, PartID>> seen;
    int NumRefs() override { return 1; }
    RefTargetHandle GetReference(int) override { return target; }
    void SetReference(int, RefTargetHandle t) override { target = t; }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID& p, RefMessage m,
                               BOOL) override {
        // The part is copied when the message arrives, as it comes in by reference.
        seen.emplace_back(m, p);
        return REF_SUCCEED;
    }
};

TEST(NoiseObject, FreshTexmapHoldsTheDefaults) {
    auto n = MakeNoise();
    EXPECT_EQ(n->noiseType, NOISE_REGULAR);
    EXPECT_EQ(n->lockToWorld, 0);
    // An empty interval contains no time, so the first Update has to read the block.
    EXPECT_TRUE(n->CacheValidity().Empty());
    IParamBlock* pb = n->GetParamBlock();
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->NumParams(), 7);
    EXPECT_EQ(pb->GetVersion(), 3u);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_SIZE), 25.0f);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_PHASE), 0.0f);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_LEVELS), 3.0f);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_LOW_THRESHOLD), 0.0f);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_HIGH_THRESHOLD), 1.0f);
    EXPECT_EQ(pb->GetColor(NOISE_PB_COLOR1), Color(0, 0, 0));
    EXPECT_EQ(pb->GetColor(NOISE_PB_COLOR2), Color(1, 1, 1));
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(pb->IsAnimatable(i));
    EXPECT_EQ(n->GetSubTexmap(0), nullptr);
    EXPECT_EQ(n->GetSubTexmap(1), nullptr);
    ASSERT_NE(n->GetXYZGen(), nullptr);
    ASSERT_NE(n->GetTexOut(), nullptr);
    EXPECT_EQ(n->GetXYZGen()->GetCoordSystem(), XYZ_OBJECT);
    EXPECT_EQ(n->GetTexOut()->GetOutputLevel(0), 1.0f);

    // Nothing is animated, so the update fills the cache and leaves the caller's interval
    // unbounded.
    Interval valid = FOREVER;
    n->Update(0, valid);
    EXPECT_EQ(n->CachedSize(), 25.0f);
    EXPECT_EQ(n->levels, 3.0f);
    EXPECT_EQ(n->highThresh, 1.0f);
    EXPECT_EQ(n->lowThresh, 0.0f);
    EXPECT_EQ(n->col[1], Color(1, 1, 1));
    EXPECT_TRUE(valid.IsInfinite());
    EXPECT_TRUE(n->CacheValidity().IsInfinite());
}

TEST(NoiseObject, IdentityNamesAndSlots) {
    auto n = MakeNoise();
    MSTR s;
    n->GetClassName(s, false);
    EXPECT_EQ(s, _M("Grainfield"));
    n->GetClassName(s);
    EXPECT_EQ(s, _M("Grainfield"));
    EXPECT_EQ(n->SuperClassID(), TEXMAP_CLASS_ID);
    EXPECT_EQ(n->ClassID(), Class_ID(0x7c904d20, 0x05233275));
    EXPECT_EQ(n->NumRefs(), 5);
    EXPECT_EQ(n->NumSubs(), 5);
    EXPECT_EQ(n->NumSubTexmaps(), 2);
    const MCHAR* subNames[] = {_M("Coordinates"), _M("Parameters"), _M("Color 1"), _M("Color 2"),
                               _M("Output")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(n->SubAnimName(i, false), subNames[i]);
        EXPECT_EQ(n->SubAnimName(i), subNames[i]);
        // Sub-animations share the numbering of the references; for the two map slots, still
        // empty, both sides are null.
        EXPECT_EQ(n->SubAnim(i), n->GetReference(i));
    }
    EXPECT_EQ(n->GetReference(0), n->GetXYZGen());
    EXPECT_EQ(n->GetReference(1), n->GetParamBlock());
    EXPECT_EQ(n->GetReference(4), n->GetTexOut());
    EXPECT_EQ(n->GetSubTexmapSlotName(0, false), _M("Color 1"));
    EXPECT_EQ(n->GetSubTexmapSlotName(1), _M("Color 2"));
    // An index outside 0 and 1, on either side, gives a null string.
    EXPECT_TRUE(n->GetSubTexmapSlotName(2).isNull());
    EXPECT_TRUE(n->GetSubTexmapSlotName(-1, false).isNull());

    const MCHAR* paramNames[] = {_M("Noise Size"),    _M("Color 1"), _M("Color 2"),
                                 _M("Phase"),         _M("Levels"),  _M("Low Threshold"),
                                 _M("High Threshold")};
    IParamBlock* pb = n->GetParamBlock();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(pb->GetParamName(i), paramNames[i]) << i;
    for (int i : {0, 3, 4}) EXPECT_EQ(pb->GetParamDimension(i), defaultDim) << i;
    for (int i : {1, 2}) EXPECT_EQ(pb->GetParamDimension(i), stdColor255Dim) << i;
}

TEST(NoiseObject, RequirementsComeFromTheCoordinatesStage) {
    auto n = MakeNoise();
    XYZGen* gen = n->GetXYZGen();
    for (int coords : {XYZ_OBJECT, XYZ_WORLD, XYZ_UVW}) {
        gen->SetCoordSystem(coords);
        gen->SetMapChannel(3);
        // Four bits are just enough for map channel 3, the last bit. It must be set for UVW
        // coordinates only, as object and world coordinates need no mapping.
        BitArray mine(4), theirs(4), bumpMine(4), bumpTheirs(4);
        n->MappingsRequired(0, mine, bumpMine);
        gen->MappingsRequired(0, theirs, bumpTheirs);
        EXPECT_EQ(n->Requirements(0), gen->Requirements(0));
        EXPECT_EQ(mine.NumberSet(), theirs.NumberSet());
        EXPECT_EQ(mine[3], coords == XYZ_UVW);
    }
}

TEST(NoiseObject, UpdateInsideTheValidityRereadsNothingButNarrowsTheCaller) {
    auto n = MakeNoise();
    AnimateAfter(n->GetParamBlock(), NOISE_PB_PHASE, 100);
    Interval valid = FOREVER;
    n->Update(200, valid);
    // The last key is at 100, so the value read at 200 holds from there on without end.
    EXPECT_EQ(valid, Interval(100, TIME_PosInfinity));
    EXPECT_EQ(n->phase, 0.75f);

    n->phase = 9.0f;  // a stale cache shows whether Update re-read
    // Lies wholly inside the cached interval, so intersecting the two gives the caller's own
    // interval back.
    Interval caller(150, 300);
    n->Update(250, caller);
    EXPECT_EQ(n->phase, 9.0f);
    EXPECT_EQ(caller, Interval(150, 300));
    // Time 400 is inside the cached interval, so nothing is read, yet 0 to 50 and 100 onwards have
    // no time in common and the caller ends up with an empty interval.
    Interval outside(0, 50);
    n->Update(400, outside);
    EXPECT_EQ(n->phase, 9.0f);
    EXPECT_TRUE(outside.Empty());

    // Time 50 is outside the cached interval and forces a read. It is halfway between the keys,
    // 0.25 at 0 and 0.75 at 100, which gives 0.5, a value that holds at that instant only.
    n->Update(50, valid);
    EXPECT_EQ(n->phase, 0.25f + 0.5f * 0.5f);
    EXPECT_EQ(n->CacheValidity(), Interval(50, 50));
}

TEST(NoiseObject, ValidityIsTheIntersectionOverStagesParametersAndSubMaps) {
    // One possible cause of a limited validity, applied on its own to a fresh texmap, with the
    // interval it should lead to.
    struct Source {
        const char* what;
        std::function<void(Noise&)> animate;
        Interval expected;
    };
    // Each animated source has its own key time, so a wrong interval also tells which source was
    // left out or mixed up.
    const Source sources[] = {
        {"nothing", [](Noise&) {}, FOREVER},
        {"coordinates",
         [](Noise& n) { AnimateAfter(BlockOf(n.GetXYZGen()), XYZGEN_PB_OFFSET, 20); },
         Interval(20, TIME_PosInfinity)},
        {"output", [](Noise& n) { AnimateAfter(BlockOf(n.GetTexOut()), TEXOUT_PB_RGB_LEVEL, 30); },
         Interval(30, TIME_PosInfinity)},
        {"size", [](Noise& n) { AnimateAfter(n.GetParamBlock(), NOISE_PB_SIZE, 40); },
         Interval(40, TIME_PosInfinity)},
        {"color 1", [](Noise& n) { AnimateAfter(n.GetParamBlock(), NOISE_PB_COLOR1, 50); },
         Interval(50, TIME_PosInfinity)},
        {"color 2", [](Noise& n) { AnimateAfter(n.GetParamBlock(), NOISE_PB_COLOR2, 60); },
         Interval(60, TIME_PosInfinity)},
        {"phase", [](Noise& n) { AnimateAfter(n.GetParamBlock(), NOISE_PB_PHASE, 70); },
         Interval(70, TIME_PosInfinity)},
        {"levels", [](Noise& n) { AnimateAfter(n.GetParamBlock(), NOISE_PB_LEVELS, 80); },
         Interval(80, TIME_PosInfinity)},
        {"low", [](Noise& n) { AnimateAfter(n.GetParamBlock(), NOISE_PB_LOW_THRESHOLD, 90); },
         Interval(90, TIME_PosInfinity)},
        {"high", [](Noise& n) { AnimateAfter(n.GetParamBlock(), NOISE_PB_HIGH_THRESHOLD, 95); },
         Interval(95, TIME_PosInfinity)},
        {"map 1",
         [](Noise& n) {
             // The texmap takes over the map, which reports this interval when it is updated.
             auto* m = new FakeMap();
             m->validity = Interval(0, 500);
             n.SetSubTexmap(0, m);
         },
         Interval(0, 500)},
        {"map 2",
         [](Noise& n) {
             auto* m = new FakeMap();
             m->validity = Interval(-10, 600);
             n.SetSubTexmap(1, m);
         },
         Interval(-10, 600)},
    };
    auto all = MakeNoise();
    Interval expectedAll = FOREVER;
    // Each source is tried alone and then added to one texmap that collects them all, while the
    // expected intervals are intersected alongside.
    for (const auto& s : sources) {
        auto n = MakeNoise();
        s.animate(*n);
        // Time 200 is later than the last key of each source and inside the ranges of both maps,
        // so none of the expected intervals is empty.
        EXPECT_EQ(n->Validity(200), s.expected) << s.what;
        s.animate(*all);
        expectedAll &= s.expected;
    }
    EXPECT_EQ(all->Validity(200), expectedAll);
    // The latest start wins, 95 from the high threshold, and the earliest end, 500 from map 1; map
    // 2 with its wider range has no effect.
    EXPECT_EQ(expectedAll, Interval(95, 500));
}

TEST(NoiseObject, ColoursAreClampedInTheCacheOnly) {
    auto n = MakeNoise();
    // Goes out of range on both sides: in the cache 1.5 becomes 1 and -0.2 becomes 0, while the
    // block keeps what was set.
    n->GetParamBlock()->SetValue(NOISE_PB_COLOR1, 0, Color(1.5f, -0.2f, 0.5f));
    n->GetParamBlock()->SetValue(NOISE_PB_COLOR2, 0, Color(-1.0f, 2.0f, 1.0f));
    n->GetParamBlock()->SetValue(NOISE_PB_LEVELS, 0, -4.0f);
    Interval valid = FOREVER;
    n->Update(0, valid);
    EXPECT_EQ(n->col[0], Color(1.0f, 0.0f, 0.5f));
    EXPECT_EQ(n->col[1], Color(0.0f, 1.0f, 1.0f));
    // Only colours are limited; a negative level count passes into the cache as it is.
    EXPECT_EQ(n->levels, -4.0f);
    EXPECT_EQ(n->GetParamBlock()->GetColor(NOISE_PB_COLOR1), Color(1.5f, -0.2f, 0.5f));
}

TEST(NoiseObject, SettersStoreTheCacheAndTheBlock) {
    auto n = MakeNoise();
    n->SetSize(7.5f, 0);
    n->SetPhase(-2.0f, 0);
    n->SetLevels(4.5f, 0);
    n->SetColor(1, Color(0.2f, 0.3f, 0.4f), 0);
    // Read without an Update in between, so the setters must have written the cache themselves.
    EXPECT_EQ(n->CachedSize(), 7.5f);
    EXPECT_EQ(n->phase, -2.0f);
    EXPECT_EQ(n->levels, 4.5f);
    EXPECT_EQ(n->col[1], Color(0.2f, 0.3f, 0.4f));
    IParamBlock* pb = n->GetParamBlock();
    EXPECT_EQ(pb->GetFloat(NOISE_PB_SIZE), 7.5f);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_PHASE), -2.0f);
    EXPECT_EQ(pb->GetFloat(NOISE_PB_LEVELS), 4.5f);
    EXPECT_EQ(pb->GetColor(NOISE_PB_COLOR2), Color(0.2f, 0.3f, 0.4f));
    n->SetOutputLevel(0, 0.5f);
    EXPECT_EQ(n->GetTexOut()->GetOutputLevel(0), 0.5f);
}

TEST(NoiseObject, SwapColorsExchangesCachesMapsAndAnimation) {
    auto n = MakeNoise();
    IParamBlock* pb = n->GetParamBlock();
    // Colour 1 is a constant blue, colour 2 goes from red at 0 to green at 100. One animated and
    // one constant side show whether the swap moves the keys or only the current values.
    pb->SetValue(NOISE_PB_COLOR1, 0, Color(0, 0, 1));
    ASSERT_TRUE(pb->SetAnimated(NOISE_PB_COLOR2));
    pb->SetValue(NOISE_PB_COLOR2, 0, Color(1, 0, 0));
    pb->SetValue(NOISE_PB_COLOR2, 100, Color(0, 1, 0));
    auto* map = new FakeMap();
    n->SetSubTexmap(0, map);
    Interval valid = FOREVER;
    // Fills the cache, so that the exchange of col[0] and col[1] can be seen afterwards without
    // another update.
    n->Update(0, valid);

    n->SwapColors();
    EXPECT_EQ(n->GetSubTexmap(0), nullptr);
    EXPECT_EQ(n->GetSubTexmap(1), map);
    EXPECT_EQ(n->GetReference(NOISE_REF_MAP2), map);
    EXPECT_EQ(n->col[0], Color(1, 0, 0));
    EXPECT_EQ(n->col[1], Color(0, 0, 1));
    EXPECT_TRUE(pb->IsAnimated(NOISE_PB_COLOR1));
    EXPECT_FALSE(pb->IsAnimated(NOISE_PB_COLOR2));
    // The keys have moved along: colour 1 now goes from red to green, and colour 2 is blue at time
    // 100 as well.
    EXPECT_EQ(pb->GetColor(NOISE_PB_COLOR1, 0), Color(1, 0, 0));
    EXPECT_EQ(pb->GetColor(NOISE_PB_COLOR1, 100), Color(0, 1, 0));
    EXPECT_EQ(pb->GetColor(NOISE_PB_COLOR2, 100), Color(0, 0, 1));
    // Exactly one dependent: moving the map to the other slot must neither register the texmap
    // twice nor lose it.
    ASSERT_EQ(map->Dependents().size(), 1u);
    EXPECT_EQ(map->Dependents()[0], n.get());

    n->SetSubTexmap(1, nullptr);  // the map is still referenced under its new index
    EXPECT_EQ(n->GetSubTexmap(1), nullptr);
}

// A change of any reference empties the cache and is passed on to the map's dependents.
TEST(NoiseObject, EveryChangeMessageEmptiesTheCacheAndReachesDependents) {
    // A way to change one of the references, each of which should have the same effect on the
    // texmap.
    struct Sender {
        const char* what;
        std::function<void(Noise&)> change;
    };
    const Sender senders[] = {
        {"coordinates",
         [](Noise& n) { BlockOf(n.GetXYZGen())->SetValue(XYZGEN_PB_OFFSET, 0, Point3(1, 2, 3)); }},
        {"output", [](Noise& n) { n.GetTexOut()->SetOutputLevel(0, 2.0f); }},
        {"block", [](Noise& n) { n.GetParamBlock()->SetValue(NOISE_PB_LOW_THRESHOLD, 0, 0.1f); }},
        {"map",
         [](Noise& n) { n.GetSubTexmap(1)->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }},
    };
    for (const auto& s : senders) {
        auto n = MakeNoise();
        n->SetSubTexmap(1, new FakeMap());
        Listener listener;
        listener.ReplaceReference(0, n.get(), FALSE);
        // This call fills the cache. Without it the interval would be empty from the start and the
        // check after the change would prove nothing.
        EXPECT_TRUE(n->Validity(0).IsInfinite());
        s.change(*n);
        EXPECT_TRUE(n->CacheValidity().Empty()) << s.what;
        // Looks for at least one change message, as a single edit may send several.
        EXPECT_TRUE(std::any_of(listener.seen.begin(), listener.seen.end(), [](const auto& m) {
            return m.first == REFMSG_CHANGE;
        })) << s.what;
        // Detaches the listener while both it and the texmap still exist.
        listener.ReplaceReference(0, nullptr, FALSE);
    }
    auto n = MakeNoise();
    n->Validity(0);
    PartID part = 0;
    // A message that is not a change is acknowledged as well, but leaves the filled cache alone.
    EXPECT_EQ(n->NotifyRefChanged(FOREVER, n->GetParamBlock(), part, 0x1234, TRUE), REF_SUCCEED);
    EXPECT_TRUE(n->CacheValidity().IsInfinite());
}

TEST(NoiseObject, BroadcastChangeReachesDependentsWithTheWholeObject) {
    auto n = MakeNoise();
    Listener listener;
    listener.ReplaceReference(0, n.get(), FALSE);
    n->BroadcastChange();
    // One broadcast means one message; an extra one would make dependents do their work twice.
    ASSERT_EQ(listener.seen.size(), 1u);
    EXPECT_EQ(listener.seen[0].first, REFMSG_CHANGE);
    EXPECT_EQ(listener.seen[0].second, PART_ALL);
    listener.ReplaceReference(0, nullptr, FALSE);
}

TEST(NoiseObject, CloneTakesTheRemapsCopies) {
    auto n = MakeNoise();
    auto* m1 = new FakeMap(AColor(0.1f, 0.2f, 0.3f, 1.0f));
    auto* m2 = new FakeMap(AColor(0.4f, 0.5f, 0.6f, 1.0f));
    n->SetSubTexmap(0, m1);
    n->SetSubTexmap(1, m2);
    n->noiseType = NOISE_TURBULENCE;
    n->lockToWorld = 1;
    n->SetSize(3.5f, 0);
    n->SetColor(0, Color(0.3f, 0.2f, 0.1f), 0);
    n->SetName(_M("Sand"));
    n->SetGBufID(4);
    n->GetParamBlock()->SetValue(NOISE_PB_HIGH_THRESHOLD, 0, 0.8f);
    // Fills the cache of the source, so that the empty interval of the copy is a result of cloning
    // and not simply copied from an empty one.
    n->Validity(0);

    RemapDir& remap = NewRemapDir();
    RefPtr<Noise> c(static_cast<Noise*>(remap.CloneRef(n.get())));
    // The remap is needed only while the copy is made.
    remap.DeleteThis();
    ASSERT_NE(c, nullptr);
    // The cached values are copied, as the size and colour checks below show, but not their
    // interval, so the first Update of the copy reads its own block.
    EXPECT_TRUE(c->CacheValidity().Empty());
    EXPECT_EQ(c->noiseType, NOISE_TURBULENCE);
    EXPECT_EQ(c->lockToWorld, 1);
    EXPECT_EQ(c->CachedSize(), 3.5f);
    EXPECT_EQ(c->col[0], Color(0.3f, 0.2f, 0.1f));
    EXPECT_EQ(c->GetName(), _M("Sand"));
    EXPECT_EQ(c->GetGBufID(), 4);
    EXPECT_EQ(c->paramDlg, nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(c->GetReference(i), nullptr) << i;
        // Each reference is a separate object, so an edit of the copy cannot change the source.
        EXPECT_NE(c->GetReference(i), n->GetReference(i)) << i;
    }
    EXPECT_EQ(static_cast<FakeMap*>(c->GetSubTexmap(0))->color, m1->color);
    EXPECT_EQ(static_cast<FakeMap*>(c->GetSubTexmap(1))->color, m2->color);
    EXPECT_EQ(c->GetParamBlock()->GetFloat(NOISE_PB_HIGH_THRESHOLD), 0.8f);
    EXPECT_EQ(c->GetParamBlock()->GetFloat(NOISE_PB_SIZE), 3.5f);
    EXPECT_EQ(c->GetXYZGen()->ClassID(), STD_XYZGEN_CLASS_ID);
    EXPECT_EQ(c->GetTexOut()->ClassID(), STD_TEXOUT_CLASS_ID);

    // A remap that hands back the source's own map shares it.
    RemapDir& sharing = NewRemapDir();
    // Maps m1 to itself, so a request to clone it returns m1. No entry is made for m2, which is
    // copied as usual.
    sharing.AddEntry(m1, m1);
    RefPtr<Noise> s(static_cast<Noise*>(n->Clone(sharing)));
    sharing.DeleteThis();
    EXPECT_EQ(s->GetSubTexmap(0), m1);
    EXPECT_NE(s->GetSubTexmap(1), m2);

    // An empty slot must stay empty in the copy instead of asking the remap for a clone of null.
    n->SetSubTexmap(1, nullptr);
    RemapDir& empty = NewRemapDir();
    RefPtr<Noise> e(static_cast<Noise*>(n->Clone(empty)));
    empty.DeleteThis();
    EXPECT_EQ(e->GetSubTexmap(1), nullptr);
}

TEST(NoiseObject, ResetRestoresDefaultsAndKeepsTheStages) {
    auto n = MakeNoise();
    XYZGen* gen = n->GetXYZGen();
    TextureOutput* out = n->GetTexOut();
    // Used only before the Reset; afterwards the block is fetched again, as nothing here requires
    // that it is still the same object.
    IParamBlock* oldBlock = n->GetParamBlock();
    gen->SetCoordSystem(XYZ_WORLD);
    out->SetInvert(TRUE);
    n->SetSubTexmap(0, new FakeMap());
    n->noiseType = NOISE_FRACTAL;
    n->lockToWorld = 1;
    ASSERT_TRUE(oldBlock->SetAnimated(NOISE_PB_LEVELS));
    // Written at time 100 on an animated parameter, which makes it a key. The check after the
    // reset reads at the same time, where a surviving key would still show 9 instead of 3.
    n->SetLevels(9.0f, 100);
    n->Reset();
    EXPECT_EQ(n->GetXYZGen(), gen);
    EXPECT_EQ(n->GetTexOut(), out);
    EXPECT_EQ(gen->GetCoordSystem(), XYZ_OBJECT);
    EXPECT_FALSE(out->GetInvert());
    EXPECT_NE(n->GetParamBlock(), nullptr);
    EXPECT_FALSE(n->GetParamBlock()->IsAnimated(NOISE_PB_LEVELS));
    EXPECT_EQ(n->GetParamBlock()->GetFloat(NOISE_PB_LEVELS, 100), 3.0f);
    EXPECT_EQ(n->GetSubTexmap(0), nullptr);
    EXPECT_EQ(n->noiseType, NOISE_REGULAR);
    EXPECT_EQ(n->lockToWorld, 0);
    EXPECT_TRUE(n->CacheValidity().Empty());
}

// An import record of 56 bytes, zero unless set. The tests put the marker at offset 0, the size as
// float bits at 4 and six colour values from 32 on, the last of which ends exactly at byte 55.
struct SxpRecord {
    unsigned char bytes[56] = {};
    void Word(int offset, std::uint32_t v) {
        // Writes the lowest byte first whatever the byte order of the machine: 0x000C79A0 is
        // stored as A0 79 0C 00. The offset must not exceed 52.
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(v >> (8 * i));
    }
};

TEST(NoiseObject, ReadSXPDataImportsSizeAndColours) {
    // Given by its bits, so that the expected products use exactly this float and do not depend on
    // how a decimal constant is rounded.
    const float k = std::bit_cast<float>(0x3B808081u);
    SxpRecord rec;
    rec.Word(0, 0x000C79A0);
    rec.Word(4, std::bit_cast<std::uint32_t>(12.5f));
    const std::uint32_t rgb[6] = {255, 128, 0, 0, 64, 255};
    // The first three values are red, green and blue of colour 1, the last three those of colour
    // 2.
    for (int i = 0; i < 6; ++i) rec.Word(32 + 4 * i, rgb[i]);
    rec.Word(8, 0xFFFFFFFF);  // bytes the import ignores

    auto n = MakeNoise();
    // Phase and type are moved off their defaults, so that an import that resets them would be
    // noticed.
    n->SetPhase(0.5f, 0);
    n->noiseType = NOISE_FRACTAL;
    n->ReadSXPData(_M("ignored"), rec.bytes);
    EXPECT_EQ(n->CachedSize(), 12.5f);
    EXPECT_EQ(n->GetParamBlock()->GetFloat(NOISE_PB_SIZE), 12.5f);
    EXPECT_EQ(n->GetParamBlock()->GetColor(NOISE_PB_COLOR1), Color(255.0f * k, 128.0f * k, 0.0f));
    EXPECT_EQ(n->GetParamBlock()->GetColor(NOISE_PB_COLOR2), Color(0.0f, 64.0f * k, 255.0f * k));
    EXPECT_EQ(n->col[0].g, 128.0f * k);
    EXPECT_EQ(n->GetParamBlock()->GetFloat(NOISE_PB_PHASE), 0.5f);
    EXPECT_EQ(n->noiseType, NOISE_FRACTAL);
    EXPECT_EQ(n->GetParamBlock()->GetFloat(NOISE_PB_LEVELS), 3.0f);
}

TEST(NoiseObject, ReadSXPDataWithoutTheMarkerChangesNothing) {
    SxpRecord rec;
    // Differs from the accepted marker in the last digit only; the size and colour after it are
    // well formed, so only the marker can be the reason for ignoring them.
    rec.Word(0, 0x000C79A1);
    rec.Word(4, std::bit_cast<std::uint32_t>(12.5f));
    rec.Word(32, 255);
    auto n = MakeNoise();
    n->ReadSXPData(_M("x"), rec.bytes);
    // A null record is ignored in the same way.
    n->ReadSXPData(_M("x"), nullptr);
    EXPECT_EQ(n->CachedSize(), 25.0f);
    EXPECT_EQ(n->GetParamBlock()->GetFloat(NOISE_PB_SIZE), 25.0f);
    EXPECT_EQ(n->GetParamBlock()->GetColor(NOISE_PB_COLOR1), Color(0, 0, 0));
}

// Asks its wrapped remap for every clone and notes the order of the requests.
class RecordingRemap : public RemapDir {
public:
    std::vector<RefTargetHandle> asked;
    // Notes the request before passing it on, so the list shows the order of asking, not of
    // completion.
    RefTargetHandle CloneRef(RefTargetHandle t) override {
        asked.push_back(t);
        return inner.CloneRef(t);
    }
    RefTargetHandle FindMapping(RefTargetHandle t) override { return inner.FindMapping(t); }
    void AddEntry(RefTargetHandle from, RefTargetHandle to) override { inner.AddEntry(from, to); }
    // Disposes of the wrapped remap only, since this object lives on the stack of the test. It has
    // to be called once, after the last clone.
    void DeleteThis() override { inner.DeleteThis(); }

private:
    RemapDir& inner = NewRemapDir();
};

TEST(NoiseObject, CloneRequestsStagesThenBlockThenMaps) {
    auto n = MakeNoise();
    auto* m1 = new FakeMap();
    auto* m2 = new FakeMap();
    n->SetSubTexmap(0, m1);
    n->SetSubTexmap(1, m2);
    RecordingRemap remap;
    RefPtr<Noise> c(static_cast<Noise*>(n->Clone(remap)));
    remap.DeleteThis();
    // The order of requests is not that of the reference numbers: the output stage, reference 4,
    // comes before the block, reference 1.
    const std::vector<RefTargetHandle> mine = {n->GetXYZGen(), n->GetTexOut(), n->GetParamBlock(),
                                               m1, m2};
    std::vector<RefTargetHandle> order;
    // Requests for other objects are dropped, so the test fixes the order of these five and
    // nothing else.
    for (RefTargetHandle t : remap.asked)
        if (std::find(mine.begin(), mine.end(), t) != mine.end()) order.push_back(t);
    EXPECT_EQ(order, mine);
}

// The sample point is scaled by the reciprocal of whatever the size cache holds, however
// the cache got its value; no path leaves an older reciprocal behind.
TEST(NoiseObject, EverySizeChangeReachesTheSamplePoint) {
    // The change gets the owning pointer by reference because the Clone path replaces the whole
    // object, not just its size.
    struct SizePath {
        const char* what;
        std::function<void(RefPtr<Noise>&)> change;
        float size;
    };
    const SizePath paths[] = {
        {"SetSize", [](RefPtr<Noise>& n) { n->SetSize(49.0f, 0); }, 49.0f},
        {"Update",
         [](RefPtr<Noise>& n) {
             // Writes the block only; the cached size, and the reciprocal with it, follow when
             // Update reads the block.
             n->GetParamBlock()->SetValue(NOISE_PB_SIZE, 0, 0.7f);
             Interval v = FOREVER;
             n->Update(0, v);
         },
         0.7f},
        {"Validity",
         [](RefPtr<Noise>& n) {
             n->GetParamBlock()->SetValue(NOISE_PB_SIZE, 0, 3.3f);
             // Called for its side effect: working out the validity refills the cache just as
             // Update does.
             n->Validity(0);
         },
         3.3f},
        {"ReadSXPData",
         [](RefPtr<Noise>& n) {
             // The marker as it lies in memory, lowest byte first; the remaining bytes are zero,
             // so both colours are imported as black.
             unsigned char rec[56] = {0xA0, 0x79, 0x0C, 0x00};
             const auto bits = std::bit_cast<std::uint32_t>(49.0f);
             for (int i = 0; i < 4; ++i) rec[4 + i] = static_cast<unsigned char>(bits >> (8 * i));
             n->ReadSXPData(_M(""), rec);
         },
         49.0f},
        {"Clone",
         [](RefPtr<Noise>& n) {
             n->SetSize(49.0f, 0);
             RemapDir& remap = NewRemapDir();
             // The clone is finished before reset deletes the old object, and the remap is
             // released only after that.
             n.reset(static_cast<Noise*>(n->Clone(remap)));
             remap.DeleteThis();
         },
         49.0f},
        {"Reset",
         [](RefPtr<Noise>& n) {
             n->SetSize(49.0f, 0);
             n->Reset();
         },
         25.0f},
    };
    int roundingsDiffer = 0;
    for (const auto& path : paths) {
        auto n = MakeNoise();
        path.change(n);
        // The size is settled first, so that a difference in the sample points below can only come
        // from the scaling.
        ASSERT_EQ(n->CachedSize(), path.size) << path.what;
        TestShadeContext sc;
        for (int i = 1; i < 40; ++i) {
            const float x = static_cast<float>(i) * 0.7f;
            sc.pObj = Point3(x, -x, x * 0.3f);
            Point3 p, dp;
            // The point as the coordinates stage delivers it, before scaling; the expected value
            // starts from the same point.
            n->GetXYZGen()->GetXYZ(sc, p, dp);
            // While this object lives it answers the noise calls and keeps their points. A new one
            // for each sample starts with an empty list, so entry 0 belongs to the evaluation that
            // follows.
            ScriptedNoise4 script({0.0f});
            n->EvalMono(sc);
            ASSERT_EQ(script.points.size(), 1u);
            const Point3 q = SamplePoint(p, path.size);
            // Compares bits, since an equality of floats would let a zero of the wrong sign pass.
            EXPECT_EQ(Bits(script.points[0].x), Bits(q.x)) << path.what << " " << x;
            EXPECT_EQ(Bits(script.points[0].y), Bits(q.y)) << path.what << " " << x;
            EXPECT_EQ(Bits(script.points[0].z), Bits(q.z)) << path.what << " " << x;
            // Dividing by the size and multiplying by its reciprocal often round alike. Samples
            // where they differ are counted, as without at least one the comparison could not tell
            // the two methods apart.
            if (Bits(p.x / path.size) != Bits(q.x)) ++roundingsDiffer;
        }
    }
    EXPECT_GT(roundingsDiffer, 0) << "no sample tells a division from the reciprocal";
}

// A sub-map that notes, when updated, how far the texmap's cache has been refilled.
class PeekingMap : public FakeMap {
public:
    // The cached values as they stood when the texmap reached this map during its update.
    struct Seen {
        Color col1;
        float size, phase, levels, high, low;
    };
    // Keeps references to the pointer and the list of the test, so both must still exist whenever
    // the map is updated.
    PeekingMap(const Noise*& texmap, std::vector<std::string>& log, const char* label)
        : owner(texmap), order(log), name(label) {}
    std::vector<Seen> seen;
    void Update(TimeValue t, Interval& valid) override {
        // Looks at the cache before the base class does its part, and adds its label to a list
        // shared by both maps, which gives their order.
        order.push_back(name);
        seen.push_back({owner->col[1], owner->CachedSize(), owner->phase, owner->levels,
                        owner->highThresh, owner->lowThresh});
        FakeMap::Update(t, valid);
    }

private:
    const Noise*& owner;
    std::vector<std::string>& order;
    const char* name;
};

TEST(NoiseObject, UpdateRefreshesSubMapsAfterLevelsAndBeforeTheThresholds) {
    auto n = MakeNoise();
    const Noise* owner = n.get();
    std::vector<std::string> order;
    auto* m1 = new PeekingMap(owner, order, "map 1");
    auto* m2 = new PeekingMap(owner, order, "map 2");
    n->SetSubTexmap(0, m1);
    n->SetSubTexmap(1, m2);
    IParamBlock* pb = n->GetParamBlock();
    pb->SetValue(NOISE_PB_COLOR2, 0, Color(0.2f, 0.4f, 0.6f));
    pb->SetValue(NOISE_PB_SIZE, 0, 10.0f);
    pb->SetValue(NOISE_PB_PHASE, 0, 0.5f);
    pb->SetValue(NOISE_PB_LEVELS, 0, 5.0f);
    pb->SetValue(NOISE_PB_HIGH_THRESHOLD, 0, 0.6f);
    pb->SetValue(NOISE_PB_LOW_THRESHOLD, 0, 0.3f);
    // The cached threshold starts at 0, which is neither the default of 1 in the block nor the 0.6
    // set above, so a 0 seen later means "not read yet".
    ASSERT_EQ(n->highThresh, 0.0f);  // not yet read: the block alone was set

    Interval valid = FOREVER;
    n->Update(0, valid);
    EXPECT_EQ(order, (std::vector<std::string>{"map 1", "map 2"}));
    for (const PeekingMap* m : {m1, m2}) {
        ASSERT_EQ(m->seen.size(), 1u);
        const PeekingMap::Seen& s = m->seen[0];
        // Colour, size, phase and levels already have their new values when the maps are updated.
        EXPECT_EQ(s.col1, Color(0.2f, 0.4f, 0.6f));
        EXPECT_EQ(s.size, 10.0f);
        EXPECT_EQ(s.phase, 0.5f);
        EXPECT_EQ(s.levels, 5.0f);
        // Both thresholds still show their old 0 here and reach 0.6 and 0.3 only after the maps
        // are done. Reading them earlier would change what a map sees during the update.
        EXPECT_EQ(s.high, 0.0f);
        EXPECT_EQ(s.low, 0.0f);
    }
    EXPECT_EQ(n->highThresh, 0.6f);
    EXPECT_EQ(n->lowThresh, 0.3f);
}

// An index other than 0 or 1 gives blue.
float Channel(const Color& c, int j) { return j == 0 ? c.r : (j == 1 ? c.g : c.b); }

TEST(NoiseObject, ReadSXPDataMultipliesByTheStoredFactor) {
    const float k = std::bit_cast<float>(0x3B808081u);
    // The last value lies beyond 255 to show that the import does not limit its input.
    const std::uint32_t rgb[6] = {3, 7, 13, 25, 200, 1000};
    SxpRecord rec;
    rec.Word(0, 0x000C79A0);
    rec.Word(4, std::bit_cast<std::uint32_t>(25.0f));
    for (int i = 0; i < 6; ++i) rec.Word(32 + 4 * i, rgb[i]);
    auto n = MakeNoise();
    // The name is not needed for the import and may be null.
    n->ReadSXPData(nullptr, rec.bytes);
    const Color block[2] = {n->GetParamBlock()->GetColor(NOISE_PB_COLOR1),
                            n->GetParamBlock()->GetColor(NOISE_PB_COLOR2)};
    int divisionDiffers = 0;
    for (int i = 0; i < 6; ++i) {
        const float expected = static_cast<float>(rgb[i]) * k;
        // i / 3 picks the colour and i % 3 the channel, so i = 4, the value 200, is green of the
        // second colour. Block and cache are both read.
        const float got[2] = {Channel(block[i / 3], i % 3), Channel(n->col[i / 3], i % 3)};
        EXPECT_EQ(Bits(got[0]), Bits(expected)) << rgb[i];
        // The cache gets the unclamped product as well: 1000 comes out near 3.92 here, whereas an
        // Update would limit it to 1.
        EXPECT_EQ(Bits(got[1]), Bits(expected)) << rgb[i];
        // Counts the values for which a division by 255 gives other bits than the multiplication;
        // if there were none, the test could not tell which of the two the import uses.
        if (Bits(static_cast<float>(rgb[i]) / 255.0f) != Bits(expected)) ++divisionDiffers;
    }
    EXPECT_GT(divisionDiffers, 0);
}

}  // namespace

TEST(NoiseObject, AnObjectOfAnotherKindIsStoredAsNone) {
    auto tex = MakeNoise();
    auto* map = new FakeMap;
    // One object of each kind; the single map serves for both map slots.
    ReferenceTarget* const objects[] = {tex->GetReference(NOISE_REF_XYZGEN),
                                        tex->GetReference(NOISE_REF_PBLOCK), map,
                                        tex->GetReference(NOISE_REF_TEXOUT)};
    // The kind each slot accepts, in the order of the reference numbers, with the two map slots in
    // the middle.
    const SClass_ID kinds[] = {XYZGEN_CLASS_ID, PARAMETER_BLOCK_CLASS_ID, TEXMAP_CLASS_ID,
                               TEXMAP_CLASS_ID, TEXOUTPUT_CLASS_ID};
    // Each slot with every object not of its kind, given straight to SetReference as any
    // host might; the slot's own object is put back afterwards.
    for (int slot = 0; slot < NOISE_NUM_REFS; ++slot) {
        // Null for the two map slots, as the texmap has no maps; putting it back then simply
        // leaves them empty.
        ReferenceTarget* const own = tex->GetReference(slot);
        for (ReferenceTarget* wrong : objects) {
            // An object of the right kind would be stored, so only the mismatches are tried.
            if (wrong->SuperClassID() == kinds[slot]) continue;
            DirectHost::Set(tex.get(), slot, wrong);
            EXPECT_EQ(tex->GetReference(slot), nullptr) << "slot " << slot;
            // Put back after each attempt, so that the next one again starts from a filled slot
            // and has something to clear.
            DirectHost::Set(tex.get(), slot, own);
        }
    }
    EXPECT_EQ(tex->GetReference(NOISE_REF_PBLOCK), objects[1]);
    // The map was offered only to slots that turned it down, so the texmap never took it over and
    // the test has to delete it.
    delete map;
}
