// A saved scene file opened up for editing one field: its objects (class identity,
// reference list, the bytes their Save wrote) and roots, written back in the same form.
// For tests that turn a sound file into a hostile one.
#pragma once
#include <hostapp/scenefile/scene_file.h>

#include <cstdint>
#include <optional>
#include <vector>

// refs and roots hold positions in objects, and a negative one means none. Adding objects at the
// end keeps these numbers valid, while erasing or inserting in the middle shifts them and calls
// for renumbering both lists.
struct SceneEdit {
    struct Object {
        SClass_ID superClass = 0;
        Class_ID classID;
        std::vector<std::int32_t> refs;
        std::vector<std::uint8_t> data;
    };
    std::vector<Object> objects;
    std::vector<std::int32_t> roots;

    static std::optional<SceneEdit> Parse(const std::vector<std::uint8_t>& bytes) {
        SceneEdit edit;
        MemoryLoad in(bytes.data(), bytes.size());
        // Only the outer chunk decides between a result and nullopt. The header chunk inside
        // matches neither branch below and is passed over, and Bytes writes a fresh one.
        if (in.OpenChunk() != IO_OK || in.CurChunkID() != SCENE_CHUNK) return std::nullopt;
        while (in.OpenChunk() == IO_OK) {
            if (in.CurChunkID() == SCENE_OBJECT_CHUNK) {
                Object o;
                while (in.OpenChunk() == IO_OK) {
                    std::vector<std::uint8_t> b = Content(in);
                    // Twelve bytes are three 32-bit words: the superclass, then the two halves of
                    // the class ID. Any other size leaves the default identity.
                    if (in.CurChunkID() == SCENE_OBJECT_CLASS_CHUNK && b.size() == 12) {
                        o.superClass = ReadLE32(b.data());
                        o.classID = Class_ID(ReadLE32(b.data() + 4), ReadLE32(b.data() + 8));
                    } else if (in.CurChunkID() == SCENE_OBJECT_REFS_CHUNK) {
                        o.refs = Indices(b);
                    } else if (in.CurChunkID() == SCENE_OBJECT_DATA_CHUNK) {
                        o.data = std::move(b);
                    }
                    in.CloseChunk();
                }
                // The object is kept even when some of its chunks were absent, because its place
                // in the vector is the index other objects use for it.
                edit.objects.push_back(std::move(o));
            } else if (in.CurChunkID() == SCENE_ROOTS_CHUNK) {
                edit.roots = Indices(Content(in));
            }
            in.CloseChunk();
        }
        return edit;
    }

    std::vector<std::uint8_t> Bytes() const {
        MemorySave out;
        out.BeginChunk(SCENE_CHUNK);
        Words(out, SCENE_HEADER_CHUNK, {SCENE_MAGIC, SCENE_FORMAT_VERSION});
        for (const Object& o : objects) {
            out.BeginChunk(SCENE_OBJECT_CHUNK);
            Words(out, SCENE_OBJECT_CLASS_CHUNK,
                  {o.superClass, o.classID.PartA(), o.classID.PartB()});
            Words(out, SCENE_OBJECT_REFS_CHUNK, List(o.refs));
            ULONG n = 0;
            out.BeginChunk(SCENE_OBJECT_DATA_CHUNK);
            out.Write(o.data.data(), static_cast<ULONG>(o.data.size()), &n);
            out.EndChunk();
            out.EndChunk();
        }
        Words(out, SCENE_ROOTS_CHUNK, List(roots));
        out.EndChunk();
        return out.Bytes();
    }

    // The nth object of that identity, or -1.
    int Find(SClass_ID superClass, Class_ID classID, int nth = 0) const {
        for (size_t i = 0; i < objects.size(); ++i) {
            // The countdown stands last in the condition, so it moves only on a match. With nth =
            // 1 the first match tests 1 and leaves 0, and the second tests 0 and is returned.
            if (objects[i].superClass == superClass && objects[i].classID == classID && nth-- == 0)
                return static_cast<int>(i);
        }
        return -1;
    }
    // The first reference of object `of` to an object of superClass, or -1.
    int SlotHolding(int of, SClass_ID superClass) const {
        // of must be a real index, so a -1 from Find has to be caught by the caller first.
        const auto& refs = objects[static_cast<size_t>(of)].refs;
        for (size_t s = 0; s < refs.size(); ++s) {
            if (refs[s] >= 0 && objects[static_cast<size_t>(refs[s])].superClass == superClass)
                return static_cast<int>(s);
        }
        return -1;
    }

    // Appends a copy of object `root` and of everything it reaches; answers the copy's index.
    int AppendCopyOf(int root) {
        std::vector<int> order{root};
        std::vector<int> copyOf(objects.size(), -1);
        copyOf[static_cast<size_t>(root)] = static_cast<int>(objects.size());
        // Breadth-first walk, with copyOf marking objects already queued so that shared ones are
        // copied once and cycles end. With 3 objects and root 0 referring to 2, copyOf[0] is 3 and
        // copyOf[2] is 3 + 1 = 4, before anything is appended.
        for (size_t k = 0; k < order.size(); ++k) {
            for (std::int32_t r : objects[static_cast<size_t>(order[k])].refs) {
                if (r < 0 || copyOf[static_cast<size_t>(r)] >= 0) continue;
                copyOf[static_cast<size_t>(r)] = static_cast<int>(objects.size() + order.size());
                order.push_back(r);
            }
        }
        for (int i : order) {
            // Taken by value, since push_back may move the vector's storage. Negative references
            // stay as they are.
            Object o = objects[static_cast<size_t>(i)];
            for (std::int32_t& r : o.refs)
                if (r >= 0) r = copyOf[static_cast<size_t>(r)];
            objects.push_back(std::move(o));
        }
        return copyOf[static_cast<size_t>(root)];
    }

    // Offsets (into data) of the contents of every chunk at that path of chunk IDs in an
    // object's data, outermost first, for patching a field in place.
    static std::vector<size_t> ChunksAt(const std::vector<std::uint8_t>& data,
                                        std::vector<USHORT_ID> path) {
        std::vector<size_t> found;
        // The path must name at least one ID, as Walk reads path[level] from level 0.
        Walk(data, 0, data.size(), path, 0, found);
        return found;
    }

private:
    static void Walk(const std::vector<std::uint8_t>& d, size_t at, size_t end,
                     const std::vector<USHORT_ID>& path, size_t level, std::vector<size_t>& found) {
        // A chunk here is a 2-byte ID, a 4-byte content length, both little-endian, and the
        // content. With length 10 at offset 0, the content starts at 6 and the next chunk at 16.
        // at never passes end, so the unsigned subtraction cannot wrap.
        while (end - at >= 6) {
            auto id = static_cast<USHORT_ID>(d[at] | d[at + 1] << 8);
            std::uint32_t len = ReadLE32(d.data() + at + 2);
            // A length running past the enclosing range ends this level; offsets found before it
            // are kept.
            if (len > end - at - 6) return;
            if (id == path[level]) {
                if (level + 1 == path.size())
                    found.push_back(at + 6);
                else
                    Walk(d, at + 6, at + 6 + len, path, level + 1, found);
            }
            at += 6 + len;
        }
    }
    static std::vector<std::uint8_t> Content(MemoryLoad& in) {
        std::vector<std::uint8_t> b(in.CurChunkLength());
        ULONG n = 0;
        in.Read(b.data(), static_cast<ULONG>(b.size()), &n);
        b.resize(n);
        return b;
    }
    static std::vector<std::int32_t> Indices(const std::vector<std::uint8_t>& b) {
        std::vector<std::int32_t> out;
        // Starts at 4 to pass the leading count, which is not compared with the list; the chunk's
        // size decides. 12 bytes give two indices, at 4 and 8, and an incomplete last word is
        // dropped.
        for (size_t at = 4; at + 4 <= b.size(); at += 4)
            out.push_back(static_cast<std::int32_t>(ReadLE32(b.data() + at)));
        return out;
    }
    static std::vector<std::uint32_t> List(const std::vector<std::int32_t>& v) {
        // The count goes first, the form Indices expects; -1 is written as 0xFFFFFFFF.
        std::vector<std::uint32_t> out{static_cast<std::uint32_t>(v.size())};
        for (std::int32_t i : v) out.push_back(static_cast<std::uint32_t>(i));
        return out;
    }
    static void Words(MemorySave& out, USHORT_ID id, const std::vector<std::uint32_t>& words) {
        std::vector<std::uint8_t> b(words.size() * 4);
        for (size_t i = 0; i < words.size(); ++i) WriteLE32(words[i], b.data() + 4 * i);
        ULONG n = 0;
        out.BeginChunk(id);
        out.Write(b.data(), static_cast<ULONG>(b.size()), &n);
        out.EndChunk();
    }
};
