// Building the BVH: a binary tree split by the binned surface-area heuristic, large
// subtrees on threads of their own, then collapsed into nodes of eight children.
#include "bvh_kernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace render {

namespace {

constexpr int kBins = 32;
constexpr int kMaxLeaf = 8;  // at most 16: a leaf reference holds count - 1 in four bits
// Cost of visiting a node against one triangle test, for the heuristic.
constexpr float kNodeCost = 1.0f;
// Binary levels split by the heuristic; below, median splits bound the rest of the depth
// by the log of the count, so the tree always fits the traversal stack.
constexpr int kHeuristicLevels = 64;
// Smaller subtrees are built on the thread at hand: starting a thread costs more.
constexpr int kParallelMin = 16384;
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Box {
    float lo[3] = {kInf, kInf, kInf};
    float hi[3] = {-kInf, -kInf, -kInf};

    void Grow(const Point3& p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], p[k]);
            hi[k] = std::fmax(hi[k], p[k]);
        }
    }
    void Grow(const Box& b) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::fmin(lo[k], b.lo[k]);
            hi[k] = std::fmax(hi[k], b.hi[k]);
        }
    }
    float HalfArea() const {
        const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
        return dx * dy + dy * dz + dz * dx;
    }
};

// Widened by a few units in the last place of its largest coordinate, so a triangle
// test's rounding never finds a hit just outside its box.
Box Padded(const Box& b) {
    Box p = b;
    for (int k = 0; k < 3; ++k) {
        const float m =
            std::fmax(std::fmax(std::fabs(b.lo[k]), std::fabs(b.hi[k])), b.hi[k] - b.lo[k]);
        const float pad = m * 0x1p-20f;
        p.lo[k] = b.lo[k] - pad;
        p.hi[k] = b.hi[k] + pad;
    }
    return p;
}

struct BinaryNode {
    Box box;
    int left = -1, right = -1;  // slots of the children; -1 for a leaf
    int first = 0, count = 0;   // the leaf's range of the order
};

class Builder {
public:
    explicit Builder(const std::vector<Triangle>& tris)
        : tris_(tris),
          boxes_(tris.size()),
          centres_(tris.size()),
          order_(tris.size()),
          nodes_(2 * tris.size() - 1) {
        for (size_t i = 0; i < tris.size(); ++i) {
            const Triangle& t = tris[i];
            boxes_[i].Grow(t.p0);
            boxes_[i].Grow(t.p0 + t.e1);
            boxes_[i].Grow(t.p0 + t.e2);
            for (int k = 0; k < 3; ++k) centres_[i][k] = 0.5f * (boxes_[i].lo[k] + boxes_[i].hi[k]);
            order_[i] = static_cast<int>(i);
        }
    }

    // A subtree of `count` triangles takes the 2 count - 1 slots from its own: its left
    // child's from the next, its right child's after those. No two threads share a slot.
    void Split(int slot, int first, int count, int level, int threads) {
        BinaryNode& node = nodes_[slot];
        Box centres;
        for (int i = first; i < first + count; ++i) {
            node.box.Grow(boxes_[order_[i]]);
            centres.Grow(centres_[order_[i]]);
        }
        node.first = first;
        node.count = count;
        if (count == 1) return;
        int mid = -1;
        if (level < kHeuristicLevels) {
            float cost = kInf;
            const Cut cut = BestCut(first, count, centres, cost);
            const float splitCost = kNodeCost + cost / node.box.HalfArea();
            if (count <= kMaxLeaf && !(splitCost < static_cast<float>(count))) return;
            if (cut.axis >= 0) {
                auto* begin = order_.data() + first;
                mid = static_cast<int>(
                    std::partition(begin, begin + count,
                                   [&](int t) { return cut.Bin(centres_[t]) < cut.bin; }) -
                    order_.data());
            }
        }
        if (mid < 0) {
            if (count <= kMaxLeaf) return;
            mid = MedianSplit(first, count, centres);
        }
        const int nl = mid - first, nr = count - nl;
        node.left = slot + 1;
        node.right = slot + 2 * nl;
        if (threads > 1 && count >= kParallelMin) {
            std::thread left([&] { Split(slot + 1, first, nl, level + 1, threads / 2); });
            Split(slot + 2 * nl, mid, nr, level + 1, threads - threads / 2);
            left.join();
        } else {
            Split(slot + 1, first, nl, level + 1, 1);
            Split(slot + 2 * nl, mid, nr, level + 1, 1);
        }
    }

    const std::vector<BinaryNode>& Nodes() const { return nodes_; }
    const std::vector<int>& Order() const { return order_; }

private:
    struct Cut {
        int axis = -1;
        int bin = 0;  // the first bin on the right
        float lo = 0.0f, scale = 0.0f;
        int Bin(const Point3& c) const {
            const int b = static_cast<int>((c[axis] - lo) * scale);
            return b < kBins - 1 ? b : kBins - 1;
        }
    };

    // The cut between bins of least area times count summed over both sides.
    Cut BestCut(int first, int count, const Box& centres, float& bestCost) const {
        Cut best;
        Cut cut[3];
        Box bins[3][kBins];
        int counts[3][kBins] = {};
        for (int k = 0; k < 3; ++k) {
            const float extent = centres.hi[k] - centres.lo[k];
            cut[k].axis = extent > 0.0f ? k : -1;
            cut[k].lo = centres.lo[k];
            cut[k].scale = extent > 0.0f ? static_cast<float>(kBins) / extent : 0.0f;
        }
        for (int i = first; i < first + count; ++i) {
            const int t = order_[i];
            for (int k = 0; k < 3; ++k) {
                if (cut[k].axis < 0) continue;
                const int b = cut[k].Bin(centres_[t]);
                ++counts[k][b];
                bins[k][b].Grow(boxes_[t]);
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (cut[k].axis < 0) continue;
            float rightArea[kBins];
            int rightCount[kBins];
            Box acc;
            int n = 0;
            for (int b = kBins - 1; b > 0; --b) {
                acc.Grow(bins[k][b]);
                n += counts[k][b];
                rightArea[b] = acc.HalfArea();
                rightCount[b] = n;
            }
            acc = Box();
            n = 0;
            for (int b = 0; b < kBins - 1; ++b) {
                acc.Grow(bins[k][b]);
                n += counts[k][b];
                if (n == 0 || rightCount[b + 1] == 0) continue;
                const float cost = acc.HalfArea() * static_cast<float>(n) +
                                   rightArea[b + 1] * static_cast<float>(rightCount[b + 1]);
                if (cost < bestCost) {
                    bestCost = cost;
                    best = cut[k];
                    best.bin = b + 1;
                }
            }
        }
        return best;
    }

    // Halves the range along its longest axis of centres (by index where they are equal).
    int MedianSplit(int first, int count, const Box& centres) {
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (centres.hi[k] - centres.lo[k] > centres.hi[axis] - centres.lo[axis]) axis = k;
        auto* begin = order_.data() + first;
        std::nth_element(begin, begin + count / 2, begin + count, [&](int a, int b) {
            const float ca = centres_[a][axis], cb = centres_[b][axis];
            return ca < cb || (ca == cb && a < b);
        });
        return first + count / 2;
    }

    const std::vector<Triangle>& tris_;
    std::vector<Box> boxes_;
    std::vector<Point3> centres_;
    std::vector<int> order_;
    std::vector<BinaryNode> nodes_;
};

}  // namespace

void Bvh::Build(const std::vector<Triangle>& tris, int threads) {
    nodes_.clear();
    tris_.clear();
    depth_ = 0;
    if (tris.empty()) return;
    // Leaf references keep the first triangle in 27 bits.
    DROX_CHECK_LT(tris.size(), size_t{1} << 27);
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    Builder builder(tris);
    builder.Split(0, 0, static_cast<int>(tris.size()), 0, threads);
    const std::vector<BinaryNode>& binary = builder.Nodes();
    const std::vector<int>& order = builder.Order();
    tris_.reserve(tris.size());

    // Each node takes the binary node's two children and opens the largest inner one of
    // its children until it has eight or only leaves.
    const auto emit = [&](const auto& self, int slot, int level) -> int {
        int kids[kWidth];
        int k = 0;
        if (binary[slot].left < 0) {
            kids[k++] = slot;  // a root that is a leaf
        } else {
            kids[k++] = binary[slot].left;
            kids[k++] = binary[slot].right;
        }
        while (k < kWidth) {
            int open = -1;
            float area = -1.0f;
            for (int i = 0; i < k; ++i) {
                const BinaryNode& b = binary[kids[i]];
                if (b.left >= 0 && b.box.HalfArea() > area) {
                    area = b.box.HalfArea();
                    open = i;
                }
            }
            if (open < 0) break;
            const int right = binary[kids[open]].right;
            kids[open] = binary[kids[open]].left;
            std::copy_backward(kids + open + 1, kids + k, kids + k + 1);
            kids[open + 1] = right;
            ++k;
        }
        const int index = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
        for (int lane = 0; lane < kWidth; ++lane) {
            for (int a = 0; a < 3; ++a)
                nodes_[index].lo[a][lane] = nodes_[index].hi[a][lane] = 0.0f;
            nodes_[index].child[lane] = 0;
        }
        depth_ = std::max(depth_, level);
        for (int lane = 0; lane < k; ++lane) {
            const BinaryNode& b = binary[kids[lane]];
            const Box box = Padded(b.box);
            std::int32_t child;
            if (b.left < 0) {
                const int first = static_cast<int>(tris_.size());
                for (int i = b.first; i < b.first + b.count; ++i) {
                    const Triangle& t = tris[order[i]];
                    tris_.push_back({t.p0, t.e1, t.e2, order[i], t.node});
                }
                child = ~(first << 4 | (b.count - 1));
            } else {
                child = self(self, kids[lane], level + 1);
            }
            Node& n = nodes_[index];
            for (int a = 0; a < 3; ++a) {
                n.lo[a][lane] = box.lo[a];
                n.hi[a][lane] = box.hi[a];
            }
            n.child[lane] = child;
        }
        return index;
    };
    emit(emit, 0, 1);
    DROX_CHECK_LE(depth_, kMaxDepth);
}

}  // namespace render
