/*
 * Writes chunks into memory with MemorySave, reads them back with MemoryLoad, and checks the exact
 * bytes, the result codes and the post-load callbacks. Nested builds one small tree of chunks that
 * the layout, nesting and short-read tests share, while the damage test feeds the reader hand-made
 * bytes. Reading follows the tree: a chunk is opened, its content read or its children opened, and
 * it is closed before its next sibling can be opened. The last test registers Probe objects with a
 * loader, which runs them later or frees them unrun.
 */
#include <hostapp/scenefile/scene_file.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One outer chunk holds a raw word, a child with six bytes and an empty child. With a 6-byte
// header on each chunk, the result is 28 bytes.
std::vector<std::uint8_t> Nested() {
    MemorySave out;
    ULONG n = 0;
    std::uint32_t word = 0xA1B2C3D4u;
    out.BeginChunk(0x1234);
    out.Write(&word, 4, &n);
    EXPECT_EQ(n, 4u);
    out.BeginChunk(0x0002);
    out.Write("abcdef", 6, &n);
    out.EndChunk();
    out.BeginChunk(0x0003);
    out.EndChunk();
    out.EndChunk();
    EXPECT_TRUE(out.Complete());
    return out.Bytes();
}

TEST(ChunkIO, LayoutIsLittleEndianIdThenLength) {
    auto bytes = Nested();
    // Outer header, word, child header, its text, and the header of the empty child.
    ASSERT_EQ(bytes.size(), 6u + 4 + 6 + 6 + 6);
    EXPECT_EQ(bytes[0], 0x34);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[2], 22);  // content: 4 raw bytes, two chunks of 12 and 6
    EXPECT_EQ(bytes[3], 0);
    // The word was written straight from memory, so its low byte comes first on a little-endian
    // machine.
    EXPECT_EQ(bytes[6], 0xD4);
}

TEST(ChunkIO, NestedChunksReadBackAndCloseSkipsTheRest) {
    auto bytes = Nested();
    MemoryLoad in(bytes.data(), bytes.size());
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x1234);
    EXPECT_EQ(in.CurChunkLength(), 22u);
    std::uint32_t word = 0;
    ULONG n = 0;
    ASSERT_EQ(in.Read(&word, 4, &n), IO_OK);
    EXPECT_EQ(word, 0xA1B2C3D4u);
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x0002);
    char c = 0;
    in.Read(&c, 1, &n);
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(in.CloseChunk(), IO_OK);  // skips "bcdef"
    ASSERT_EQ(in.OpenChunk(), IO_OK);
    EXPECT_EQ(in.CurChunkID(), 0x0003);
    EXPECT_EQ(in.CurChunkLength(), 0u);
    EXPECT_EQ(in.Read(&c, 1, &n), IO_ERROR) << "nothing left in an empty chunk";
    EXPECT_EQ(n, 0u);
    in.CloseChunk();
    // The outer chunk is still open here, and IO_END means it has no further children. After it is
    // closed, the same answer means the end of the input.
    EXPECT_EQ(in.OpenChunk(), IO_END);
    EXPECT_EQ(in.CloseChunk(), IO_OK);
    EXPECT_EQ(in.OpenChunk(), IO_END);
    EXPECT_EQ(in.CloseChunk(), IO_ERROR) << "no chunk is open";
    // Reading too far and closing once too often are the caller's errors and do not mark the data
    // as corrupt.
    EXPECT_FALSE(in.Corrupt());
}

TEST(ChunkIO, ShortReadCopiesWhatIsLeftAndFails) {
    auto bytes = Nested();
    MemoryLoad in(bytes.data(), bytes.size());
    in.OpenChunk();
    std::uint8_t buf[64];
    std::memset(buf, 0xEE, sizeof buf);
    // Starts at a value the read cannot give, so a count left unset would show.
    ULONG n = 99;
    EXPECT_EQ(in.Read(buf, 64, &n), IO_ERROR);
    EXPECT_EQ(n, 22u);
    // The chunk's 22 bytes, the rest of the buffer untouched.
    const std::vector<std::uint8_t> content(bytes.begin() + 6, bytes.end());
    EXPECT_EQ(std::vector<std::uint8_t>(buf, buf + 22), content);
    EXPECT_EQ(std::count(buf + 22, buf + 64, 0xEE), 42);
    EXPECT_EQ(in.Read(buf, 0, &n), IO_OK);
}

TEST(ChunkIO, DamagedHeadersAreErrorsNotReads) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        IOResult first;   // of the outer OpenChunk
        IOResult second;  // of an inner OpenChunk, when the first succeeded
    };
    // In the parent and child cases the outer length is plausible and the inner one is not: a
    // parent of 7 bytes leaves 1 after the child's header, but the child claims 8. In the 4 GiB
    // case, 6 + 0xFFFFFFFF would wrap to 5 in 32-bit arithmetic and seem to fit.
    const Case cases[] = {
        {"empty input", {}, IO_END, IO_END},
        {"header cut short", {0x01, 0x00, 0x04}, IO_ERROR, IO_END},
        {"length past the file", {0x01, 0x00, 0x10, 0x00, 0x00, 0x00, 0xAA}, IO_ERROR, IO_END},
        {"length of 4 GiB", {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, IO_ERROR, IO_END},
        {"child past its parent",
         {0x01, 0x00, 0x07, 0, 0, 0, 0x02, 0x00, 0x08, 0, 0, 0, 0xAA},
         IO_OK,
         IO_ERROR},
        {"child header cut by its parent",
         {0x01, 0x00, 0x03, 0, 0, 0, 0x02, 0x00, 0x00},
         IO_OK,
         IO_ERROR},
    };
    for (const Case& c : cases) {
        MemoryLoad in(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(in.OpenChunk(), c.first) << c.name;
        if (c.first == IO_OK) {
            EXPECT_EQ(in.OpenChunk(), c.second) << c.name;
        }
        // Running out of input at a chunk boundary is IO_END and not damage, so the empty input
        // must stay uncorrupted.
        EXPECT_EQ(in.Corrupt(), c.first == IO_ERROR || c.second == IO_ERROR) << c.name;
    }
}

TEST(ChunkIO, WideStringsRoundTrip) {
    const MCHAR* texts[] = {_M(""), _M("Grain"), _M("\u00e9t\u00e9 \u6f22\U0001F600")};
    for (const MCHAR* text : texts) {
        MemorySave out;
        out.BeginChunk(7);
        ASSERT_EQ(out.WriteWString(text), IO_OK);
        out.EndChunk();
        MemoryLoad in(out.Bytes().data(), out.Bytes().size());
        ASSERT_EQ(in.OpenChunk(), IO_OK);
        // Two bytes per code unit and a terminator: "Grain" takes 12 bytes, the empty string 2.
        EXPECT_EQ(in.CurChunkLength(), static_cast<ULONG>(2 * (MSTR(text).Length() + 1)));
        // Filled beforehand, so that reading the empty string has to replace old text.
        MSTR s(_M("stale"));
        EXPECT_EQ(in.ReadWStringChunk(s), IO_OK);
        EXPECT_EQ(s, MSTR(text));
    }
    // Three content bytes and no terminator, so the chunk's length has to end the string.
    std::vector<std::uint8_t> unterminated = {7, 0, 3, 0, 0, 0, 'h', 0, 'i'};
    MemoryLoad in(unterminated.data(), unterminated.size());
    in.OpenChunk();
    MSTR s;
    EXPECT_EQ(in.ReadWStringChunk(s), IO_OK);
    EXPECT_EQ(s, MSTR(_M("h"))) << "an odd trailing byte is no code unit";
}

TEST(ChunkIO, UnbalancedWritingIsReported) {
    MemorySave open;
    open.BeginChunk(1);
    EXPECT_FALSE(open.Complete());
    MemorySave extra;
    extra.EndChunk();
    EXPECT_FALSE(extra.Complete());
    ULONG n = 5;
    EXPECT_EQ(extra.Write(nullptr, 3, &n), IO_ERROR);
    EXPECT_EQ(n, 0u);
}

// Logs when it runs; deletes itself there, as plug-in callbacks do.
class Probe : public PostLoadCallback {
public:
    // Counts the Probe objects in existence, which lets the test see both leaks and double
    // deletion.
    static inline int live = 0;
    Probe(std::vector<std::string>& log, std::string tag, int priority, ILoad* chain = nullptr)
        : log_(log), tag_(std::move(tag)), priority_(priority), chain_(chain) {
        ++live;
    }
    ~Probe() override { --live; }
    void proc(ILoad* iload) override {
        log_.push_back(tag_);
        // Registers a new callback while the loader is still running the list. Its priority of
        // -100 would put it first if it were sorted in with the others.
        if (chain_) iload->RegisterPostLoadCallback(new Probe(log_, tag_ + "+later", -100));
        // Has to come last, since the members used above are gone afterwards.
        delete this;
    }
    int Priority() override { return priority_; }

private:
    std::vector<std::string>& log_;
    std::string tag_;
    int priority_;
    ILoad* chain_;
};

TEST(PostLoad, CallbacksRunByPriorityThenRegistrationOrderEachOnce) {
    std::vector<std::string> log;
    {
        MemoryLoad in(nullptr, 0);
        in.RegisterPostLoadCallback(new Probe(log, "b5", 5));
        auto* twice = new Probe(log, "c5", 5, &in);
        in.RegisterPostLoadCallback(twice);
        // Registered a second time on purpose: proc deletes the object, so a second run would
        // touch freed memory.
        in.RegisterPostLoadCallback(twice);
        in.RegisterPostLoadCallback(new Probe(log, "a0", 0));
        in.RegisterPostLoadCallback(new Probe(log, "d9", 9));
        in.RegisterPostLoadCallback(new Probe(log, "e0", 0));
        in.RegisterPostLoadCallback(nullptr);
        in.RunPostLoadCallbacks();
        in.RunPostLoadCallbacks();
    }
    // Priority 0 runs before 5 and 5 before 9, with ties in order of registration. The callback
    // added during the run comes last in spite of its -100.
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "e0", "b5", "c5", "d9", "c5+later"}));
    EXPECT_EQ(Probe::live, 0);
    {
        MemoryLoad failed(nullptr, 0);
        failed.RegisterPostLoadCallback(new Probe(log, "never", 0));
    }
    EXPECT_EQ(Probe::live, 0) << "callbacks never run are freed by the loader";
    // The count is still six, so the callback of the second loader was freed without running.
    EXPECT_EQ(log.size(), 6u);
}

}  // namespace
