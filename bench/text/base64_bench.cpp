// Base64 of 6 B, 20 B, 1 KiB and 64 KiB: ours against modp_b64 and OpenSSL's
// EVP_EncodeBlock / EVP_DecodeBlock, every call producing an owned
// narrow_string (see anchors.h).
#include "util/text/base64.h"

#include "anchors.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace idmint::bench {

namespace {

using codec = narrow_string (*)(const narrow_string&);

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
  for (std::size_t size : {6u, 20u, 1024u, 65536u}) {
    const narrow_string bytes = bytes_of_size(size);
    const narrow_string text = base64_encode(bytes);
    for (const auto& c : codecs) {
      if (c.decode(c.encode(bytes)) != bytes) std::abort();
    }
    for (const auto& c : codecs) {
      const std::string name = "base64_encode/" + std::to_string(size) + "/" + c.name;
      benchmark::RegisterBenchmark(name.c_str(), run, c.encode, bytes, size);
    }
    for (const auto& c : codecs) {
      const std::string name = "base64_decode/" + std::to_string(size) + "/" + c.name;
      benchmark::RegisterBenchmark(name.c_str(), run, c.decode, text, size);
    }
  }
}

}  // namespace idmint::bench
