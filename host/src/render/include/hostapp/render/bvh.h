// Bounding-volume hierarchy over the renderer's triangles: a binned surface-area build into
// nodes of eight children, traversed nearest child first by the widest kernel the processor
// runs (AVX-512, AVX2, SSE2 or plain C++), all giving the same bits.
//
// Distances are in units of the ray direction's length, in the triangles' frame. Build on
// one thread (it may use `threads` of its own); then Intersect and Occluded may be called
// from any number of threads at once: they only read, and never allocate.
#pragma once
#include <hostapp/render/large_array.h>
#include <sdk/point3.h>
#include <sdk/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace render {

// The corners come after the ids, so code written for a corner-and-edges form fails to
// compile rather than passing edges as corners. Neighbours that share a corner should pass
// the same bits for it: the hit test is watertight over corners shared exactly.
struct HOST_APP_API Triangle {
    int node = 0;
    int face = 0;
    Point3 p0, p1, p2;
};

struct HOST_APP_API Hit {
    float t = 0.0f;
    float b1 = 0.0f, b2 = 0.0f;  // weights of the corners p1 and p2
    int triangle = -1;
    int node = -1;  // the triangle's node, as Build was given it
};

enum class BvhKernel { Scalar, Sse2, Avx2, Avx512 };

class HOST_APP_API Bvh {
public:
    static constexpr int kWidth = 8;
    // Deepest tree the traversal stack holds; the build never goes past it (it splits at
    // the median below some depth, which bounds the rest by the triangle count's log).
    static constexpr int kMaxDepth = 96;
    static constexpr int kStackCapacity = (kWidth - 1) * kMaxDepth;
    // The most triangles Build takes (it stops the program at more: callers refuse first).
    static constexpr size_t kMaxTriangles = (size_t{1} << 27) - 1;

    // threads: 0 for every core; the tree is the same for any count.
    void Build(const std::vector<Triangle>& tris, int threads = 0);
    // Answers where triangles [begin, end) of the build's input are: in the caller's own
    // memory, or written to `scratch` (room for end - begin) and scratch. Called from
    // several threads at once, and more than once for a triangle: it must give the same
    // bits.
    using TriangleSource =
        std::function<const Triangle*(size_t begin, size_t end, Triangle* scratch)>;
    // The same, the triangles asked of `source` instead of held: no copy of them is kept.
    void Build(size_t count, const TriangleSource& source, int threads = 0);

    // Nearest hit with tMin < t < tMax, never on triangle `skip`; of equally near hits the
    // one with the lowest triangle index.
    bool Intersect(const Point3& o, const Point3& d, float tMin, float tMax, int skip,
                   Hit& hit) const;
    // Whether any triangle of a node n with blocks[n] != 0 lies at tMin < t < tMax, other
    // than `skip`: stops at the first found.
    bool Occluded(const Point3& o, const Point3& d, float tMin, float tMax, int skip,
                  const std::uint8_t* blocks) const;

    // The same through one kernel (for tests and benchmarks); false when this processor or
    // build lacks it.
    static bool KernelAvailable(BvhKernel kernel);
    // The kernel Intersect and Occluded run, chosen at load: the widest available.
    static BvhKernel ChosenKernel();
    bool IntersectWith(BvhKernel kernel, const Point3& o, const Point3& d, float tMin, float tMax,
                       int skip, Hit& hit) const;
    bool OccludedWith(BvhKernel kernel, const Point3& o, const Point3& d, float tMin, float tMax,
                      int skip, const std::uint8_t* blocks) const;

    // Levels of nodes from the root to the deepest leaf (0 when empty), and the stack
    // entries a traversal of this tree can need at most.
    int Depth() const { return depth_; }
    int StackNeeded() const { return (kWidth - 1) * depth_; }

    // How the tree is filled (for benchmarks): nodes, their children in use, and leaves.
    struct Shape {
        size_t nodes = 0, children = 0, leaves = 0;
    };
    Shape GetShape() const;

    // Eight children's boxes as lanes, then the children: an inner node's index (never 0,
    // the root), a leaf as ~(first << 4 | (count - 1)), or 0 for an empty slot.
    struct alignas(32) Node {
        float lo[3][kWidth];
        float hi[3][kWidth];
        std::int32_t child[kWidth];
    };
    // The leaves' triangles in leaf order, kLeafLanes to a block: each corner's coordinates
    // as lanes, then the triangles' indices and nodes. A leaf is a run of lanes that may
    // start anywhere in a block; the kernels test a window of blocks at once, the lanes
    // outside the run masked off. Padding lanes hold index -1 and never count.
    static constexpr int kLeafLanes = 4;
    struct alignas(16) LeafBlock {
        float corner[3][3][kLeafLanes];  // [corner][axis][lane]
        std::int32_t index[kLeafLanes];  // into the triangles given to Build
        std::int32_t node[kLeafLanes];
    };
    // Blocks kept past the last, so a kernel's widest window never reads beyond the array.
    static constexpr int kBlocksPast = 3;

    using Nodes = std::vector<Node, LargeAllocator<Node>>;
    using LeafBlocks = std::vector<LeafBlock, LargeAllocator<LeafBlock>>;

private:
    Nodes nodes_;
    LeafBlocks blocks_;
    int depth_ = 0;
};

}  // namespace render
