// Building the BVH: a binary tree split by the binned surface-area heuristic, large
// subtrees on threads of their own, then collapsed into nodes of eight children.
#include "bvh_kernels.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

// Where the renderer has oneTBB (not under ThreadSanitizer, which cannot start with it),
// the build runs in its pool; elsewhere on threads of its own.
#if __has_include(<tbb/task_arena.h>) && !defined(__SANITIZE_THREAD__)
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>
#define DROX_BVH_WITH_TBB 1
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {

namespace {

// Bins per axis: at most kBins, fewer for small ranges, where the sweep over them would
// cost more than the triangles' own binning.
constexpr int kBins = 32;
constexpr int kMaxLeaf = 8;
static_assert(kMaxLeaf <= 16, "a leaf reference holds count - 1 in four bits");
// A leaf reference keeps its first triangle in the 27 bits above the count, and a build
// reference its index in a float's bits (see PrimRef).
constexpr int kMaxTriangleBits = 27;
static_assert(Bvh::kMaxTriangles < size_t{1} << kMaxTriangleBits);
// Cost of visiting a node against one triangle test, for the heuristic.
constexpr float kNodeCost = 1.0f;
// Binary levels split by the heuristic; below, median splits bound the rest of the depth
// by the log of the count, so the tree always fits the traversal stack.
constexpr int kHeuristicLevels = 64;
static_assert(kHeuristicLevels + kMaxTriangleBits <= Bvh::kMaxDepth,
              "the median levels below the heuristic's halve at most 2^27 triangles");
// Smaller subtrees are built on the thread at hand. oneTBB's workers are already running,
// so there even small ones pay; a thread started for one costs far more.
#if DROX_BVH_WITH_TBB
constexpr int kParallelMin = 1024;
#else
constexpr int kParallelMin = 16384;
#endif
// Smaller trees are built on the calling thread alone.
#if DROX_BVH_WITH_TBB
constexpr int kParallelTree = 4096;
#else
constexpr int kParallelTree = 32768;
#endif
// Larger ranges are binned in pieces on every thread.
constexpr int kParallelBins = 131072;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Four lanes, the fourth unused, so a box grows in two SIMD operations.
// Left uninitialised by default: the bins are set up per node, and only as many as used.
struct alignas(16) Box {
    float lo[4];
    float hi[4];

    static Box Empty() { return {{kInf, kInf, kInf, kInf}, {-kInf, -kInf, -kInf, -kInf}}; }

    // Plain compares (min and max), not fmin and fmax: those are library calls.
    // Coordinates are finite.
    void Grow(const float* loP, const float* hiP) {
#if defined(__SSE2__)
        _mm_store_ps(lo, _mm_min_ps(_mm_load_ps(loP), _mm_load_ps(lo)));
        _mm_store_ps(hi, _mm_max_ps(_mm_load_ps(hiP), _mm_load_ps(hi)));
#else
        for (int k = 0; k < 4; ++k) {
            lo[k] = loP[k] < lo[k] ? loP[k] : lo[k];
            hi[k] = hiP[k] > hi[k] ? hiP[k] : hi[k];
        }
#endif
    }
    void Grow(const Box& b) { Grow(b.lo, b.hi); }
    void Grow(const Point3& p) {
        alignas(16) const float q[4] = {p.x, p.y, p.z, 0.0f};
        Grow(q, q);
    }
    float HalfArea() const {
        const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        return dx * dy + dy * dz + dz * dx;
    }
};

// Widened on every side by a few units in the last place of its largest coordinate, so a
// triangle test's rounding never finds a hit just outside its box: also along an axis the
// box is flat in at zero, as a ground plane's is.
Box Padded(const Box& b) {
    // No operand is NaN or below +0 (coordinates are finite), so a plain compare gives
    // fmax's bits without its library call.
    const auto larger = [](float x, float y) { return x > y ? x : y; };
    float m = 0.0f;
    for (int k = 0; k < 3; ++k)
        m = larger(m, larger(larger(std::fabs(b.lo[k]), std::fabs(b.hi[k])), b.hi[k] - b.lo[k]));
    const float pad = m * 0x1p-20f;
    Box p = b;
    for (int k = 0; k < 3; ++k) {
        p.lo[k] = b.lo[k] - pad;
        p.hi[k] = b.hi[k] + pad;
    }
    return p;
}

// A triangle while building: its box, and its index in the box's unused fourth lane, so a
// reference takes 32 bytes. Kept in the order being built, so binning and partitioning
// read memory in sequence.
struct PrimRef {
    Box box;

    // The index's bits, offset, read as a float are positive, normal and finite (up to
    // 2^27 triangles): the lane's sums, minima and maxima pass them without traps.
    static constexpr int kIndexBias = 0x40000000;
    int Index() const { return std::bit_cast<int>(box.lo[3]) - kIndexBias; }
    void SetIndex(int i) { box.lo[3] = std::bit_cast<float>(i + kIndexBias); }

    // Twice the box's centre: all binning needs is an order along each axis.
    void Centre(float* c) const {
#if defined(__SSE2__)
        _mm_store_ps(c, _mm_add_ps(_mm_load_ps(box.lo), _mm_load_ps(box.hi)));
#else
        for (int k = 0; k < 4; ++k) c[k] = box.lo[k] + box.hi[k];
#endif
    }
};

// Bins of the centres' range along each axis; an axis without extent puts all in bin 0.
struct alignas(16) Binning {
    float lo[4] = {};
    float scale[4] = {};
    int count;

    Binning(const Box& centres, int triangles)
        : count(4 + triangles / 20 < kBins ? 4 + triangles / 20 : kBins) {
        for (int k = 0; k < 3; ++k) {
            const float extent = centres.hi[k] - centres.lo[k];
            lo[k] = centres.lo[k];
            scale[k] = extent > 0.0f ? static_cast<float>(count) / extent : 0.0f;
        }
    }
    // The bin along each axis. Partitioning asks the same function, so a triangle goes
    // to the side its bin was counted on.
    void Of(const PrimRef& ref, int* bins) const {
        alignas(16) float c[4];
        ref.Centre(c);
        OfCentre(c, bins);
    }
    void OfCentre(const float* c, int* bins) const {
#if defined(__SSE2__)
        __m128 f = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(c), _mm_load_ps(lo)), _mm_load_ps(scale));
        f = _mm_min_ps(f, _mm_set1_ps(static_cast<float>(count - 1)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bins), _mm_cvttps_epi32(f));
#else
        for (int k = 0; k < 4; ++k) {
            const float f = (c[k] - lo[k]) * scale[k];
            bins[k] = static_cast<int>(f < count - 1 ? f : count - 1);
        }
#endif
    }
};

// An array of trivial values left uninitialised; empty until made. Dense ones, filled
// throughout, in large-array memory; sparse ones in ordinary pages, where the parts never
// written take no memory.
enum class Fill { Dense, Sparse };
template <class T, Fill kFill = Fill::Dense>
class RawArray {
public:
    RawArray() = default;
    explicit RawArray(size_t n) { Make(n); }
    RawArray(const RawArray&) = delete;
    RawArray& operator=(const RawArray&) = delete;
    ~RawArray() { Free(); }

    void Make(size_t n) {
        Free();
        const size_t bytes = n * sizeof(T);
        p_ = static_cast<T*>(kFill == Fill::Dense
                                 ? AllocateLarge(bytes, alignof(T))
                                 : ::operator new (bytes, std::align_val_t{alignof(T)}));
        n_ = n;
    }
    void Free() {
        if (p_ && kFill == Fill::Dense) FreeLarge(p_, n_ * sizeof(T), alignof(T));
        if (p_ && kFill == Fill::Sparse) ::operator delete (p_, std::align_val_t{alignof(T)});
        p_ = nullptr;
        n_ = 0;
    }
    T* get() const { return p_; }
    T& operator[](size_t i) const { return p_[i]; }

private:
    T* p_ = nullptr;
    size_t n_ = 0;
};

// Runs piece(p) for p in [0, pieces), at once where there are threads.
template <class Piece>
void ForEachPiece(int pieces, const Piece& piece) {
#if DROX_BVH_WITH_TBB
    tbb::parallel_for(0, pieces, [&](int p) { piece(p); });
#else
    std::vector<std::thread> pool;
    for (int p = 1; p < pieces; ++p) pool.emplace_back([&, p] { piece(p); });
    piece(0);
    for (std::thread& t : pool) t.join();
#endif
}

// Runs body(begin, end) over [0, n) in one piece per thread.
template <class Body>
void ParallelFor(size_t n, int threads, const Body& body) {
    const int pieces = n >= size_t{kParallelMin} * 2 ? threads : 1;
    const size_t count = static_cast<size_t>(pieces);
    ForEachPiece(pieces, [&](int p) {
        const size_t at = static_cast<size_t>(p);
        body(n * at / count, n * (at + 1) / count);
    });
}

// Runs both, the first perhaps on another thread. `spare` counts the threads that may
// still be started where there is no pool.
template <class A, class B>
void Fork(bool parallel, std::atomic<int>& spare, const A& a, const B& b) {
#if DROX_BVH_WITH_TBB
    (void)spare;
    if (parallel) {
        tbb::parallel_invoke(a, b);
        return;
    }
#else
    if (parallel && spare.fetch_sub(1) > 0) {
        std::thread first(a);
        b();
        first.join();
        spare.fetch_add(1);
        return;
    }
    if (parallel) spare.fetch_add(1);
#endif
    a();
    b();
}

// Left uninitialised until built: a large scene's nodes are tens of megabytes, so each
// takes 32 bytes. Children are made in pairs, the right one in the slot after the left.
struct BinaryNode {
    float lo[3], hi[3];
    int left;   // the left child's slot; -1 for a leaf
    int count;  // triangles under it

    bool Leaf() const { return left < 0; }
    Box Bounds() const { return {{lo[0], lo[1], lo[2], 0.0f}, {hi[0], hi[1], hi[2], 0.0f}}; }
};

// Costs of the surface-area heuristic for the wide tree: entering an eight-wide node (its
// eight boxes at once) and testing a triangle. The kernels test a leaf's triangles eight
// at a time, so a triangle costs little: measured on the benchmark scenes, a tenth of a
// node traces fastest (nodes 98 % full, about four triangles a leaf); at a half, rays are
// 5-15 % slower, at a twentieth no faster.
constexpr float kWideNodeCost = 1.0f;
constexpr float kTriangleCost = 0.1f;
constexpr int kKidCosts = Bvh::kWidth - 1;

// Per inner binary node, the least cost of its subtree as at most 1, 2, ... 7 children
// of one wide node, each child a leaf or a wide node of its own (as eight it is only ever
// a wide node's whole), and how many wide nodes it makes as a wide node itself. Kept by
// its children's pair: the pairs are packed as the slots are, and leaves, whose costs
// follow from their boxes, take none.
struct Costs {
    float atMost[kKidCosts];
    int wideNodes;
};

int PairOf(const BinaryNode& inner) { return (inner.left - 1) / 2; }

float LeafCost(const BinaryNode& b) {
    return b.Bounds().HalfArea() * static_cast<float>(b.count) * kTriangleCost;
}

// The least costs of the subtree of `slot` as at most 1 to 7 children.
void KidCosts(const BinaryNode* binary, const Costs* costs, int slot, float (&out)[kKidCosts]) {
    const BinaryNode& b = binary[slot];
    if (b.Leaf()) {
        std::fill(out, out + kKidCosts, LeafCost(b));
        return;
    }
    std::copy(costs[PairOf(b)].atMost, costs[PairOf(b)].atMost + kKidCosts, out);
}

// The cheapest way to give `slots` (2 to 8) children to two sides of least costs l and
// r: answers its cost and how many the left side takes (the fewest among equals).
float Cheapest(const float (&l)[kKidCosts], const float (&r)[kKidCosts], int slots,
               int& leftSlots) {
    float best = kInf;
    // Where no split costs less than infinity (boxes of overflowing size), the first still
    // gives both sides a slot, so the children never outnumber the slots.
    leftSlots = 1;
    for (int k = 1; k < slots; ++k) {
        const float c = l[k - 1] + r[slots - k - 1];
        if (c < best) {
            best = c;
            leftSlots = k;
        }
    }
    return best;
}

// The costs of inner node `slot`, from its children's.
void Price(const BinaryNode* binary, Costs* costs, int slot) {
    const BinaryNode& b = binary[slot];
    float l[kKidCosts], r[kKidCosts];
    KidCosts(binary, costs, b.left, l);
    KidCosts(binary, costs, b.left + 1, r);
    // best[n]: Cheapest's cost for n slots. Every split of n is summed as Cheapest sums it
    // and the minimum does not depend on the order, so the values are Cheapest's; taken
    // for all n at once, the minima do not wait on each other.
    float best[Bvh::kWidth + 1];
    std::fill(best, best + Bvh::kWidth + 1, kInf);
    for (int a = 0; a < kKidCosts; ++a) {
        for (int k = 0; a + k < kKidCosts; ++k) {
            const float c = l[a] + r[k];
            best[a + k + 2] = c < best[a + k + 2] ? c : best[a + k + 2];
        }
    }
    float* c = costs[PairOf(b)].atMost;
    const float wide = b.Bounds().HalfArea() * kWideNodeCost + best[Bvh::kWidth];
    const float leaf = LeafCost(b);
    c[0] = b.count <= kMaxLeaf && !(wide < leaf) ? leaf : wide;
    for (int n = 2; n <= kKidCosts; ++n) c[n - 1] = best[n] < c[n - 2] ? best[n] : c[n - 2];
}

// Triangles are asked of the source this many at a time.
constexpr size_t kSourceBatch = 256;

class Builder {
public:
    Builder(size_t count, const Bvh::TriangleSource& source, int threads)
        : refs_(count),
          nodes_(2 * count - 1),
          costs_(count - 1),
          count_(count),
          threads_(threads),
          spare_(threads - 1) {
        std::mutex merge;
        ParallelFor(count, threads, [&](size_t begin, size_t end) {
            Box box = Box::Empty(), centres = Box::Empty();
            Triangle batch[kSourceBatch];
            for (size_t at = begin; at < end; at += kSourceBatch) {
                const size_t n = std::min(kSourceBatch, end - at);
                const Triangle* tris = source(at, at + n, batch);
                for (size_t j = 0; j < n; ++j) {
                    const Triangle& t = tris[j];
                    PrimRef& r = refs_[at + j];
                    r.box = Box::Empty();
                    r.box.Grow(t.p0);
                    r.box.Grow(t.p1);
                    r.box.Grow(t.p2);
                    r.SetIndex(static_cast<int>(at + j));
                    GrowBoth(box, centres, r);
                }
            }
            // The bounds of the pieces in any order: min and max are exact.
            const std::lock_guard<std::mutex> lock(merge);
            rootBox_.Grow(box);
            rootCentres_.Grow(centres);
        });
    }

    // Splits from the root down, then keeps only the order the references ended in, so
    // their boxes are freed before the wide tree is made.
    void Run() {
        int cursor = 1;
        Split(0, 0, static_cast<int>(count_), 0, rootBox_, rootCentres_, cursor);
        order_.Make(count_);
        ParallelFor(count_, threads_, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) order_[i] = refs_[i].Index();
        });
        refs_.Free();
    }

    // Subtrees of at least kParallelMin triangles are split beside each other (a split is
    // not always even, so the threads are not divided between its sides). `box` and
    // `centres` bound the range's boxes and centres.
    // The node's children are made from slot `cursor` on, which has room for the
    // 2 count - 2 below it, and cursor is moved past them. Below kParallelMin the slots are
    // taken in turn, so a subtree's are packed at the start of its room and the rest of
    // the room is never touched; above, each side has a room of its own.
    void Split(int slot, int first, int count, int level, const Box& box, const Box& centres,
               int& cursor) {
        [[maybe_unused]] const int roomEnd = cursor + 2 * count - 2;
        BinaryNode& node = nodes_[slot];
        for (int k = 0; k < 3; ++k) {
            node.lo[k] = box.lo[k];
            node.hi[k] = box.hi[k];
        }
        node.left = -1;
        node.count = count;
        if (count == 1) return;
        int mid = -1;
        Box lb = Box::Empty(), lc = Box::Empty(), rb = Box::Empty(), rc = Box::Empty();
        if (level < kHeuristicLevels) {
            float cost = kInf;
            const Binning binning(centres, count);
            const Cut cut = BestCut(first, count, binning, cost);
            const float splitCost = kNodeCost + cost / box.HalfArea();
            if (count <= kMaxLeaf && !(splitCost < static_cast<float>(count))) return;
            if (cut.axis >= 0) {
                // The sides' boxes are their bins' along the cut's axis: min and max are
                // exact, so the same as grown from the triangles.
                lb = cut.left;
                rb = cut.right;
                mid = Partition(
                    first, count,
                    [&](const float* c) {
                        int bins[4];
                        binning.OfCentre(c, bins);
                        return bins[cut.axis] < cut.bin;
                    },
                    lc, rc);
            }
        }
        if (mid < 0) {
            if (count <= kMaxLeaf) return;
            mid = MedianSplit(first, count, centres);
            for (int i = first; i < mid; ++i) GrowBoth(lb, lc, refs_[i]);
            for (int i = mid; i < first + count; ++i) GrowBoth(rb, rc, refs_[i]);
        }
        const int nl = mid - first, nr = count - nl;
        const int left = cursor;
        node.left = left;
        cursor += 2;
        if (count < kParallelMin) {
            Split(left, first, nl, level + 1, lb, lc, cursor);
            Split(left + 1, mid, nr, level + 1, rb, rc, cursor);
        } else {
            int leftRoom = cursor, rightRoom = cursor + 2 * nl - 2;
            cursor = left + 2 * count - 2;
            Fork(
                threads_ > 1, spare_, [&] { Split(left, first, nl, level + 1, lb, lc, leftRoom); },
                [&] { Split(left + 1, mid, nr, level + 1, rb, rc, rightRoom); });
        }
        DROX_DCHECK_LE(cursor, roomEnd);
        // While the children are still in the cache.
        Price(nodes_.get(), costs_.get(), slot);
    }

    const BinaryNode* Nodes() const { return nodes_.get(); }
    Costs* NodeCosts() const { return costs_.get(); }
    // Once the wide tree is made from them.
    void FreeNodes() {
        nodes_.Free();
        costs_.Free();
    }
    int TriangleAt(size_t i) const { return order_[i]; }

private:
    struct Cut {
        int axis = -1;
        int bin = 0;      // the first bin on the right
        Box left, right;  // the boxes on either side, once a cut is found
    };

    // Per axis, each bin's box and triangle count.
    using BinBoxes = Box[3][kBins];
    using BinCounts = int[3][kBins];

    // The cut between bins of least area times count summed over both sides.
    Cut BestCut(int first, int count, const Binning& binning, float& bestCost) const {
        BinBoxes bins;
        BinCounts counts;
        for (int k = 0; k < 3; ++k) {
            for (int b = 0; b < binning.count; ++b) {
                bins[k][b] = Box::Empty();
                counts[k][b] = 0;
            }
        }
        if (count >= kParallelBins && threads_ > 1)
            BinInPieces(first, count, binning, bins, counts);
        else
            BinRange(first, first + count, binning, bins, counts);
        return CheapestCut(bins, counts, binning.count, bestCost);
    }

    [[gnu::always_inline]] static void BinOne(const PrimRef& r, const Binning& binning,
                                              Box (*into)[kBins], int (*n)[kBins]) {
        int b[4];
        binning.Of(r, b);
        for (int k = 0; k < 3; ++k) {
            ++n[k][b[k]];
            into[k][b[k]].Grow(r.box);
        }
    }

    // Neighbours mostly fall into the same bins, and each would wait for the other's
    // store: odd and even ones grow bins of their own, joined at the end.
    void BinRange(int begin, int end, const Binning& binning, Box (*into)[kBins],
                  int (*n)[kBins]) const {
        if (end - begin < 64) {
            for (int i = begin; i < end; ++i) BinOne(refs_[i], binning, into, n);
            return;
        }
        const int nb = binning.count;
        Box odd[3][kBins];
        for (int k = 0; k < 3; ++k)
            for (int b = 0; b < nb; ++b) odd[k][b] = Box::Empty();
        int i = begin;
        for (; i + 1 < end; i += 2) {
            BinOne(refs_[i], binning, into, n);
            BinOne(refs_[i + 1], binning, odd, n);
        }
        if (i < end) BinOne(refs_[i], binning, into, n);
        for (int k = 0; k < 3; ++k)
            for (int b = 0; b < nb; ++b) into[k][b].Grow(odd[k][b]);
    }

    // The top levels would leave all but a few threads waiting: each bins a piece of the
    // range, and the pieces' bins are added into bins and counts.
    void BinInPieces(int first, int count, const Binning& binning, BinBoxes& bins,
                     BinCounts& counts) const {
        const int nb = binning.count;
        const int pieces = threads_;
        std::vector<Box> pieceBins(static_cast<size_t>(pieces - 1) * 3 * kBins, Box::Empty());
        std::vector<int> pieceCounts(static_cast<size_t>(pieces - 1) * 3 * kBins, 0);
        const auto piece = [&](int p) {
            return first + static_cast<int>(static_cast<long long>(count) * p / pieces);
        };
        ForEachPiece(pieces, [&](int p) {
            if (p == 0) {
                BinRange(first, piece(1), binning, bins, counts);
                return;
            }
            auto* b = reinterpret_cast<Box(*)[kBins]>(&pieceBins[(p - 1) * 3 * kBins]);
            auto* n = reinterpret_cast<int(*)[kBins]>(&pieceCounts[(p - 1) * 3 * kBins]);
            BinRange(piece(p), piece(p + 1), binning, b, n);
        });
        for (int p = 1; p < pieces; ++p) {
            for (int k = 0; k < 3; ++k) {
                for (int b = 0; b < nb; ++b) {
                    const size_t at = (static_cast<size_t>(p - 1) * 3 + k) * kBins + b;
                    bins[k][b].Grow(pieceBins[at]);
                    counts[k][b] += pieceCounts[at];
                }
            }
        }
    }

    // Sweeps each axis's nb bins from both ends; a cut cheaper than bestCost lowers it and
    // is the answer (none, axis -1, when no cut is).
    static Cut CheapestCut(const BinBoxes& bins, const BinCounts& counts, int nb, float& bestCost) {
        Cut best;
        for (int k = 0; k < 3; ++k) {
            float rightArea[kBins];
            int rightCount[kBins];
            Box acc = Box::Empty();
            int n = 0;
            for (int b = nb - 1; b > 0; --b) {
                acc.Grow(bins[k][b]);
                n += counts[k][b];
                rightArea[b] = acc.HalfArea();
                rightCount[b] = n;
            }
            acc = Box::Empty();
            n = 0;
            for (int b = 0; b < nb - 1; ++b) {
                acc.Grow(bins[k][b]);
                n += counts[k][b];
                if (n == 0 || rightCount[b + 1] == 0) continue;
                const float cost = acc.HalfArea() * static_cast<float>(n) +
                                   rightArea[b + 1] * static_cast<float>(rightCount[b + 1]);
                if (cost < bestCost) {
                    bestCost = cost;
                    best.axis = k;
                    best.bin = b + 1;
                }
            }
        }
        if (best.axis >= 0) {
            best.left = Box::Empty();
            best.right = Box::Empty();
            for (int b = 0; b < nb; ++b)
                (b < best.bin ? best.left : best.right).Grow(bins[best.axis][b]);
        }
        return best;
    }

    static void GrowBoth(Box& box, Box& centres, const PrimRef& r) {
        box.Grow(r.box);
        alignas(16) float c[4];
        r.Centre(c);
        centres.Grow(c, c);
    }

    // Those whose centre goes left first; each side's centres bounded on the way, each
    // centre found once.
    template <class GoesLeft>
    int Partition(int first, int count, const GoesLeft& goesLeft, Box& lc, Box& rc) {
        int i = first, j = first + count - 1;
        alignas(16) float ci[4] = {}, cj[4] = {};
        for (;;) {
            for (; i <= j; ++i) {
                refs_[i].Centre(ci);
                if (!goesLeft(ci)) break;
                lc.Grow(ci, ci);
            }
            for (; i < j; --j) {
                refs_[j].Centre(cj);
                if (goesLeft(cj)) break;
                rc.Grow(cj, cj);
            }
            // Here either i > j, or i == j with ref i already found to go right.
            if (i >= j) {
                if (i == j) rc.Grow(ci, ci);
                return i;
            }
            std::swap(refs_[i], refs_[j]);
            rc.Grow(ci, ci);
            lc.Grow(cj, cj);
            ++i;
            --j;
        }
    }

    // Halves the range along its longest axis of centres (by index where they are equal).
    int MedianSplit(int first, int count, const Box& centres) {
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (centres.hi[k] - centres.lo[k] > centres.hi[axis] - centres.lo[axis]) axis = k;
        PrimRef* begin = refs_.get() + first;
        std::nth_element(begin, begin + count / 2, begin + count,
                         [&](const PrimRef& a, const PrimRef& b) {
                             const float ca = a.box.lo[axis] + a.box.hi[axis];
                             const float cb = b.box.lo[axis] + b.box.hi[axis];
                             return ca < cb || (ca == cb && a.Index() < b.Index());
                         });
        return first + count / 2;
    }

    RawArray<PrimRef> refs_;
    RawArray<int> order_;  // the triangles' indices in leaf order, once built
    RawArray<BinaryNode, Fill::Sparse> nodes_;
    RawArray<Costs, Fill::Sparse> costs_;  // by the pair of children, for inner nodes
    size_t count_;
    Box rootBox_ = Box::Empty(), rootCentres_ = Box::Empty();
    const int threads_;
    std::atomic<int> spare_;  // threads that may still be started
};

// Leaves hold their triangles where the build's order puts them, lane after lane.
void OrderLeafTriangles(const Builder& builder, size_t count, const Bvh::TriangleSource& source,
                        int threads, Bvh::LeafBlocks& out) {
    constexpr size_t kLanes = Bvh::kLeafLanes;
    const size_t used = (count + kLanes - 1) / kLanes;
    out.resize(used + Bvh::kBlocksPast);
    for (size_t i = count; i < out.size() * kLanes; ++i) out[i / kLanes].index[i % kLanes] = -1;
    ParallelFor(count, threads, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const int index = builder.TriangleAt(i);
            const size_t at = static_cast<size_t>(index);
            Triangle scratch;
            const Triangle& t = *source(at, at + 1, &scratch);
            Bvh::LeafBlock& b = out[i / kLanes];
            const size_t lane = i % kLanes;
            const Point3* corners[3] = {&t.p0, &t.p1, &t.p2};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k) b.corner[c][k][lane] = (*corners[c])[k];
            b.index[lane] = index;
            b.node[lane] = t.node;
        }
    });
}

// The collapse into eight-wide nodes: each wide node's children the cheapest choice of up
// to eight descendants as the costs say, read off from the root down, once to count each
// wide node's subtree and once to make it, so large subtrees are made beside each other
// straight into their places.
class Collapser {
public:
    Collapser(const BinaryNode* binary, Costs* costs, int threads)
        : binary_(binary), costs_(costs), threads_(threads) {
        if (!At(0).Leaf()) Count(0, 0);
    }

    // Makes the wide tree into nodes; answers its depth.
    int Run(Bvh::Nodes& nodes) {
        const size_t total = At(0).Leaf() ? 1 : static_cast<size_t>(CostsOf(0).wideNodes);
        nodes.resize(total);
        return Emit(0, 0, 1, nodes.data(), 0);
    }

private:
    struct Kid {
        int slot, first;
    };

    const BinaryNode& At(int slot) const { return binary_[slot]; }
    Costs& CostsOf(int slot) const { return costs_[PairOf(At(slot))]; }

    float Distribute(const BinaryNode& b, int slots, int& leftSlots) const {
        float l[kKidCosts], r[kKidCosts];
        KidCosts(binary_, costs_, b.left, l);
        KidCosts(binary_, costs_, b.left + 1, r);
        return Cheapest(l, r, slots, leftSlots);
    }

    // Whether the subtree of slot is best made one leaf (or must be: a binary leaf).
    bool MakesLeaf(int slot) const {
        const BinaryNode& b = At(slot);
        return b.Leaf() || (b.count <= kMaxLeaf && !(CostsOf(slot).atMost[0] < LeafCost(b)));
    }

    // Appends to kids the children the subtree of `slot` (first triangle `first`) becomes
    // with at most `slots` (1 to 7) of them, as Price chose.
    void Gather(int slot, int first, int slots, Kid* kids, int& k) const {
        const BinaryNode& b = At(slot);
        int left = 0;
        if (slots > 1 && !b.Leaf()) {
            if (Distribute(b, slots, left) < CostsOf(slot).atMost[slots - 2]) {
                Gather(b.left, first, left, kids, k);
                Gather(b.left + 1, first + At(b.left).count, slots - left, kids, k);
            } else {
                Gather(slot, first, slots - 1, kids, k);
            }
            return;
        }
        DROX_DCHECK_LT(k, Bvh::kWidth);
        kids[k++] = {slot, first};
    }

    // The children of the wide node made of binary node `slot`: a root that is a leaf is
    // its only one; an inner node always gives its eight slots to its two sides.
    int WideKids(int slot, int first, Kid (&kids)[Bvh::kWidth]) const {
        const BinaryNode& b = At(slot);
        int k = 0;
        if (b.Leaf()) {
            kids[k++] = {slot, first};
            return k;
        }
        int left = 0;
        Distribute(b, Bvh::kWidth, left);
        Gather(b.left, first, left, kids, k);
        Gather(b.left + 1, first + At(b.left).count, Bvh::kWidth - left, kids, k);
        return k;
    }

    // Runs each(lane) for the kids; those made wide nodes of at least kParallelMin
    // triangles beside each other where there are threads.
    template <class Each>
    void ForEachKid(const Kid* kids, int k, const Each& each) {
        int large[Bvh::kWidth], n = 0;
        for (int lane = 0; lane < k; ++lane) {
            if (threads_ > 1 && At(kids[lane].slot).count >= kParallelMin &&
                !MakesLeaf(kids[lane].slot))
                large[n++] = lane;
            else
                each(lane);
        }
        if (n == 0) return;
        const auto piece = [&](int p) { each(large[p]); };
#if DROX_BVH_WITH_TBB
        ForEachPiece(n, piece);
#else
        // Each piece but the first starts a thread: only as many as are spare.
        int started = 0;
        while (started < n - 1) {
            if (spare_.fetch_sub(1) <= 0) {
                spare_.fetch_add(1);
                break;
            }
            ++started;
        }
        ForEachPiece(started + 1, piece);
        for (int p = started + 1; p < n; ++p) piece(p);
        spare_.fetch_add(started);
#endif
    }

    // The wide nodes the subtree of inner node `slot` makes, kept in its costs.
    int Count(int slot, int first) {
        Kid kids[Bvh::kWidth];
        const int k = WideKids(slot, first, kids);
        int below[Bvh::kWidth] = {};
        ForEachKid(kids, k, [&](int lane) {
            if (!MakesLeaf(kids[lane].slot)) below[lane] = Count(kids[lane].slot, kids[lane].first);
        });
        int n = 1;
        for (int lane = 0; lane < k; ++lane) n += below[lane];
        CostsOf(slot).wideNodes = n;
        return n;
    }

    // Writes the wide node of binary node `slot` at `level` into nodes[at], and those of
    // its subtree after it, each before its own children, as one thread would append
    // them; answers the deepest level made.
    int Emit(int slot, int first, int level, Bvh::Node* nodes, int at) {
        Kid kids[Bvh::kWidth];
        const int k = WideKids(slot, first, kids);
        std::int32_t child[Bvh::kWidth] = {};
        int next = at + 1;
        for (int lane = 0; lane < k; ++lane) {
            const int s = kids[lane].slot;
            if (MakesLeaf(s)) {
                child[lane] = LeafReference(kids[lane].first, At(s).count);
            } else {
                child[lane] = next;
                next += CostsOf(s).wideNodes;
            }
        }
        int depth[Bvh::kWidth] = {};
        ForEachKid(kids, k, [&](int lane) {
            if (child[lane] > 0)
                depth[lane] =
                    Emit(kids[lane].slot, kids[lane].first, level + 1, nodes, child[lane]);
        });
        Bvh::Node& n = nodes[at];
        int deepest = level;
        for (int lane = 0; lane < Bvh::kWidth; ++lane) {
            Box box = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
            if (lane < k) box = Padded(At(kids[lane].slot).Bounds());
            for (int a = 0; a < 3; ++a) {
                n.lo[a][lane] = box.lo[a];
                n.hi[a][lane] = box.hi[a];
            }
            n.child[lane] = child[lane];
            deepest = std::max(deepest, depth[lane]);
        }
        return deepest;
    }

    // ~(first << 4 | (count - 1)): the count in four bits, the first triangle in the rest.
    static std::int32_t LeafReference(int first, int count) {
        DROX_DCHECK(count >= 1 && count <= kMaxLeaf);
        DROX_DCHECK(first >= 0 && first < (1 << kMaxTriangleBits));
        return ~(first << 4 | (count - 1));
    }

    const BinaryNode* binary_;
    Costs* costs_;
    const int threads_;
    std::atomic<int> spare_{threads_ - 1};
};

}  // namespace

void Bvh::Build(const std::vector<Triangle>& tris, int threads) {
    Build(
        tris.size(),
        [&](size_t begin, size_t /*end*/, Triangle* /*scratch*/) { return tris.data() + begin; },
        threads);
}

void Bvh::Build(size_t count, const TriangleSource& source, int threads) {
    // Freed, not kept: a rebuild's buffers are sized from its own count.
    nodes_ = decltype(nodes_)();
    blocks_ = decltype(blocks_)();
    depth_ = 0;
    if (count == 0) return;
    // More would overflow the leaf references; the scene loader refuses far fewer.
    DROX_CHECK_LE(count, kMaxTriangles);
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Waking other threads costs more than a small tree takes.
    if (count < size_t{kParallelTree}) threads = 1;
    const auto build = [&] {
        Builder builder(count, source, threads);
        builder.Run();
        {
            Collapser collapser(builder.Nodes(), builder.NodeCosts(), threads);
            depth_ = collapser.Run(nodes_);
        }
        // Deeper than the traversal stack holds would overrun it.
        DROX_CHECK_LE(depth_, kMaxDepth);
        // Returning the binary nodes' pages takes milliseconds: beside the leaves' writing
        // where there are threads.
        std::atomic<int> spare{threads - 1};
        Fork(
            threads > 1, spare, [&] { builder.FreeNodes(); },
            [&] { OrderLeafTriangles(builder, count, source, threads, blocks_); });
    };
#if DROX_BVH_WITH_TBB
    // An arena of its own only for fewer threads than the pool's: making one costs more
    // than a small tree takes to build.
    if (threads > 1 && threads < tbb::this_task_arena::max_concurrency()) {
        tbb::task_arena arena(threads);
        arena.execute(build);
        return;
    }
#endif
    build();
}

}  // namespace render
