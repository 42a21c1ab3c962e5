// Reference numbers chosen against hashing, shared by the grouping tests and
// the grouping benchmark. Header-only.
#pragma once

#include <cstdint>
#include <vector>

// count distinct references (count <= 65536) whose multiplicative hash
// (key * 2654435761, folded by h ^ (h >> 16)) ends in the same 16 bits: one
// bucket of a table of 2^16 slots, two of 2^17. The input that makes hashed
// grouping quadratic.
inline std::vector<int> oneBucketReferences(int count)
{
    uint32_t inverse = 2654435761u; // Newton steps to the inverse mod 2^32
    for (int i = 0; i < 5; i++)
        inverse *= 2 - 2654435761u * inverse;
    std::vector<int> refs;
    for (int i = 0; i < count; i++) {
        uint32_t h = ((uint32_t)i << 16) | 12345u;
        h ^= h >> 16; // h ^ (h >> 16) is its own inverse
        refs.push_back((int)(h * inverse));
    }
    return refs;
}
