// The vector loops of the Base64 codec, one file per instruction set
// extension, each compiled for its extension alone and called only when the
// processor has it (see base64_paths.h). They do the bulk; the portable code
// in base64.cpp sizes the result and does the ends.
#pragma once

#include <cstddef>

namespace idmint::base64_kernels {

// Encode whole groups of three from the start of the n bytes at in, reading
// nothing past them, and write four characters for each to out. Return the
// bytes consumed, a multiple of 3 that may be less than n rounded down.
std::size_t encode_ssse3(const unsigned char* in, std::size_t n, char* out);
std::size_t encode_avx2(const unsigned char* in, std::size_t n, char* out);
std::size_t encode_avx512(const unsigned char* in, std::size_t n, char* out);

// Decode groups of four alphabet characters from the start of the n
// characters at in, writing three bytes for each to out. Stop before the
// first block that holds any other character ('=' included), which the
// caller decodes by the general rules, and return the characters consumed, a
// multiple of 4. Past the groups decoded, a kernel may have written anything
// to the bytes of the n / 4 groups given (the caller writes them all again)
// and zeros after them, but nothing at or past out + room.
std::size_t decode_ssse3(const unsigned char* in, std::size_t n, char* out, std::size_t room);
std::size_t decode_avx2(const unsigned char* in, std::size_t n, char* out, std::size_t room);
std::size_t decode_avx512(const unsigned char* in, std::size_t n, char* out, std::size_t room);

}  // namespace idmint::base64_kernels
