// A scene file whose float parameter holds NaN or an infinity is refused by every command
// that loads it, in one line naming the object and the parameter, as other bad scene files
// are, and nothing is written.
#include <cstring>
#include <limits>

#include "plughost_runner.h"
#include "png_scratch_dir.h"

namespace fs = std::filesystem;

namespace {

class UnfitScene : public PngScratchDir {
protected:
    std::string P(const std::string& name) const { return (dir_ / name).string(); }
};

std::vector<std::uint8_t> Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every 4-byte run of from (as the file stores a float) made to;
// how many there were.
int Replace(std::vector<std::uint8_t>& bytes, float from, float to) {
    unsigned char a[4], b[4];
    std::memcpy(a, &from, 4);
    std::memcpy(b, &to, 4);
    int n = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], a, 4) == 0) std::memcpy(&bytes[i], b, 4), ++n;
    return n;
}

}  // namespace

TEST_F(UnfitScene, NonFiniteFloatsAreRefusedNamingObjectAndParameter) {
    ASSERT_EQ(Plughost({"render", "-s", "16x12", "-o", P("x.png"), "--save", P("demo.drs")}).status,
              0);
    fs::remove(P("x.png"));
    constexpr float kMark = 1234.5f;
    ASSERT_EQ(
        Plughost({"scene", P("demo.drs"), "--set", "2.NoiseSize=1234.5", "-o", P("marked.drs")})
            .status,
        0);
    const std::vector<std::uint8_t> marked = Read(P("marked.drs"));
    const struct {
        float value;
        const char* says;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(),
         ", texture map (Grainfield): NoiseSize holds NaN"},
        {-std::numeric_limits<float>::infinity(),
         ", texture map (Grainfield): NoiseSize holds -infinity"},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = marked;
        ASSERT_EQ(Replace(bytes, kMark, c.value), 1);
        std::ofstream(P("bad.drs"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        const std::vector<std::vector<std::string>> commands = {
            {"render", P("bad.drs"), "-s", "16x12", "-o", P("x.png")},
            {"edit", P("bad.drs"), "--no-window"},
            {"scene", P("bad.drs"), "--set", "2.NoiseSize=2", "-o", P("out.drs")},
        };
        for (const auto& args : commands) {
            const PlughostOutcome r = Plughost(args);
            EXPECT_EQ(r.status, 1) << args[0] << r.err;
            EXPECT_NE(r.err.find("bad.drs: object "), std::string::npos) << args[0] << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << args[0] << r.err;
            EXPECT_EQ(r.ErrLines(), 1) << args[0] << r.err;
            EXPECT_EQ(r.out.find("NoiseSize="), std::string::npos) << args[0] << r.out;
        }
        EXPECT_FALSE(fs::exists(P("x.png")));
        EXPECT_FALSE(fs::exists(P("out.drs")));
    }
}
