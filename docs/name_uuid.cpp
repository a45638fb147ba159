// SPDX-License-Identifier: MIT
// SHA-1 (FIPS 180-4) over the namespace and the name, cut to a version 5 UUID.
#include "name_uuid.h"

#include <stdint.h>

#include <array>
#include <vector>

namespace modeldoc {
namespace {

// 6ba7b811-9dad-11d1-80b4-00c04fd430c8, the URL namespace of RFC 4122.
const uint8_t kUrlNamespace[16] = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                   0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};

// Derives a UUID from a name alone, so the same text gives the same UUID on every run. nameUuid()
// hashes the namespace followed by the name with sha1() and formats the first 16 of the 20 digest
// bytes. rotl() serves the hash; its n must lie between 1 and 31, since a shift by 32 is
// undefined.
uint32_t rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

std::array<uint8_t, 20> sha1(std::vector<uint8_t> data)
{
    uint32_t h[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    // Taken before the padding, which the recorded length must not count.
    const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
    data.push_back(0x80);
    // Leaves the last 8 bytes of a block for the length. Data of 3 bytes is filled to 56 and ends
    // at 64; data of 56 bytes is already past that point with its 0x80, so it is filled to 120 and
    // ends at 128.
    while (data.size() % 64 != 56)
        data.push_back(0);
    for (int i = 7; i >= 0; --i)
        data.push_back(static_cast<uint8_t>(bits >> (i * 8)));
    for (size_t block = 0; block < data.size(); block += 64) {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t) {
            const uint8_t *p = &data[block + 4 * t];
            w[t] = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        }
        for (int t = 16; t < 80; ++t)
            w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int t = 0; t < 80; ++t) {
            uint32_t f, k;
            if (t < 20) {
                f = (b & c) | (~b & d), k = 0x5a827999;
            } else if (t < 40) {
                f = b ^ c ^ d, k = 0x6ed9eba1;
            } else if (t < 60) {
                f = (b & c) | (b & d) | (c & d), k = 0x8f1bbcdc;
            } else {
                f = b ^ c ^ d, k = 0xca62c1d6;
            }
            // Computed before the shift below, which overwrites the values it reads.
            uint32_t next = rotl(a, 5) + f + e + k + w[t];
            e = d, d = c, c = rotl(b, 30), b = a, a = next;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::array<uint8_t, 20> digest;
    for (int i = 0; i < 20; ++i)
        digest[i] = static_cast<uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
    return digest;
}

} // namespace

std::string nameUuid(const std::string &name)
{
    std::vector<uint8_t> data(kUrlNamespace, kUrlNamespace + 16);
    data.insert(data.end(), name.begin(), name.end());
    std::array<uint8_t, 20> d = sha1(data);
    // Sets the version in the high half and keeps the low half: 0xab becomes 0x5b.
    d[6] = static_cast<uint8_t>((d[6] & 0x0f) | 0x50);
    // Sets the top two bits to 10, the variant: 0xff becomes 0xbf.
    d[8] = static_cast<uint8_t>((d[8] & 0x3f) | 0x80);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kHex[d[i] >> 4];
        out += kHex[d[i] & 15];
    }
    return out;
}

} // namespace modeldoc
