// Bounding-volume hierarchy over the renderer's triangles: a binned surface-area build into
// nodes of eight children, traversed nearest child first by the widest kernel the processor
// runs (AVX2, SSE2 or plain C++), all giving the same bits.
//
// Distances are in units of the ray direction's length, in the triangles' frame. Build on
// one thread (it may use `threads` of its own); then Intersect and Occluded may be called
// from any number of threads at once: they only read, and never allocate.
#pragma once
#include <sdk/point3.h>
#include <sdk/types.h>

#include <cstdint>
#include <vector>

namespace render {

struct HOST_APP_API Triangle {
    Point3 p0, e1, e2;  // corner and the edges to the other two corners
    int node = 0;
    int face = 0;
};

struct HOST_APP_API Hit {
    float t = 0.0f;
    float b1 = 0.0f, b2 = 0.0f;  // weights of the corners at e1 and e2
    int triangle = -1;
};

enum class BvhKernel { Scalar, Sse2, Avx2 };

class HOST_APP_API Bvh {
public:
    static constexpr int kWidth = 8;
    // Deepest tree the traversal stack holds; the build never goes past it (it splits at
    // the median below some depth, which bounds the rest by the triangle count's log).
    static constexpr int kMaxDepth = 96;
    static constexpr int kStackCapacity = (kWidth - 1) * kMaxDepth;

    // threads: 0 for every core; the tree is the same for any count.
    void Build(const std::vector<Triangle>& tris, int threads = 0);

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
    bool IntersectWith(BvhKernel kernel, const Point3& o, const Point3& d, float tMin, float tMax,
                       int skip, Hit& hit) const;
    bool OccludedWith(BvhKernel kernel, const Point3& o, const Point3& d, float tMin, float tMax,
                      int skip, const std::uint8_t* blocks) const;

    // Levels of nodes from the root to the deepest leaf (0 when empty), and the stack
    // entries a traversal of this tree can need at most.
    int Depth() const { return depth_; }
    int StackNeeded() const { return (kWidth - 1) * depth_; }

    // Eight children's boxes as lanes, then the children: an inner node's index (never 0,
    // the root), a leaf as ~(first << 4 | (count - 1)), or 0 for an empty slot.
    struct alignas(32) Node {
        float lo[3][kWidth];
        float hi[3][kWidth];
        std::int32_t child[kWidth];
    };
    // A triangle as the leaves hold it, in leaf order.
    struct LeafTriangle {
        Point3 p0, e1, e2;
        std::int32_t index;  // into the triangles given to Build
        std::int32_t node;
    };

private:
    std::vector<Node> nodes_;
    std::vector<LeafTriangle> tris_;
    int depth_ = 0;
};

}  // namespace render
