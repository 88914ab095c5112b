// Parameter blocks: typed parameters with constant or keyframed controllers.
#include "param_block.h"
#include <hostapp/paramblock/param_block_writes.h>

#include <hostapp/check/check.h>
#include <hostapp/core/class_directory.h>
#include <hostapp/scenefile/scene_file.h>
#include <sdk/hold.h>
#include <sdk/ioapi.h>

#include <core/host_class_desc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

class IdentityDim : public ParamDimension {};

// Shows a 0 to 1 channel on a 0 to 255 scale: 0.5 converts to 127.5 and back. Nothing is rounded
// or clamped.
class Color255Dim : public ParamDimension {
public:
    float Convert(float value) override { return value * 255.0f; }
    float UnConvert(float value) override { return value / 255.0f; }
};

IdentityDim theIdentityDim;
Color255Dim theColor255Dim;

// Relaxed operations are enough, because no other data is ordered by this count.
std::atomic<long long> paramBlockWrites{0};

// Load runs this on the raw integer from the file before casting it to ParamType.
bool ValidType(int t) { return t >= TYPE_FLOAT && t <= TYPE_BOOL; }

// Undoes a change to one parameter by keeping a copy of its whole controller, so the constant, the
// keys and the animated flag come back together. The new state is not known when the record is
// made; Restore picks it up.
class ValueRecord : public ParamRecord {
public:
    ValueRecord(ParamBlock* b, int index, const ParamController& before)
        : ParamRecord(b), index_(index), undo_(before) {}
    void Restore(int isUndo) override {
        if (!block_) return;
        // The current state must be copied before PutController overwrites it. When isUndo is 0,
        // redo_ is left alone.
        if (isUndo) {
            if (const ParamController* now = block_->Controller(index_)) redo_ = *now;
        }
        block_->PutController(index_, undo_);
    }
    void Redo() override {
        if (block_) block_->PutController(index_, redo_);
    }
    MSTR Description() override { return MSTR(_M("Parameter")); }

private:
    int index_;
    ParamController undo_;
    ParamController redo_;
};

// Stores no values: exchanging the same two controllers again is its own inverse, so undo and redo
// make the same call.
class SwapRecord : public ParamRecord {
public:
    SwapRecord(ParamBlock* b, int j, int k) : ParamRecord(b), j_(j), k_(k) {}
    void Restore(int) override {
        if (block_) block_->ExchangeControllers(j_, k_);
    }
    void Redo() override {
        if (block_) block_->ExchangeControllers(j_, k_);
    }
    MSTR Description() override { return MSTR(_M("Swap parameters")); }

private:
    int j_, k_;
};

// Integers go through double because b.i - a.i can overflow an int. They round to nearest, halves
// away from zero: 0 to 5 at u = 0.5 gives 3, and a bool going from 0 to 1 flips at the halfway
// point.
ParamValue Lerp(const ParamValue& a, const ParamValue& b, float u) {
    ParamValue r;
    for (int c = 0; c < 3; ++c) r.f[c] = a.f[c] + (b.f[c] - a.f[c]) * u;
    double di =
        static_cast<double>(a.i) + (static_cast<double>(b.i) - static_cast<double>(a.i)) * u;
    r.i = static_cast<int>(std::lround(di));
    return r;
}

// Chunks of a block's own data.
constexpr USHORT_ID PB_HEADER_CHUNK = 0x0100;
constexpr USHORT_ID PB_PARAM_CHUNK = 0x0110;
// Type, id, animatable flag, animated flag, a 16-byte value and the key count: 4 * 4 + 16 + 4 =
// 36.
constexpr ULONG PB_PARAM_FIXED_BYTES = 36;
// A 4-byte tick and a 16-byte value.
constexpr ULONG PB_KEY_BYTES = 20;

// Appends the bit pattern of v as four little-endian bytes; memcpy carries a float over without
// converting it.
template <typename T>
void Put(std::vector<std::uint8_t>& out, T v) {
    static_assert(sizeof(T) == 4);
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    unsigned char b[4];
    WriteLE32(u, b);
    out.insert(out.end(), b, b + 4);
}

// Moves p on by four bytes and checks no bound, so the caller must have tested the length first,
// as Load does.
template <typename T>
T Get(const std::uint8_t*& p) {
    std::uint32_t u = ReadLE32(p);
    p += 4;
    T v;
    std::memcpy(&v, &u, 4);
    return v;
}

// Writes the three floats and the integer whatever the type, which keeps a value at 16 bytes.
// ReadValue must use the same order.
void WriteValue(std::vector<std::uint8_t>& out, const ParamValue& v) {
    for (float f : v.f) Put(out, f);
    Put(out, v.i);
}

ParamValue ReadValue(const std::uint8_t*& p) {
    ParamValue v;
    for (float& f : v.f) f = Get<float>(p);
    v.i = Get<int>(p);
    return v;
}

// The floats a parameter of type t uses: one for a float, three for a colour or point.
int FloatsOf(ParamType t) {
    return t == TYPE_FLOAT ? 1 : (t == TYPE_RGBA || t == TYPE_POINT3) ? 3 : 0;
}

// What makes a value unfit for any scene, as a phrase: "holds NaN", "holds an infinity at
// tick 160"; empty for finite values.
std::string UnfitPhrase(ParamType type, const ParamController& c) {
    const auto phrase = [&](const ParamValue& v) -> std::string {
        // Floats that the type does not use are ignored, so an integer parameter is never unfit.
        for (int k = 0; k < FloatsOf(type); ++k) {
            if (std::isnan(v.f[k])) return "holds NaN";
            if (std::isinf(v.f[k])) return v.f[k] > 0 ? "holds infinity" : "holds -infinity";
        }
        return {};
    };
    // The constant is checked even when keys are in force, and the first bad value ends the
    // search.
    if (std::string p = phrase(c.value); !p.empty()) return p;
    for (const ParamKey& key : c.keys)
        if (std::string p = phrase(key.v); !p.empty())
            return p + " in its key at tick " + std::to_string(key.t);
    return {};
}

HostClassDesc<ParamBlock> paramBlockDesc(_M("ParamBlock"), PARAMETER_BLOCK_CLASS_ID,
                                         PARAMBLOCK_CLASS_ID);
HostClassRegistrar paramBlockRegistrar(&paramBlockDesc);

}  // namespace

// Both pointers are constant-initialised from addresses, so they are set before any dynamic
// initialiser can read them.
ParamDimension* defaultDim = &theIdentityDim;
ParamDimension* stdColor255Dim = &theColor255Dim;

// Types are interchangeable when they keep their value in the same members: the floats for RGBA
// and POINT3, the integer for INT and BOOL. A controller can then change places without
// conversion.
bool ParamTypesCompatible(ParamType a, ParamType b) {
    auto triple = [](ParamType t) { return t == TYPE_RGBA || t == TYPE_POINT3; };
    auto integer = [](ParamType t) { return t == TYPE_INT || t == TYPE_BOOL; };
    return a == b || (triple(a) && triple(b)) || (integer(a) && integer(b));
}

// count must not be negative and desc must hold that many entries; CreateParameterBlock refuses a
// negative count or a null desc before coming here.
ParamBlock::ParamBlock(const ParamBlockDescID* desc, int count, DWORD version) : version_(version) {
    params_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        params_.push_back({desc[i].type, desc[i].id, desc[i].animatable, desc[i].user, {}});
    }
}

// Undo records can outlive the block. Orphaning those still listed is what their tests of block_
// rely on.
ParamBlock::~ParamBlock() {
    for (ParamRecord* r : records_) r->Orphan();
}

// A record that goes away first must leave the list, or the destructor would call Orphan through a
// dangling pointer. A record not listed changes nothing.
void ParamBlock::Detach(ParamRecord* r) {
    records_.erase(std::remove(records_.begin(), records_.end(), r), records_.end());
}

void ParamBlock::GetClassName(MSTR& s, bool) const { s = _M("ParamBlock"); }

// An index out of range also answers TYPE_FLOAT, so the result does not prove that the parameter
// exists.
ParamType ParamBlock::GetParameterType(int i) {
    return i >= 0 && i < NumParams() ? params_[static_cast<size_t>(i)].type : TYPE_FLOAT;
}

BOOL ParamBlock::IsAnimatable(int i) {
    return i >= 0 && i < NumParams() && params_[static_cast<size_t>(i)].animatable ? TRUE : FALSE;
}

// The gate in front of every typed read and write: it checks the index and the kind together.
// Nothing is converted, so an int offered to a float parameter is refused.
bool ParamBlock::Accepts(int i, Kind kind) const {
    if (i < 0 || i >= static_cast<int>(params_.size())) return false;
    ParamType t = params_[static_cast<size_t>(i)].type;
    switch (kind) {
        case Kind::Scalar: return t == TYPE_FLOAT;
        case Kind::Triple: return t == TYPE_RGBA || t == TYPE_POINT3;
        case Kind::Integer: return t == TYPE_INT || t == TYPE_BOOL;
    }
    return false;
}

// Narrows valid to the span over which the result holds and never widens it. A constant, an empty
// key list or a single key leaves it untouched; before the first key or after the last it is cut
// at that key; between keys it shrinks to t alone.
ParamValue ParamBlock::Evaluate(int i, TimeValue t, Interval& valid) const {
    // Each caller has just asked Accepts; this runs for every value a shader reads.
    DROX_DCHECK(i >= 0 && static_cast<size_t>(i) < params_.size());
    const ParamController& c = params_[static_cast<size_t>(i)].ctrl;
    if (!c.animated || c.keys.empty()) return c.value;
    if (c.keys.size() == 1) return c.keys.front().v;
    const ParamKey& first = c.keys.front();
    const ParamKey& last = c.keys.back();
    if (t <= first.t) {
        valid &= Interval(TIME_NegInfinity, first.t);
        return first.v;
    }
    if (t >= last.t) {
        valid &= Interval(last.t, TIME_PosInfinity);
        return last.v;
    }
    valid &= Interval(t, t);
    // Finds the first key later than t. When t falls exactly on an inner key, that key becomes a,
    // u is 0 and its value comes back unchanged.
    auto next = std::upper_bound(c.keys.begin(), c.keys.end(), t,
                                 [](TimeValue time, const ParamKey& k) { return time < k.t; });
    // Keys sorted and unique, t strictly inside them: a key on each side.
    DROX_DCHECK(next != c.keys.begin() && next != c.keys.end());
    const ParamKey& b = *next;
    const ParamKey& a = *(next - 1);
    // Ticks are subtracted as doubles, since two distant ints could overflow. Keys at 0 and 160
    // with t = 40 give u = 0.25.
    double span = static_cast<double>(b.t) - static_cast<double>(a.t);
    auto u = static_cast<float>((static_cast<double>(t) - static_cast<double>(a.t)) / span);
    return Lerp(a.v, b.v, u);
}

// The one path for all SetValue overloads. A refused write leaves no undo record, count or
// notification; an accepted one does its full work even if the value is the same as before.
BOOL ParamBlock::Store(int i, TimeValue t, Kind kind, const ParamValue& v) {
    if (!Accepts(i, kind)) return FALSE;
    Slot& s = params_[static_cast<size_t>(i)];
    // The record copies the controller, so it has to be made before anything below changes it.
    if (theHold.Holding()) theHold.Put(new ValueRecord(this, i, s.ctrl));
    ParamValue stored = v;
    // Any non-zero integer becomes 1 in a bool parameter, so 7 is stored as 1.
    if (s.type == TYPE_BOOL) stored.i = v.i != 0 ? 1 : 0;
    paramBlockWrites.fetch_add(1, std::memory_order_relaxed);
    if (!s.ctrl.animated) {
        s.ctrl.value = stored;
    } else {
        auto& keys = s.ctrl.keys;
        // lower_bound keeps the keys sorted and unique, as Evaluate needs. With keys at 0 and 160,
        // a write at 80 goes between them, while one at 160 replaces the value there.
        auto at = std::lower_bound(keys.begin(), keys.end(), t,
                                   [](const ParamKey& k, TimeValue time) { return k.t < time; });
        if (at != keys.end() && at->t == t)
            at->v = stored;
        else
            keys.insert(at, ParamKey{t, stored});
    }
    Changed();
    return TRUE;
}

long long HostParamBlockWriteCount() { return paramBlockWrites.load(std::memory_order_relaxed); }

void ParamBlock::Changed() { NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE); }

// Fills only the member that its kind uses; Store then decides whether the parameter takes it.
BOOL ParamBlock::SetValue(int i, TimeValue t, float v) {
    ParamValue pv;
    pv.f[0] = v;
    return Store(i, t, Kind::Scalar, pv);
}

BOOL ParamBlock::SetValue(int i, TimeValue t, int v) {
    ParamValue pv;
    pv.i = v;
    return Store(i, t, Kind::Integer, pv);
}

BOOL ParamBlock::SetValue(int i, TimeValue t, const Point3& v) {
    ParamValue pv;
    pv.f[0] = v.x;
    pv.f[1] = v.y;
    pv.f[2] = v.z;
    return Store(i, t, Kind::Triple, pv);
}

BOOL ParamBlock::SetValue(int i, TimeValue t, const Color& v) {
    ParamValue pv;
    pv.f[0] = v.r;
    pv.f[1] = v.g;
    pv.f[2] = v.b;
    return Store(i, t, Kind::Triple, pv);
}

// On FALSE neither v nor valid is touched. Since valid is only narrowed, the caller must pass in a
// meaningful interval, such as FOREVER.
BOOL ParamBlock::GetValue(int i, TimeValue t, float& v, Interval& valid) {
    if (!Accepts(i, Kind::Scalar)) return FALSE;
    v = Evaluate(i, t, valid).f[0];
    return TRUE;
}

BOOL ParamBlock::GetValue(int i, TimeValue t, int& v, Interval& valid) {
    if (!Accepts(i, Kind::Integer)) return FALSE;
    v = Evaluate(i, t, valid).i;
    return TRUE;
}

BOOL ParamBlock::GetValue(int i, TimeValue t, Point3& v, Interval& valid) {
    if (!Accepts(i, Kind::Triple)) return FALSE;
    ParamValue pv = Evaluate(i, t, valid);
    v = Point3(pv.f[0], pv.f[1], pv.f[2]);
    return TRUE;
}

BOOL ParamBlock::GetValue(int i, TimeValue t, Color& v, Interval& valid) {
    if (!Accepts(i, Kind::Triple)) return FALSE;
    ParamValue pv = Evaluate(i, t, valid);
    v = Color(pv.f[0], pv.f[1], pv.f[2]);
    return TRUE;
}

// Only the controllers trade places; type, id and the animatable flag stay with their index. A bad
// index, j equal to k or incompatible types make it a silent no-op.
void ParamBlock::SwapControllers(int j, int k) {
    int n = NumParams();
    if (j < 0 || k < 0 || j >= n || k >= n || j == k) return;
    if (!ParamTypesCompatible(params_[static_cast<size_t>(j)].type,
                              params_[static_cast<size_t>(k)].type))
        return;
    if (theHold.Holding()) theHold.Put(new SwapRecord(this, j, k));
    ExchangeControllers(j, k);
}

// Makes no undo record and does not check types, because SwapRecord calls it to replay a swap that
// SwapControllers has already checked.
void ParamBlock::ExchangeControllers(int j, int k) {
    int n = NumParams();
    if (j < 0 || k < 0 || j >= n || k >= n) return;
    std::swap(params_[static_cast<size_t>(j)].ctrl, params_[static_cast<size_t>(k)].ctrl);
    Changed();
}

// Repeating the call on an animated parameter succeeds without a record or a notification.
BOOL ParamBlock::SetAnimated(int i) {
    if (!IsAnimatable(i)) return FALSE;
    Slot& s = params_[static_cast<size_t>(i)];
    if (s.ctrl.animated) return TRUE;
    if (theHold.Holding()) theHold.Put(new ValueRecord(this, i, s.ctrl));
    s.ctrl.animated = true;
    // The constant in ctrl.value stays, and Evaluate goes on returning it until the first write
    // adds a key.
    s.ctrl.keys.clear();
    Changed();
    return TRUE;
}

BOOL ParamBlock::IsAnimated(int i) {
    return i >= 0 && i < NumParams() && params_[static_cast<size_t>(i)].ctrl.animated ? TRUE
                                                                                      : FALSE;
}

// A constant controller reports 0 even if its key list holds entries, since Evaluate ignores them.
int ParamBlock::NumKeys(int i) {
    if (i < 0 || i >= NumParams()) return 0;
    const ParamController& c = params_[static_cast<size_t>(i)].ctrl;
    return c.animated ? static_cast<int>(c.keys.size()) : 0;
}

// The block does not know its units, so it asks its dependents. The query lives on the stack and
// travels as a PartID, so a receiver must not keep the pointer after the message. Without an
// answer, or with a null one, defaultDim is returned.
ParamDimension* ParamBlock::GetParamDimension(int i) {
    ::GetParamDim query{i, defaultDim};
    NotifyDependents(FOREVER, reinterpret_cast<PartID>(&query), REFMSG_GET_PARAM_DIM, NOTIFY_ALL,
                     FALSE);
    return query.dim ? query.dim : defaultDim;
}

// Names are asked for in the same way; the block stores none.
MSTR ParamBlock::GetParamName(int i) {
    MSTR name;
    ::GetParamName query{name, i};
    NotifyDependents(FOREVER, reinterpret_cast<PartID>(&query), REFMSG_GET_PARAM_NAME_LOCALIZED,
                     NOTIFY_ALL, FALSE);
    return name;
}

// 0 is also a possible real id, for instance that of the first parameter in a block made from
// ParamBlockDesc.
DWORD ParamBlock::ParamID(int i) const {
    return i >= 0 && i < static_cast<int>(params_.size()) ? params_[static_cast<size_t>(i)].id : 0;
}

// The pointer leads into params_, so it must not be kept across a Load, which replaces the vector.
const ParamController* ParamBlock::Controller(int i) const {
    return i >= 0 && i < static_cast<int>(params_.size()) ? &params_[static_cast<size_t>(i)].ctrl
                                                          : nullptr;
}

// Replaces the whole controller without an undo record, as ValueRecord needs while it is undoing
// or redoing.
void ParamBlock::PutController(int i, const ParamController& c) {
    if (i < 0 || i >= NumParams()) return;
    params_[static_cast<size_t>(i)].ctrl = c;
    Changed();
}

// Writes a header with the version and parameter count, then one chunk per parameter in index
// order. A parameter with two keys takes 36 + 2 * 20 = 76 bytes. The user pointer is not saved.
IOResult ParamBlock::Save(ISave* isave) {
    ULONG written = 0;
    std::vector<std::uint8_t> bytes;
    Put(bytes, static_cast<std::uint32_t>(version_));
    Put(bytes, static_cast<std::uint32_t>(params_.size()));
    isave->BeginChunk(PB_HEADER_CHUNK);
    IOResult r = isave->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    isave->EndChunk();
    if (r != IO_OK) return r;
    for (const Slot& s : params_) {
        bytes.clear();
        Put(bytes, static_cast<std::int32_t>(s.type));
        Put(bytes, static_cast<std::uint32_t>(s.id));
        Put(bytes, static_cast<std::uint32_t>(s.animatable ? 1 : 0));
        Put(bytes, static_cast<std::uint32_t>(s.ctrl.animated ? 1 : 0));
        WriteValue(bytes, s.ctrl.value);
        Put(bytes, static_cast<std::uint32_t>(s.ctrl.keys.size()));
        for (const ParamKey& k : s.ctrl.keys) {
            Put(bytes, static_cast<std::int32_t>(k.t));
            WriteValue(bytes, k.v);
        }
        isave->BeginChunk(PB_PARAM_CHUNK);
        r = isave->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        isave->EndChunk();
        if (r != IO_OK) return r;
    }
    return IO_OK;
}

// Builds everything in locals and commits only at the end, so a failed load leaves the block as it
// was. Unknown chunks are skipped, and the header may come after the parameters because the count
// is compared last.
IOResult ParamBlock::Load(ILoad* iload) {
    std::vector<Slot> loaded;
    DWORD version = 0;
    ULONG declared = 0;
    bool header = false;
    std::vector<std::uint8_t> bytes;
    IOResult r = IO_OK;
    while (r == IO_OK && iload->OpenChunk() == IO_OK) {
        ULONG len = iload->CurChunkLength();
        ULONG nread = 0;
        USHORT_ID id = iload->CurChunkID();
        if (id == PB_HEADER_CHUNK || id == PB_PARAM_CHUNK) {
            bytes.resize(len);
            r = iload->Read(bytes.data(), len, &nread);
        }
        const std::uint8_t* p = bytes.data();
        if (r != IO_OK) {
        } else if (id == PB_HEADER_CHUNK) {
            // Both header words must be there before Get reads them; extra bytes are ignored.
            if (len < 8)
                r = IO_ERROR;
            else {
                version = Get<std::uint32_t>(p);
                declared = Get<std::uint32_t>(p);
                header = true;
            }
        } else if (id == PB_PARAM_CHUNK) {
            if (len < PB_PARAM_FIXED_BYTES) {
                r = IO_ERROR;
            } else {
                auto type = Get<std::int32_t>(p);
                // user stays null, since the file does not carry it.
                Slot s{TYPE_FLOAT, 0, FALSE, nullptr, {}};
                s.id = Get<std::uint32_t>(p);
                s.animatable = Get<std::uint32_t>(p) != 0 ? TRUE : FALSE;
                s.ctrl.animated = Get<std::uint32_t>(p) != 0;
                s.ctrl.value = ReadValue(p);
                auto nkeys = Get<std::uint32_t>(p);
                // Dividing the space left avoids overflow from multiplying a huge key count, and
                // it bounds the reserve below. A 76-byte chunk allows (76 - 36) / 20 = 2 keys.
                if (!ValidType(type) || nkeys > (len - PB_PARAM_FIXED_BYTES) / PB_KEY_BYTES) {
                    r = IO_ERROR;
                } else {
                    s.type = static_cast<ParamType>(type);
                    s.ctrl.keys.reserve(nkeys);
                    for (ULONG k = 0; k < nkeys; ++k) {
                        // The tick is read first, in its own statement, because Save writes it
                        // ahead of the value.
                        TimeValue t = Get<std::int32_t>(p);
                        s.ctrl.keys.push_back({t, ReadValue(p)});
                    }
                    // Keys from a damaged file still make a well-formed controller.
                    std::stable_sort(
                        s.ctrl.keys.begin(), s.ctrl.keys.end(),
                        [](const ParamKey& a, const ParamKey& b) { return a.t < b.t; });
                    // Of keys with the same tick the first in the file survives, thanks to the
                    // stable sort. Evaluate divides by the span between neighbours, so duplicates
                    // must go.
                    s.ctrl.keys.erase(std::unique(s.ctrl.keys.begin(), s.ctrl.keys.end(),
                                                  [](const ParamKey& a, const ParamKey& b) {
                                                      return a.t == b.t;
                                                  }),
                                      s.ctrl.keys.end());
                    // Named by its holder once references are restored; elsewhere refused.
                    if (std::string unfit = UnfitPhrase(s.type, s.ctrl); !unfit.empty()) {
                        // A MemoryLoad takes a note of the value and the load goes on; with any
                        // other loader it fails. loaded.size() is this parameter's index, as the
                        // slot has not been added yet.
                        auto* scene = dynamic_cast<MemoryLoad*>(iload);
                        if (scene)
                            scene->NoteUnfitValue(this, static_cast<int>(loaded.size()),
                                                  std::move(unfit));
                        else
                            r = IO_ERROR;
                    }
                    loaded.push_back(std::move(s));
                }
            }
        }
        // The chunk is closed even after a failure, and an earlier error takes precedence over the
        // result of closing.
        IOResult closed = iload->CloseChunk();
        if (r == IO_OK) r = closed;
    }
    if (r != IO_OK) return r;
    // A missing header, or a count that differs from the parameters found, rejects the whole
    // block.
    if (!header || declared != loaded.size()) return IO_ERROR;
    params_ = std::move(loaded);
    version_ = version;
    return IO_OK;
}

// Controllers are copied by value, so edits to either block do not reach the other. records_ is
// not copied: existing undo records go on acting on the original.
RefTargetHandle ParamBlock::Clone(RemapDir& remap) {
    auto* copy = new ParamBlock();
    copy->params_ = params_;
    copy->version_ = version_;
    BaseClone(this, copy, remap);
    return copy;
}

// Returns null for a negative count, a missing desc or an unknown type, before any block exists. A
// count of 0 is valid even with a null desc.
IParamBlock* CreateParameterBlock(ParamBlockDescID* desc, int count, DWORD version) {
    if (count < 0 || (count > 0 && !desc)) return nullptr;
    for (int i = 0; i < count; ++i) {
        if (!ValidType(desc[i].type)) return nullptr;
    }
    // nothrow makes a failed allocation of the block object itself return null too.
    return new (std::nothrow) ParamBlock(desc, count, version);
}

// This descriptor has no ids, so each parameter gets its index as id, and the version is 0. Types
// are checked by the overload it calls.
IParamBlock* CreateParameterBlock(ParamBlockDesc* desc, int count) {
    if (count < 0 || (count > 0 && !desc)) return nullptr;
    std::vector<ParamBlockDescID> ids;
    ids.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ids.push_back({desc[i].type, desc[i].user, desc[i].animatable, static_cast<DWORD>(i)});
    }
    // For a count of 0, data() may be null, which the other overload accepts.
    return CreateParameterBlock(ids.data(), count, 0);
}
