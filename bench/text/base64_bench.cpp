// Base64 of 6 to 64 B, 1 KiB, 64 KiB and 1 MiB: ours (on the path this
// processor gets) against modp_b64, OpenSSL's EVP_EncodeBlock /
// EVP_DecodeBlock and "alloc_copy", which only allocates a result of the same
// size and copies it in; every call produces an owned narrow_string (see
// anchors.h).
#include "text/base64/base64.h"

#include "anchors.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace idmint::bench {

namespace {

using codec = narrow_string (*)(const narrow_string&);

// Short inputs both in the string's inline buffer and past it, with and
// without pads.
const std::size_t sizes[] = {6, 8, 20, 32, 64, 1024, 65536, 1048576};

narrow_string bytes_of_size(std::size_t size) {
  narrow_string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 167 + 13);
  return bytes;
}

void run(benchmark::State& state, codec convert, narrow_string input, std::size_t bytes) {
  for (auto _ : state) {
    narrow_string out = convert(input);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

}  // namespace

void register_base64_benchmarks() {
  const struct {
    const char* name;
    codec encode;
    codec decode;
  } codecs[] = {
      {"idmint", base64_encode, base64_decode},
      {"modp_b64", modp_encode, modp_decode},
      {"openssl", openssl_encode, openssl_decode},
  };
  for (std::size_t size : sizes) {
    const narrow_string bytes = bytes_of_size(size);
    const narrow_string text = base64_encode(bytes);
    for (const auto& c : codecs) {
      if (c.decode(c.encode(bytes)) != bytes) std::abort();
    }
    const std::string encode = "base64_encode/" + std::to_string(size) + "/";
    const std::string decode = "base64_decode/" + std::to_string(size) + "/";
    for (const auto& c : codecs) {
      benchmark::RegisterBenchmark((encode + c.name).c_str(), run, c.encode, bytes, size);
      benchmark::RegisterBenchmark((decode + c.name).c_str(), run, c.decode, text, size);
    }
    // Given the result itself, so it makes one of the same size.
    benchmark::RegisterBenchmark((encode + "alloc_copy").c_str(), run, alloc_copy_bytes, text,
                                 size);
    benchmark::RegisterBenchmark((decode + "alloc_copy").c_str(), run, alloc_copy_bytes, bytes,
                                 size);
  }
}

void add_base64_goals(ratio_reporter& reporter) {
  for (const char* operation : {"base64_encode/", "base64_decode/"}) {
    for (std::size_t size : sizes) {
      const std::string prefix = operation + std::to_string(size);
      // Short inputs are mostly the call and the allocation, the same on
      // every side, so there the goal is only to stay ahead of modp_b64.
      reporter.add_goal(prefix, "modp_b64", size < 1024 ? 1.0 : 0.5);
      reporter.add_goal(prefix, "openssl", 1.0);
      if (size >= 1024) reporter.add_goal(prefix, "alloc_copy", 2.5);
    }
  }
}

}  // namespace idmint::bench
