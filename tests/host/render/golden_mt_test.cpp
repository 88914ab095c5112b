// The demo scene with one thread and with every core; run again under ThreadSanitizer.
#include "golden_support.h"

#include <cstring>

TEST(GoldenThreads, DemoSceneIsBitIdenticalForOneThreadAndAll) {
    PluginStage st;
    ASSERT_TRUE(st.started);
    std::string error;
    ASSERT_TRUE(BuildDemoScene(st.host, *st.scene, &error)) << error;
    render::Image one = RenderScene(*st.scene, GoldenSettings(1));
    render::Image all = RenderScene(*st.scene, GoldenSettings(0));
    ASSERT_EQ(one.pixels.size(), all.pixels.size());
    EXPECT_EQ(std::memcmp(one.pixels.data(), all.pixels.data(), one.pixels.size() * sizeof(Color)),
              0);
    EXPECT_EQ(one.nodeIds, all.nodeIds);
}
