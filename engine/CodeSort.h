#pragma once

#include <cstddef>
#include <cstdint>

// Sorts plain number codes ascending. Codes of one list span at most 37 bits and usually about
// 33 (every number starts with 1): one parallel scatter by the top bits into buckets that fit
// the cache, then a short least-significant-digit radix sort inside each bucket, the buckets
// shared between the machine's cores.
namespace CodeSort {

void sort(unsigned long long* codes, std::size_t n);

} // namespace CodeSort
