/**
 * @file bench_trace.cpp
 * @brief Timing of the trace writers: one key press's trace through the stream
 *        to /dev/null and to a pipe that is read, the same with a stalled reader
 *        (buffering, then dropping past the bound), and one writable event of
 *        the event loop.
 * @details The stalled cases and the writable event also report high
 *          percentiles and the longest of single calls (see CallTimes): the
 *          figures that matter for a window that must not freeze.
 */
#include "trace_stream.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

/** @brief The digits of a long result, as many as 1558! has. */
constexpr std::size_t kLongResultDigits = 4300;

/**
 * @brief Times of single calls: high percentiles and the longest, in microseconds.
 * @details Wall-clock percentiles show what a press costs nearly always; the
 *          longest wall-clock time on a shared machine mostly measures the
 *          scheduler, so the longest time this thread actually ran is kept too.
 */
class CallTimes {
public:
    /**
     * @brief Times one call.
     */
    template <class Call>
    void time(Call call) {
        timespec cpu0{}, cpu1{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        const auto wall0 = std::chrono::steady_clock::now();
        call();
        const auto wall1 = std::chrono::steady_clock::now();
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        wall_us_.push_back(static_cast<float>(std::chrono::duration<double, std::micro>(wall1 - wall0).count()));
        cpu_max_us_ = std::max(cpu_max_us_, (cpu1.tv_sec - cpu0.tv_sec) * 1e6 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e3);
    }

    /** @brief Reports p99, p99.9 and the longest wall-clock time, and the longest CPU time. */
    void report(benchmark::State& state) {
        if (wall_us_.empty()) return;
        std::sort(wall_us_.begin(), wall_us_.end());
        const auto at = [&](double q) { return wall_us_[static_cast<std::size_t>(q * static_cast<double>(wall_us_.size() - 1))]; };
        state.counters["p99_us"] = at(0.99);
        state.counters["p99.9_us"] = at(0.999);
        state.counters["max_us"] = wall_us_.back();
        state.counters["max_cpu_us"] = cpu_max_us_;
    }

private:
    std::vector<float> wall_us_;  ///< every call's wall-clock time
    double cpu_max_us_ = 0;       ///< the longest CPU time of a call
};

/** @brief A pipe whose read end the benchmark empties without waiting. */
struct BenchPipe {
    int read_end = -1;   ///< non-blocking
    int write_end = -1;  ///< blocking, as a shell passes it

    /** @brief Makes the pipe. @param capacity kernel buffer to ask for */
    explicit BenchPipe(int capacity) {
        int ends[2];
        if (::pipe(ends) != 0) std::abort();
        read_end = ends[0];
        write_end = ends[1];
        ::fcntl(write_end, F_SETPIPE_SZ, capacity);
        ::fcntl(read_end, F_SETFL, ::fcntl(read_end, F_GETFL) | O_NONBLOCK);
    }
    /** @brief Closes both ends. */
    ~BenchPipe() {
        ::close(read_end);
        ::close(write_end);
    }
    BenchPipe(const BenchPipe&) = delete;
    BenchPipe& operator=(const BenchPipe&) = delete;

    /** @brief Reads everything there is now. */
    void empty() const {
        static char sink[1 << 16];
        while (::read(read_end, sink, sizeof sink) > 0) {
        }
    }
};

/**
 * @brief Writes one press's trace the way the "=" pipeline does, label by label.
 * @details Twelve lines for "12+3*4-5/(6+7)" (29 characters with spaces are
 *          typical); result is the RESULT line's value.
 * @param result the value shown
 */
void write_press(calc::StandardOutput& out, const std::string& result) {
    std::ostream& t = out.trace();
    t << "Expression: " << ' ' << "12+3*4-5/(6+7)" << '\n';
    t << "CREATED CALCULATOR\n";
    t << "TOKENIZED\n";
    for (const char* token : {"12", "+", "3", "*", "4", "-"}) t << "TOKENS: " << ' ' << token << '\n';
    t << "CONVERTED TO POSTFIX: " << ' ' << "12 3 4 * + 5 6 7 + / -" << '\n';
    t << "EVALUATED\n";
    t << "RESULT: " << ' ' << result << '\n';
    out.end_press();
}

/**
 * @brief Times a press to a pipe that a reader keeps empty (the reading is not timed).
 * @param result the RESULT line's value
 */
void to_read_pipe(benchmark::State& state, const std::string& result) {
    BenchPipe pipe(1 << 20);
    calc::StandardOutput out("bench", pipe.write_end, pipe.write_end);
    std::size_t presses = 0;
    for (auto _ : state) {
        write_press(out, result);
        if (++presses % 64 == 0) {
            state.PauseTiming();
            pipe.empty();
            state.ResumeTiming();
        }
    }
    if (out.trace_writer().pending_bytes() != 0 || out.trace_writer().loss().lines != 0) {
        state.SkipWithError("the reader fell behind");
    }
}

/** @brief A typical press's trace through the stream to /dev/null: the writer's own cost. */
void BM_TypicalPressToDevNull(benchmark::State& state) {
    const int null = ::open("/dev/null", O_WRONLY);
    {
        calc::StandardOutput out("bench", null, null);
        for (auto _ : state) write_press(out, "59.61538461538461");
    }
    ::close(null);
}
BENCHMARK(BM_TypicalPressToDevNull);

/** @brief A typical press's trace to a pipe that is read. */
void BM_TypicalPressToPipe(benchmark::State& state) {
    to_read_pipe(state, "59.61538461538461");
}
BENCHMARK(BM_TypicalPressToPipe);

/** @brief A press whose result has 4300 digits, to a pipe that is read. */
void BM_LongResultPressToPipe(benchmark::State& state) {
    to_read_pipe(state, std::string(kLongResultDigits, '7'));
}
BENCHMARK(BM_LongResultPressToPipe);

/**
 * @brief Presses while nobody reads the pipe.
 * @details Arg 0: the backlog is below the bound, so each press is kept (it
 *          grows until the bound, then the pipe is emptied untimed). Arg 1: the
 *          backlog is at the bound, so each press is dropped and counted.
 *          Presses have a 4300-digit result, the largest trace.
 */
void BM_StalledReaderPress(benchmark::State& state) {
    const bool at_bound = state.range(0) == 1;
    const std::string result(kLongResultDigits, '7');
    BenchPipe pipe(1 << 16);
    calc::StandardOutput out("bench", pipe.write_end, pipe.write_end);
    calc::NonBlockingWriter& writer = out.trace_writer();
    const auto fill = [&] {
        while (writer.loss().lines == 0) write_press(out, result);
    };
    const auto empty = [&] {
        while (writer.wants_writable()) {
            pipe.empty();
            writer.on_writable();
        }
        pipe.empty();
    };
    if (at_bound) fill();
    CallTimes slowest;
    for (auto _ : state) {
        slowest.time([&] { write_press(out, result); });
        if (!at_bound && writer.pending_bytes() + kLongResultDigits + 400 > calc::kPendingBound) {
            state.PauseTiming();
            empty();
            state.ResumeTiming();
        }
    }
    slowest.report(state);
    state.counters["pending_MiB"] = static_cast<double>(writer.pending_bytes()) / (1 << 20);
    if (!at_bound && writer.loss().lines != 0) state.SkipWithError("lines were dropped below the bound");
    empty();
    out.set_watch({});
}
BENCHMARK(BM_StalledReaderPress)->ArgName("at_bound")->Arg(0)->Arg(1);

/**
 * @brief One writable event with a full backlog: the pipe takes 64 KiB from a 4 MiB buffer.
 * @details What the event loop spends per event while a slow reader catches up.
 */
void BM_WritableEventWithFullBacklog(benchmark::State& state) {
    BenchPipe pipe(1 << 16);
    calc::StandardOutput out("bench", pipe.write_end, pipe.write_end);
    calc::NonBlockingWriter& writer = out.trace_writer();
    const std::string result(kLongResultDigits, '7');
    CallTimes slowest;
    for (auto _ : state) {
        state.PauseTiming();
        while (writer.pending_bytes() + 2 * (kLongResultDigits + 400) < calc::kPendingBound) write_press(out, result);
        pipe.empty();
        state.ResumeTiming();
        slowest.time([&] { writer.on_writable(); });
    }
    slowest.report(state);
}
BENCHMARK(BM_WritableEventWithFullBacklog);

}  // namespace
