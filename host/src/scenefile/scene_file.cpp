// Saving and loading object graphs as scene files.
#include <hostapp/check/check.h>
#include <hostapp/core/class_directory.h>
#include <hostapp/io/safe_write.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/paramdesc.h>

#include "object_holder.h"
#include "ref_slot_kinds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <unordered_map>

namespace {

// Fixes the byte order as little-endian, so that ReadLE32 gets the same value back on any machine.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    unsigned char b[4];
    WriteLE32(v, b);
    out.insert(out.end(), b, b + 4);
}

// The written count is not looked at here; SaveScene asks out.Complete() once, after the last
// chunk.
void WriteChunk(MemorySave& out, USHORT_ID id, const std::vector<std::uint8_t>& bytes) {
    ULONG n = 0;
    out.BeginChunk(id);
    out.Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    out.EndChunk();
}

// The whole content of the open chunk; false on a short read.
bool ReadAll(MemoryLoad& in, std::vector<std::uint8_t>& bytes) {
    ULONG len = in.CurChunkLength();
    // The resize replaces whatever length the buffer had, so callers can reuse one vector for
    // chunk after chunk.
    bytes.resize(len);
    ULONG n = 0;
    return in.Read(bytes.data(), len, &n) == IO_OK;
}

// A list of object indices: a count, then that many signed 32-bit indices.
bool ParseIndexList(const std::vector<std::uint8_t>& bytes, std::vector<std::int32_t>& out) {
    if (bytes.size() < 4) return false;
    std::uint32_t n = ReadLE32(bytes.data());
    // Dividing the available bytes, rather than multiplying n, cannot overflow, and it bounds the
    // resize below by what the chunk really contains. A 12-byte chunk allows at most (12 - 4) / 4
    // = 2 indices; bytes beyond the counted ones are ignored.
    if (n > (bytes.size() - 4) / 4) return false;
    out.resize(n);
    for (std::uint32_t k = 0; k < n; ++k)
        out[k] = static_cast<std::int32_t>(ReadLE32(bytes.data() + 4 + 4 * k));
    return true;
}

// A recorded name as it may go into a one-line message: control characters dropped, at
// most 100 bytes, never a cut-off UTF-8 sequence.
std::string Printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (c >= 0x20 && c != 0x7F) out += static_cast<char>(c);
    if (out.size() > 100) {
        // out[end] is the first byte to be dropped. If it continues a sequence, the loop steps
        // back to that sequence's lead byte and the cut falls before it: a three-byte character at
        // positions 98 to 100 moves the end from 100 to 98.
        std::size_t end = 100;
        while (end > 0 && (static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
        out.resize(end);
    }
    return out;
}

std::string Hex(ULONG word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(word));
    return text;
}

struct LoadedObject {
    ReferenceTarget* object = nullptr;  // null for a skipped class
    ClassDesc* desc = nullptr;          // what made it
    // Object indices as the file gives them, one per slot, -1 for an empty one. They stay
    // unresolved until RestoreReferences, because an index may point to an object that is read
    // later.
    std::vector<std::int32_t> refs;
};

// Carries one load from bytes to roots. ReadFrame makes the objects and lets each read its own
// data, RestoreReferences links them, and Run then does the checks, runs the callbacks and hands
// over the roots. Until that last step holder_ holds every object made, so a failure at any stage
// only needs to return. Meant for a single Run, which moves results out of the members.
class SceneReader {
public:
    SceneReader(const std::uint8_t* data, std::size_t size) : in_(data, size) {}

    SceneLoadResult Run() {
        SceneLoadResult result;
        // The order matters: RestoreReferences needs the full object list, and NoUnfitValue needs
        // the links in place to find which object refers to the block with the bad value.
        if (!ReadFrame() || !RestoreReferences() || !NoUnfitValue()) {
            result.error = error_;
            return result;  // holder_ and in_ free the objects and the callbacks not run
        }
        in_.RunPostLoadCallbacks();
        // A refusal can come from the callbacks just run, and its text takes precedence. The block
        // check has to wait for them as well, because it passes over blocks that were converted.
        if (!in_.Refusal().empty() || !BlocksAsTheClassesKnow()) {
            result.error = in_.Refusal().empty() ? error_ : in_.Refusal();
            return result;
        }
        // Roots go last: a root may be referenced only by an object that is now freed.
        std::vector<int> rootSlot(static_cast<size_t>(holder_.NumRefs()), 0);
        // Root indices were refused past the objects when the file was read.
        for (std::int32_t r : roots_) {
            // Guards the indexing below; ReadFrame has already turned a bad root index in the file
            // into an ordinary load error.
            DROX_CHECK(r >= -1 && r < static_cast<std::int32_t>(objects_.size()));
            // A root of -1 and a root of a skipped class both end up as -1 here and mark nothing.
            // A root listed twice marks the same slot twice, which does no harm.
            int slot = r >= 0 ? objects_[static_cast<size_t>(r)].slot : -1;
            if (slot >= 0) rootSlot[static_cast<size_t>(slot)] = 1;
        }
        // Last slot first: the holder finds each of its records at the end of its list.
        for (int i = holder_.NumRefs() - 1; i >= 0; --i) {
            // An object that a root still refers to survives this, because that reference is a
            // dependent too; only what no root reaches is freed.
            if (!rootSlot[static_cast<size_t>(i)]) holder_.DeleteReference(i);
        }
        // Keeps the file's order and its empty places, so the caller finds root k of the saved
        // list at position k, null if its class was skipped.
        std::vector<ReferenceTarget*> roots;
        roots.reserve(roots_.size());
        for (std::int32_t r : roots_)
            roots.push_back(r >= 0 ? objects_[static_cast<size_t>(r)].loaded.object : nullptr);
        // SceneRoots takes its own references before holder_ lets go below, so no root is left
        // without a dependent in between.
        result.roots = SceneRoots(roots);
        for (int i = holder_.NumRefs() - 1; i >= 0; --i) holder_.Release(i);
        result.ok = true;
        result.obsolete = in_.Obsolete();
        result.skippedObjects = skipped_;
        result.missingClasses = std::move(missing_);
        return result;
    }

private:
    // The position in objects_ is the object's index in the file. The slot is kept apart from it
    // because skipped objects use up an index but no slot: if the second of three is skipped, the
    // slots are 0, -1 and 1.
    struct Entry {
        LoadedObject loaded;
        int slot = -1;  // in holder_, or -1
    };

    // Keeps the first reason and ignores later ones. It returns false so that a check can fail and
    // report in one statement.
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }

    // After the post-load callbacks: a parameter block of another layout than a fresh
    // object's, in a slot no converter judged, would leave the stored values unread (the
    // object reads its parameters by index), so the scene is refused instead.
    bool BlocksAsTheClassesKnow() {
        for (const Entry& e : objects_) {
            ReferenceTarget* maker = e.loaded.object;
            if (!maker || !e.loaded.desc) continue;
            for (int s = 0; s < maker->NumRefs(); ++s) {
                const BlockLayout* fresh = kinds_.FreshBlock(*e.loaded.desc, s);
                ReferenceTarget* r = maker->GetReference(s);
                // Judged only where a fresh object has a block in this slot and the loaded object
                // still holds one there that no converter has dealt with.
                if (!fresh || !r || r->SuperClassID() != PARAMETER_BLOCK_CLASS_ID ||
                    in_.Converted(maker, s))
                    continue;
                const BlockLayout loaded = LayoutOf(*static_cast<IParamBlock*>(r));
                if (loaded == *fresh) continue;
                // Empty when the layouts differ only in version or in number of parameters; the
                // message then stops after the two layouts.
                const std::string differs = DescribeLayoutDifference(loaded, *fresh);
                return Fail(DescribeObject(*maker) + ": a parameter block of " +
                            DescribeLayout(loaded) + " matches none of the class's layouts (" +
                            DescribeLayout(*fresh) + ")" + (differs.empty() ? "" : ": " + differs));
            }
        }
        return true;
    }

    // A NaN or an infinity a Load met, named by the object whose reference holds it (or the
    // holder itself when none does) and by the parameter's name.
    bool NoUnfitValue() {
        const MemoryLoad::UnfitValue& unfit = in_.Unfit();
        if (!unfit.holder) return true;
        // The referring object is looked for first, since a slot and a parameter name say more
        // than a bare index. If several objects share the block, the first in file order is named.
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            // object and desc are set together in ReadObject, so testing the object also covers
            // the use of desc below.
            ReferenceTarget* maker = objects_[i].loaded.object;
            if (!maker) continue;
            for (int s = 0; s < maker->NumRefs(); ++s)
                if (maker->GetReference(s) == unfit.holder)
                    return Fail("object " + std::to_string(i) + ", " + DescribeObject(*maker) +
                                ": " + ValueName(*objects_[i].loaded.desc, s, unfit) + " " +
                                unfit.what);
        }
        // Reached when no loaded object refers to the holder, for instance when it is itself a
        // root.
        for (std::size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i].loaded.object == unfit.holder)
                return Fail("object " + std::to_string(i) + ", " + DescribeObject(*unfit.holder) +
                            ": value " + std::to_string(unfit.index) + " " + unfit.what);
        return Fail("a value " + unfit.what);
    }

    // The name the class gives value index of the block in its slot: its description's (when
    // the block has the layout the description is of), else the one the object answers the
    // block with, else the value's place.
    std::string ValueName(ClassDesc& cd, int slot, const MemoryLoad::UnfitValue& unfit) {
        // The superclass ID is what permits the cast; any other kind of holder skips both name
        // lookups and gets the fallback at the end.
        auto* block = unfit.holder->SuperClassID() == PARAMETER_BLOCK_CLASS_ID
                          ? static_cast<IParamBlock*>(unfit.holder)
                          : nullptr;
        const BlockLayout* fresh = kinds_.FreshBlock(cd, slot);
        auto* described = static_cast<IParamDescription*>(cd.GetInterface(PARAM_DESC_INTERFACE));
        // The description numbers parameters by the current layout. A block of another layout may
        // have a different parameter at the same index, so its names are not used then.
        if (block && described && fresh && LayoutOf(*block) == *fresh) {
            for (int k = 0; k < described->NumParamDescs(); ++k) {
                const ParamDesc* d = described->GetParamDesc(k);
                // A class may describe several blocks, so the slot has to match as well as the
                // index.
                if (d && d->name && d->ref == slot && d->index == unfit.index)
                    return MSTR(d->name).ToUTF8();
            }
        }
        if (block) {
            // This name comes from the object, so it goes through Printable before it enters the
            // message.
            const MSTR name = block->GetParamName(unfit.index);
            if (name.data() && name.data()[0]) return Printable(name.ToUTF8());
        }
        return "parameter " + std::to_string(unfit.index) + " of reference " + std::to_string(slot);
    }

    // Expects one outer chunk with the header as its first inner chunk, then objects and at most
    // one root list in either order. Without a root list roots_ stays empty.
    bool ReadFrame() {
        if (in_.OpenChunk() != IO_OK || in_.CurChunkID() != SCENE_CHUNK)
            return Fail("not a scene file");
        bool header = false, rootsSeen = false;
        std::vector<std::uint8_t> bytes;
        IOResult r;
        while ((r = in_.OpenChunk()) == IO_OK) {
            USHORT_ID id = in_.CurChunkID();
            if (id == SCENE_HEADER_CHUNK) {
                // At least eight bytes, the magic and the version; a longer header is accepted and
                // the rest ignored.
                if (!ReadAll(in_, bytes) || bytes.size() < 8) return Fail("truncated header");
                if (ReadLE32(bytes.data()) != SCENE_MAGIC) return Fail("not a scene file");
                // Only newer versions are turned away; an equal or lower number goes on.
                if (ReadLE32(bytes.data() + 4) > SCENE_FORMAT_VERSION)
                    return Fail("scene format too new");
                header = true;
            } else if (!header) {
                return Fail("missing header");
            } else if (id == SCENE_OBJECT_CHUNK) {
                if (!ReadObject()) return false;
            } else if (id == SCENE_ROOTS_CHUNK) {
                if (rootsSeen || !ReadAll(in_, bytes) || !ParseIndexList(bytes, roots_))
                    return Fail("bad root list");
                rootsSeen = true;
            }
            // Chunks with an unrecognised ID come straight here and are passed over without an
            // error.
            in_.CloseChunk();
        }
        // The loop ends on anything but IO_OK, so IO_END has to be told apart from a real error.
        if (r != IO_END || in_.Corrupt()) return Fail("corrupt chunk structure");
        if (!header) return Fail("missing header");
        // Checked only now because the root list may come before the objects it names. -1 is
        // allowed and means an empty root.
        for (std::int32_t i : roots_) {
            if (i < -1 || i >= static_cast<std::int32_t>(objects_.size()))
                return Fail("bad object index");
        }
        return true;
    }

    // Reads one object chunk. Its class chunk must come before its data chunk, because the object
    // has to exist before it can load; the reference list and the class origin may come anywhere.
    bool ReadObject() {
        // Tested before anything is created, so the limit also bounds the work spent on a file
        // with too many objects.
        if (objects_.size() >= SCENE_MAX_OBJECTS) return Fail("too many objects");
        Entry e;
        bool classSeen = false, refsSeen = false, skip = false;
        MissingClass absent;
        bool isMissing = false;
        std::vector<std::uint8_t> bytes;
        IOResult r;
        while ((r = in_.OpenChunk()) == IO_OK) {
            USHORT_ID id = in_.CurChunkID();
            if (id == SCENE_OBJECT_CLASS_CHUNK) {
                // Twelve bytes are the superclass ID followed by the two parts of the class ID, in
                // the order SaveScene writes them.
                if (classSeen || !ReadAll(in_, bytes) || bytes.size() < 12)
                    return Fail("bad class chunk");
                classSeen = true;
                SClass_ID sclass = ReadLE32(bytes.data());
                Class_ID cid(ReadLE32(bytes.data() + 4), ReadLE32(bytes.data() + 8));
                ClassDesc* cd = FindClassDesc(sclass, cid);
                // A utility's Create hands out an object that is no reference target.
                if (!cd || sclass == UTILITY_CLASS_ID) {
                    skip = true;
                    ++skipped_;
                    // A utility counts as skipped but not as missing, since its class is known
                    // here.
                    isMissing = !cd;
                    absent.superClassID = sclass;
                    absent.classID = cid;
                } else {
                    void* made = cd->Create(TRUE);
                    auto* target =
                        made ? dynamic_cast<ReferenceTarget*>(static_cast<Animatable*>(made))
                             : nullptr;
                    if (!target) return Fail("class could not create an object");
                    e.loaded.object = target;
                    e.loaded.desc = cd;
                    // Held at once, so that each failure further down leaves the object to holder_
                    // and needs no cleanup of its own.
                    e.slot = holder_.Add(target);
                }
            } else if (id == SCENE_OBJECT_ORIGIN_CHUNK) {
                if (!ReadAll(in_, bytes)) return Fail("bad class origin chunk");
                const std::string text(bytes.begin(), bytes.end());
                // The text is the class name, a zero byte, then the library name. Without a zero,
                // substr takes everything as the class name and the library stays empty.
                const std::size_t zero = text.find('\0');
                absent.className = Printable(text.substr(0, zero));
                if (zero != std::string::npos) absent.library = Printable(text.substr(zero + 1));
            } else if (id == SCENE_OBJECT_REFS_CHUNK) {
                if (refsSeen || !ReadAll(in_, bytes) || !ParseIndexList(bytes, e.loaded.refs))
                    return Fail("bad reference list");
                refsSeen = true;
            } else if (id == SCENE_OBJECT_DATA_CHUNK) {
                // Load needs the object that the class chunk creates; a skipped class has none,
                // and its data is passed over below.
                if (!classSeen) return Fail("object data before its class");
                if (!skip) {
                    std::size_t fence = in_.BeginObject();
                    // The object still has only the references its constructor made; those from
                    // the file are put in later by RestoreReferences.
                    IOResult lr = e.loaded.object->Load(&in_);
                    // Called before the result is looked at, so that BeginObject and EndObject
                    // stay paired when Load fails.
                    in_.EndObject(fence);
                    if (lr != IO_OK || in_.Corrupt()) {
                        const std::string why =
                            in_.Refusal().empty() ? "its data failed to load" : in_.Refusal();
                        // The entry has not been added yet, so the current size is this object's
                        // index in the file.
                        return Fail("object " + std::to_string(objects_.size()) + ", " +
                                    DescribeObject(*e.loaded.object) + ": " + why);
                    }
                }
            }
            in_.CloseChunk();
        }
        if (r != IO_END) return Fail("corrupt chunk structure");
        if (!classSeen) return Fail("object without class");
        // Waits for the end of the chunk because the origin chunk, which carries the names, may
        // follow the class chunk.
        if (isMissing) NoteMissing(absent);
        // Skipped objects are added as well; leaving one out would shift the index of each object
        // after it.
        objects_.push_back(std::move(e));
        return true;
    }

    // Keeps one entry per superclass and class ID and counts its objects: three objects of one
    // absent class give one entry with objects at 3. A name or library the first of them lacked is
    // filled in from a later one.
    void NoteMissing(const MissingClass& absent) {
        for (MissingClass& m : missing_) {
            if (m.superClassID != absent.superClassID || m.classID != absent.classID) continue;
            if (m.className.empty()) m.className = absent.className;
            if (m.library.empty()) m.library = absent.library;
            ++m.objects;
            return;
        }
        missing_.push_back(absent);
        missing_.back().objects = 1;
    }

    // Parents before children (which also refuses cycles), so that every
    // ReplaceReference's cycle check only walks what a constructor made.
    bool RestoreReferences() {
        const std::size_t n = objects_.size();
        // Counts references, not distinct parents: a maker that names the same object in two slots
        // adds 2, and the walk below takes off 2 again.
        std::vector<std::uint32_t> parents(n, 0);
        for (const Entry& e : objects_) {
            for (std::int32_t r : e.loaded.refs) {
                if (r < -1 || r >= static_cast<std::int32_t>(n)) return Fail("bad object index");
                if (r >= 0) ++parents[static_cast<size_t>(r)];
            }
        }
        std::vector<std::size_t> order;
        order.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (parents[i] == 0) order.push_back(i);
        }
        // The list grows while it is walked. If object 0 refers to 1 and 2, and 1 refers to 2, the
        // counts start at 0, 1 and 2. Visiting 0 brings 1 to zero and appends it, and visiting 1
        // does the same for 2, so the order is 0, 1, 2.
        for (std::size_t k = 0; k < order.size(); ++k) {
            for (std::int32_t r : objects_[order[k]].loaded.refs) {
                if (r >= 0 && --parents[static_cast<size_t>(r)] == 0)
                    order.push_back(static_cast<size_t>(r));
            }
        }
        // Objects on a cycle, or reachable only through one, never reach a count of zero and so
        // are missing from the order. Two objects that refer to each other give an order of size 0
        // against n = 2.
        if (order.size() != n) return Fail("reference cycle");
        // The longest chain of references: shading, updating and freeing walk it by
        // recursion in the objects' own code.
        std::vector<std::uint32_t> depth(n, 1);
        // In this order each parent comes before its children, so depth[i] is final when it is
        // read. With 0 referring to 1 and 2, and 1 to 2, object 2 first gets depth 2 from 0 and
        // then 3 from 1.
        for (std::size_t i : order) {
            for (std::int32_t r : objects_[i].loaded.refs) {
                if (r < 0) continue;
                std::uint32_t& d = depth[static_cast<size_t>(r)];
                d = std::max(d, depth[i] + 1);
                if (d > SCENE_MAX_REFERENCE_DEPTH) return Fail("references nested too deep");
            }
        }
        for (std::size_t i : order) {
            Entry& e = objects_[i];
            ReferenceTarget* maker = e.loaded.object;
            if (!maker) continue;
            int slots = maker->NumRefs();
            // Indices beyond the maker's slots are ignored, and slots beyond the file's list keep
            // what the constructor put there.
            for (std::size_t s = 0; s < e.loaded.refs.size() && s < static_cast<size_t>(slots);
                 ++s) {
                std::int32_t r = e.loaded.refs[s];
                // Adding one maps -1 to 0, so a single unsigned comparison covers the upper bound
                // as well.
                DROX_CHECK(r >= -1 && static_cast<std::size_t>(r + 1) <= n);
                // Null for an empty reference and for a skipped object alike. The last argument to
                // RefSlotMisfit tells them apart, so that the message can say the class is
                // unknown.
                ReferenceTarget* target =
                    r >= 0 ? objects_[static_cast<size_t>(r)].loaded.object : nullptr;
                RefSlotKind kind = kinds_.Of(*maker, *e.loaded.desc, static_cast<int>(s));
                // Checked before the maker sees the target, so an object of the wrong kind never
                // gets into the slot.
                std::string misfit = RefSlotMisfit(kind, target, r >= 0 && !target);
                if (!misfit.empty()) {
                    return Fail("object " + std::to_string(i) + ", " + DescribeObject(*maker) +
                                ", reference " + std::to_string(s) + ": " + misfit);
                }
                if (maker->GetReference(static_cast<int>(s)) == target) continue;
                // TRUE allows the old target, such as a default the constructor made, to be
                // deleted once nothing else depends on it.
                if (maker->ReplaceReference(static_cast<int>(s), target, TRUE) != REF_SUCCEED) {
                    return Fail("reference refused");
                }
            }
        }
        return true;
    }

    // Declared first: destroyed last, after the holder has freed the objects.
    MemoryLoad in_;
    ObjectHolder holder_;
    std::vector<Entry> objects_;
    std::vector<std::int32_t> roots_;
    RefSlotKinds kinds_;
    // Counts objects, not classes, and includes the utilities that missing_ leaves out.
    int skipped_ = 0;
    std::vector<MissingClass> missing_;
    std::string error_;
};

}  // namespace

std::string DescribeMissingClasses(const std::vector<MissingClass>& missing) {
    std::string text;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const MissingClass& m = missing[i];
        // Commas between entries and "and" before the last: three classes read as "class A, class
        // B and class C", each with its superclass in brackets.
        if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
        text += "class ";
        // Without a recorded name, the two halves of the class ID identify the class.
        text += m.className.empty() ? "ID " + Hex(m.classID.PartA()) + " " + Hex(m.classID.PartB())
                                    : "\"" + m.className + "\"";
        text += " (" + SuperClassName(m.superClassID) + ")";
        if (!m.library.empty()) text += " from " + m.library;
    }
    return text;
}

// Numbers all objects reachable from the roots, then writes one chunk for each in that order, so
// an object's place in the file is the index other objects refer to it by. The root list follows
// last. On failure the result has an error and no bytes.
SceneSaveResult SaveScene(const std::vector<ReferenceTarget*>& roots,
                          const ClassLibraryName& libraryOf) {
    SceneSaveResult result;
    std::unordered_map<ReferenceTarget*, std::int32_t> index;
    std::vector<ReferenceTarget*> objects;
    auto visit = [&](ReferenceTarget* t) {
        // An object already numbered is left alone. That makes shared objects appear once and ends
        // the walk even if references form a loop.
        if (!t || index.count(t)) return;
        index[t] = static_cast<std::int32_t>(objects.size());
        objects.push_back(t);
    };
    for (ReferenceTarget* r : roots) visit(r);
    // Breadth-first: no recursion however deep the graph.
    for (std::size_t k = 0; k < objects.size(); ++k) {
        // Copied out first, because visit may append to objects and move its storage while the
        // loop over the references is running.
        ReferenceTarget* t = objects[k];
        for (int i = 0; i < t->NumRefs(); ++i) visit(t->GetReference(i));
    }
    MemorySave out;
    std::vector<std::uint8_t> bytes;
    out.BeginChunk(SCENE_CHUNK);
    bytes.clear();
    PutU32(bytes, SCENE_MAGIC);
    PutU32(bytes, SCENE_FORMAT_VERSION);
    WriteChunk(out, SCENE_HEADER_CHUNK, bytes);
    for (ReferenceTarget* t : objects) {
        out.BeginChunk(SCENE_OBJECT_CHUNK);
        bytes.clear();
        Class_ID cid = t->ClassID();
        PutU32(bytes, t->SuperClassID());
        PutU32(bytes, cid.PartA());
        PutU32(bytes, cid.PartB());
        WriteChunk(out, SCENE_OBJECT_CLASS_CHUNK, bytes);
        // What a host without the class can name it by.
        if (ClassDesc* cd = FindClassDesc(t->SuperClassID(), cid)) {
            const MCHAR* name = cd->NonLocalizedClassName();
            // The zero byte separates the two names and is written even when either is empty;
            // ReadObject splits the text at the first one.
            const std::string text = (name ? MSTR(name).ToUTF8() : std::string()) + '\0' +
                                     (libraryOf ? libraryOf(cd) : std::string());
            bytes.assign(text.begin(), text.end());
            WriteChunk(out, SCENE_OBJECT_ORIGIN_CHUNK, bytes);
        }
        bytes.clear();
        int n = t->NumRefs();
        PutU32(bytes, static_cast<std::uint32_t>(n));
        for (int i = 0; i < n; ++i) {
            ReferenceTarget* r = t->GetReference(i);
            // Each reference was numbered by the walk above, so index[r] finds an entry and does
            // not add one. An empty slot is written as -1, which keeps the later slots in place.
            PutU32(bytes, static_cast<std::uint32_t>(r ? index[r] : -1));
        }
        WriteChunk(out, SCENE_OBJECT_REFS_CHUNK, bytes);
        out.BeginChunk(SCENE_OBJECT_DATA_CHUNK);
        IOResult r = t->Save(&out);
        out.EndChunk();
        out.EndChunk();
        // Tested only after both chunks are closed; a single object that fails ends the whole
        // save.
        if (r != IO_OK) {
            result.error = "object failed to save";
            return result;
        }
    }
    bytes.clear();
    PutU32(bytes, static_cast<std::uint32_t>(roots.size()));
    // Empty and repeated roots are written as they stand, so the loaded list has the same length
    // and order as this one.
    for (ReferenceTarget* r : roots) PutU32(bytes, static_cast<std::uint32_t>(r ? index[r] : -1));
    WriteChunk(out, SCENE_ROOTS_CHUNK, bytes);
    out.EndChunk();
    // Asked after the last EndChunk, as the chunks can only balance then.
    if (!out.Complete()) {
        result.error = "unbalanced or oversized chunks";
        return result;
    }
    result.bytes = out.Bytes();
    result.ok = true;
    return result;
}

SceneSaveResult SaveSceneFile(const std::filesystem::path& path,
                              const std::vector<ReferenceTarget*>& roots,
                              const ClassLibraryName& libraryOf) {
    SceneSaveResult result = SaveScene(roots, libraryOf);
    if (!result.ok) return result;
    // Never in place: a crash or a full disk mid-save keeps the previous scene.
    std::string error;
    if (!io::WriteFileReplacing(path, result.bytes.data(), result.bytes.size(), &error)) {
        // The bytes stay in the result, but ok now speaks for the file and not only for the
        // encoding.
        result.ok = false;
        result.error = error;
    }
    return result;
}

SceneLoadResult LoadScene(const std::uint8_t* data, std::size_t size) {
    // Memory running out anywhere in the load ends it, not the program: what was made so
    // far is freed as the reader goes.
    try {
        SceneReader reader(data, size);
        return reader.Run();
    } catch (const std::bad_alloc&) {
        SceneLoadResult result;
        result.error = "out of memory";
        return result;
    }
}

SceneLoadResult LoadScene(const std::vector<std::uint8_t>& bytes) {
    return LoadScene(bytes.data(), bytes.size());
}

SceneLoadResult LoadSceneFile(const std::filesystem::path& path) {
    SceneLoadResult result;
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The size is tested before the buffer is allocated, so an oversized file costs no memory.
    if (ec || size > SCENE_MAX_FILE_BYTES) {
        result.error = ec ? "cannot read " + path.string() : "file too large";
        return result;
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        result.error = "out of memory";
        return result;
    }
    std::ifstream f(path, std::ios::binary);
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read that gets fewer bytes than asked for sets the stream's fail state, so a file that
    // shrank after its size was taken is caught here too.
    if (!f) {
        result.error = "cannot read " + path.string();
        return result;
    }
    return LoadScene(bytes);
}

SceneRoots::SceneRoots() = default;

SceneRoots::SceneRoots(const std::vector<ReferenceTarget*>& roots)
    : holder_(std::make_unique<ObjectHolder>()) {
    // Null roots are added too, so that slot i of the holder is always root i.
    for (ReferenceTarget* r : roots) holder_->Add(r);
}

SceneRoots::~SceneRoots() = default;
SceneRoots::SceneRoots(SceneRoots&& other) noexcept = default;
SceneRoots& SceneRoots::operator=(SceneRoots&& other) noexcept = default;

std::size_t SceneRoots::size() const {
    // holder_ is null after default construction, after Clear and after being moved from; each of
    // these counts as empty.
    return holder_ ? static_cast<std::size_t>(holder_->NumRefs()) : 0;
}

ReferenceTarget* SceneRoots::operator[](std::size_t i) const {
    // Past the end gives null, the same answer as for an empty root. Since size() is 0 without a
    // holder, the test also keeps a null holder_ from being used.
    return i < size() ? holder_->GetReference(static_cast<int>(i)) : nullptr;
}

// Keeps null entries in place. The pointers are borrowed: this object still holds the roots, so
// the list is good only as long as it does.
std::vector<ReferenceTarget*> SceneRoots::List() const {
    std::vector<ReferenceTarget*> roots;
    for (std::size_t i = 0; i < size(); ++i) roots.push_back((*this)[i]);
    return roots;
}

// Destroying the holder drops its references and frees each root that nothing else depends on;
// pointers taken earlier from List may then be dead.
void SceneRoots::Clear() { holder_.reset(); }
