// Invariant checks that stop the program at once, naming the broken condition.
//
// DROX_CHECK(cond) and DROX_CHECK_EQ/NE/LT/LE/GT/GE(a, b) are always on: a failure writes
// "file:line: check failed: cond" (with both values for the comparisons) to standard error
// and aborts. DROX_DCHECK and its comparisons are on only where DROX_DCHECKS is defined
// (the sanitizer builds), for checks too costly for a release; elsewhere they compile to
// nothing and evaluate nothing. Any thread may fail a check.
//
// For the host and the tools; plug-ins reach the host through the SDK alone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace drox::check {

[[noreturn]] inline void Fail(const char* file, int line, const char* what,
                              const std::string& values = {}) {
    // One write, so failures on two threads do not interleave mid-line.
    std::string message = std::string(file) + ":" + std::to_string(line) +
                          ": check failed: " + what + (values.empty() ? "" : " (" + values + ")") +
                          "\n";
    std::fputs(message.c_str(), stderr);
    std::fflush(stderr);
    std::abort();
}

template <class A, class B>
[[noreturn]] void FailOp(const char* file, int line, const char* what, const A& a, const B& b) {
    std::ostringstream values;
    values << a << " vs " << b;
    Fail(file, line, what, values.str());
}

}  // namespace drox::check

#define DROX_CHECK(cond) \
    ((cond) ? static_cast<void>(0) : ::drox::check::Fail(__FILE__, __LINE__, #cond))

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
#define DROX_DCHECK(cond) DROX_CHECK(cond)
#define DROX_DCHECK_OP(a, op, b) DROX_CHECK_OP(a, op, b)
#else
// sizeof keeps the expression compiled (names stay checked) without evaluating it.
#define DROX_DCHECK(cond) static_cast<void>(sizeof(!(cond)))
#define DROX_DCHECK_OP(a, op, b) static_cast<void>(sizeof((a)op(b)))
#endif

#define DROX_DCHECK_EQ(a, b) DROX_DCHECK_OP(a, ==, b)
#define DROX_DCHECK_NE(a, b) DROX_DCHECK_OP(a, !=, b)
#define DROX_DCHECK_LT(a, b) DROX_DCHECK_OP(a, <, b)
#define DROX_DCHECK_LE(a, b) DROX_DCHECK_OP(a, <=, b)
#define DROX_DCHECK_GT(a, b) DROX_DCHECK_OP(a, >, b)
#define DROX_DCHECK_GE(a, b) DROX_DCHECK_OP(a, >=, b)
