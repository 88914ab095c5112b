// Invariant checks that stop the program at once, naming the broken condition.
//
// DROX_CHECK(cond) and DROX_CHECK_EQ/NE/LT/LE/GT/GE(a, b) are always on: a failure writes
// "file:line: check failed: cond" (with both values for the comparisons) to standard error
// and aborts. DROX_DCHECK and its comparisons are on only where DROX_DCHECKS is defined
// (the sanitizer builds), for checks too costly for a release or guarding against misuse a
// release tolerates; elsewhere they compile to nothing and evaluate nothing, and
// drox::check::kDebugChecks says which. Any thread may fail a check.
//
// For the host and the tools; plug-ins reach the host through the SDK alone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

namespace drox::check {

#ifdef DROX_DCHECKS
inline constexpr bool kDebugChecks = true;
#else
inline constexpr bool kDebugChecks = false;
#endif

[[noreturn]] inline void Fail(const char* file, int line, const char* what,
                              const char* values = nullptr) {
    // One call, so failures on two threads do not interleave mid-line.
    std::fprintf(stderr, "%s:%d: check failed: %s%s%s%s\n", file, line, what, values ? " (" : "",
                 values ? values : "", values ? ")" : "");
    std::fflush(stderr);
    std::abort();
}

// A value as a failure shows it: characters as numbers, what cannot be printed as "?".
template <class T>
void Show(std::ostream& out, const T& v) {
    if constexpr (std::is_same_v<T, char> || std::is_same_v<T, signed char> ||
                  std::is_same_v<T, unsigned char>)
        out << static_cast<int>(v);
    else if constexpr (std::is_enum_v<T>)
        out << static_cast<std::underlying_type_t<T>>(v);
    else if constexpr (requires { out << v; })
        out << v;
    else
        out << '?';
}

template <class A, class B>
[[noreturn]] void FailOp(const char* file, int line, const char* what, const A& a, const B& b) {
    std::ostringstream values;
    Show(values, a);
    values << " vs ";
    Show(values, b);
    Fail(file, line, what, values.str().c_str());
}

}  // namespace drox::check

// Variadic, so that a condition may hold commas outside parentheses (template arguments).
#define DROX_CHECK(...) \
    ((__VA_ARGS__) ? static_cast<void>(0) : ::drox::check::Fail(__FILE__, __LINE__, #__VA_ARGS__))

#define DROX_CHECK_OP(a, op, b)                                                         \
    do {                                                                                \
        const auto& drox_check_a_ = (a);                                                \
        const auto& drox_check_b_ = (b);                                                \
        if (!(drox_check_a_ op drox_check_b_))                                          \
            ::drox::check::FailOp(__FILE__, __LINE__, #a " " #op " " #b, drox_check_a_, \
                                  drox_check_b_);                                       \
    } while (false)

#define DROX_CHECK_EQ(a, b) DROX_CHECK_OP(a, ==, b)
#define DROX_CHECK_NE(a, b) DROX_CHECK_OP(a, !=, b)
#define DROX_CHECK_LT(a, b) DROX_CHECK_OP(a, <, b)
#define DROX_CHECK_LE(a, b) DROX_CHECK_OP(a, <=, b)
#define DROX_CHECK_GT(a, b) DROX_CHECK_OP(a, >, b)
#define DROX_CHECK_GE(a, b) DROX_CHECK_OP(a, >=, b)

#ifdef DROX_DCHECKS
#define DROX_DCHECK(...) DROX_CHECK(__VA_ARGS__)
#define DROX_DCHECK_OP(a, op, b) DROX_CHECK_OP(a, op, b)
#else
// sizeof keeps the expression compiled (names stay checked) without evaluating it.
#define DROX_DCHECK(...) static_cast<void>(sizeof(!(__VA_ARGS__)))
#define DROX_DCHECK_OP(a, op, b) static_cast<void>(sizeof((a)op(b)))
#endif

#define DROX_DCHECK_EQ(a, b) DROX_DCHECK_OP(a, ==, b)
#define DROX_DCHECK_NE(a, b) DROX_DCHECK_OP(a, !=, b)
#define DROX_DCHECK_LT(a, b) DROX_DCHECK_OP(a, <, b)
#define DROX_DCHECK_LE(a, b) DROX_DCHECK_OP(a, <=, b)
#define DROX_DCHECK_GT(a, b) DROX_DCHECK_OP(a, >, b)
#define DROX_DCHECK_GE(a, b) DROX_DCHECK_OP(a, >=, b)
