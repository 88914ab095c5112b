// Interval: a closed range of host time over which a value holds.
// FOREVER spans all time; NEVER is empty. Plain value type.
#pragma once
#include "types.h"

// Keeps a closed range as two time values and narrows it by intersection: starting from FOREVER
// and applying &= for each input leaves the span over which all of them hold. Emptiness is one
// reserved pair, both ends at TIME_NegInfinity, which the containment tests, & and += check before
// comparing ends. Once empty, a range stays empty under further intersection.
class Interval {
public:
    constexpr Interval() : start_(TIME_NegInfinity), end_(TIME_NegInfinity) {}
    constexpr Interval(TimeValue s, TimeValue e) : start_(s), end_(e) {}

    constexpr TimeValue Start() const { return start_; }
    constexpr TimeValue End() const { return end_; }
    constexpr void Set(TimeValue s, TimeValue e) {
        start_ = s;
        end_ = e;
    }
    constexpr void SetStart(TimeValue s) { start_ = s; }
    constexpr void SetEnd(TimeValue e) { end_ = e; }
    constexpr void SetInfinite() {
        start_ = TIME_NegInfinity;
        end_ = TIME_PosInfinity;
    }
    constexpr void SetEmpty() {
        start_ = TIME_NegInfinity;
        end_ = TIME_NegInfinity;
    }
    constexpr void SetInstant(TimeValue t) {
        start_ = t;
        end_ = t;
    }

    // Matches only the reserved pair: (10, 5) is not Empty, though no time lies in it.
    constexpr bool Empty() const { return start_ == TIME_NegInfinity && end_ == TIME_NegInfinity; }
    constexpr bool IsInfinite() const {
        return start_ == TIME_NegInfinity && end_ == TIME_PosInfinity;
    }
    constexpr bool InInterval(TimeValue t) const { return !Empty() && start_ <= t && t <= end_; }
    constexpr bool InInterval(const Interval& i) const {
        return !Empty() && !i.Empty() && start_ <= i.start_ && i.end_ <= end_;
    }

    // Intersection; disjoint ranges give the empty interval.
    constexpr Interval operator&(const Interval& o) const {
        if (Empty() || o.Empty()) return {};
        TimeValue s = start_ > o.start_ ? start_ : o.start_;
        TimeValue e = end_ < o.end_ ? end_ : o.end_;
        // Ends are inclusive: [0, 10] & [10, 20] gives the instant [10, 10], while [0, 10] & [20,
        // 30] gives s = 20, e = 10 and so the reserved empty pair.
        return s <= e ? Interval(s, e) : Interval();
    }
    constexpr Interval& operator&=(const Interval& o) { return *this = *this & o; }

    // Widens the interval to include t.
    constexpr Interval& operator+=(TimeValue t) {
        // Without this case the start would stay at TIME_NegInfinity and the result would reach
        // back over all earlier time.
        if (Empty()) {
            start_ = end_ = t;
            return *this;
        }
        if (t < start_) start_ = t;
        if (t > end_) end_ = t;
        return *this;
    }
    constexpr bool operator==(const Interval&) const = default;

private:
    TimeValue start_;
    TimeValue end_;
};

inline constexpr Interval FOREVER(TIME_NegInfinity, TIME_PosInfinity);
inline constexpr Interval NEVER(TIME_NegInfinity, TIME_NegInfinity);
