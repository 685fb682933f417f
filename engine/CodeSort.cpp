#include "CodeSort.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "BigBuffer.h"

namespace CodeSort {

namespace {

using Code = unsigned long long;

// Below this the threads cost more than they save.
constexpr std::size_t parallelFrom = 1 << 16;

unsigned threadCount(std::size_t n)
{
    if (n < parallelFrom)
        return 1;
    const unsigned cores = std::thread::hardware_concurrency();
    return std::max(1u, std::min(cores, 8u));
}

// Runs work(t) for t in [0, threads) on that many threads, the caller's being one of them.
template <typename Work> void parallel(unsigned threads, const Work& work)
{
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back([&work, t] { work(t); });
    work(0);
    for (std::thread& h : helpers)
        h.join();
}

// LSD radix sort of keys (code - low) over their low `bits` bits; data and scratch are the same
// size. Returns which of the two holds the result.
Code* sortBucket(Code* data, Code* scratch, std::size_t n, Code low, int bits)
{
    if (n < 2 || bits <= 0)
        return data;
    if (n <= 64) {
        std::sort(data, data + n);
        return data;
    }
    const int passes = (bits + 7) / 8;
    const int digitBits = (bits + passes - 1) / passes;
    const std::size_t buckets = std::size_t(1) << digitBits;
    const Code mask = buckets - 1;
    std::size_t count[256];
    Code* from = data;
    Code* to = scratch;
    for (int p = 0; p < passes; ++p) {
        const int shift = p * digitBits;
        std::fill(count, count + buckets, 0);
        for (std::size_t i = 0; i < n; ++i)
            ++count[((from[i] - low) >> shift) & mask];
        std::size_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            const std::size_t c = count[b];
            count[b] = sum;
            sum += c;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const Code code = from[i];
            to[count[((code - low) >> shift) & mask]++] = code;
        }
        std::swap(from, to);
    }
    return from;
}

} // namespace

void sort(Code* codes, std::size_t n)
{
    if (n < 2)
        return;
    if (n < 1024) {
        std::sort(codes, codes + n);
        return;
    }
    const auto [lowIt, highIt] = std::minmax_element(codes, codes + n);
    const Code low = *lowIt;
    const Code span = *highIt - low;
    if (span == 0)
        return;
    int bits = 0;
    while (bits < 64 && (span >> bits) != 0)
        ++bits;
    // About 4K codes a bucket: 32 KB, at home in the first-level cache.
    int topBits = 0;
    while (topBits < bits && (n >> (topBits + 12)) != 0)
        ++topBits;
    topBits = std::max(1, std::min(topBits, std::min(bits, 16)));
    const int restBits = bits - topBits;
    const std::size_t buckets = std::size_t(1) << topBits;

    const unsigned threads = threadCount(n);
    BigBuffer<Code> scratch(n);
    Code* out = scratch.data();

    // Each thread counts its slice, then scatters it to its own offsets within each bucket.
    std::vector<std::vector<std::size_t>> counts(threads, std::vector<std::size_t>(buckets, 0));
    const std::size_t slice = (n + threads - 1) / threads;
    parallel(threads, [&](unsigned t) {
        const std::size_t begin = std::min(n, t * slice), end = std::min(n, begin + slice);
        std::size_t* count = counts[t].data();
        for (std::size_t i = begin; i < end; ++i)
            ++count[(codes[i] - low) >> restBits];
    });
    std::vector<std::size_t> bucketStart(buckets + 1, 0);
    {
        std::size_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b) {
            bucketStart[b] = sum;
            for (unsigned t = 0; t < threads; ++t) {
                const std::size_t c = counts[t][b];
                counts[t][b] = sum;
                sum += c;
            }
        }
        bucketStart[buckets] = sum;
    }
    parallel(threads, [&](unsigned t) {
        const std::size_t begin = std::min(n, t * slice), end = std::min(n, begin + slice);
        std::size_t* offset = counts[t].data();
        for (std::size_t i = begin; i < end; ++i) {
            const Code code = codes[i];
            out[offset[(code - low) >> restBits]++] = code;
        }
    });

    // Buckets handed out in turn; the sorted bucket goes back into codes, whose same range
    // serves as scratch.
    std::atomic<std::size_t> next{0};
    parallel(threads, [&](unsigned) {
        for (;;) {
            const std::size_t first = next.fetch_add(64);
            if (first >= buckets)
                return;
            const std::size_t last = std::min(buckets, first + 64);
            for (std::size_t b = first; b < last; ++b) {
                const std::size_t begin = bucketStart[b], size = bucketStart[b + 1] - begin;
                const Code* sorted = sortBucket(out + begin, codes + begin, size, low, restBits);
                if (sorted != codes + begin)
                    std::copy(sorted, sorted + size, codes + begin);
            }
        }
    });
}

} // namespace CodeSort
