// BitArray: a resizable array of bits (mapping channels a material requires, say).
#pragma once
#include <cstddef>
#include <vector>

// Each flag's index is checked against the current size, so a read outside the array answers false
// and a write there does nothing.
class BitArray {
public:
    BitArray() = default;
    explicit BitArray(int n) : bits_(static_cast<size_t>(n > 0 ? n : 0), false) {}
    int GetSize() const { return static_cast<int>(bits_.size()); }
    // Bits that remain keep their values and added ones start false; a negative size empties the
    // array.
    void SetSize(int n) { bits_.resize(static_cast<size_t>(n > 0 ? n : 0), false); }
    void Set(int i) {
        if (i >= 0 && i < GetSize()) bits_[static_cast<size_t>(i)] = true;
    }
    void Clear(int i) {
        if (i >= 0 && i < GetSize()) bits_[static_cast<size_t>(i)] = false;
    }
    void ClearAll() { bits_.assign(bits_.size(), false); }
    bool operator[](int i) const {
        return i >= 0 && i < GetSize() && bits_[static_cast<size_t>(i)];
    }
    int NumberSet() const {
        int n = 0;
        for (bool b : bits_) n += b ? 1 : 0;
        return n;
    }

private:
    std::vector<bool> bits_;
};
