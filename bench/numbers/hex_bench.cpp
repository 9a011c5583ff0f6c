// Bytes to hex text, each producing an owned narrow_string of the digits:
// ours, modp_b16 (written into the string's buffer) and a plain loop over a
// 16-entry digit table. Sizes: a hardware address, a digest, 1 KiB, 64 KiB.
#include "text/numbers/hex_text.h"

#include <benchmark/benchmark.h>
#include <modp_b16.h>

#include <cstdint>
#include <string>
#include <vector>

namespace idmint::bench {

namespace {

std::vector<std::uint8_t> input_of(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return bytes;
}

void hex_ours(benchmark::State& state, std::size_t size) {
  const std::vector<std::uint8_t> bytes = input_of(size);
  for (auto _ : state) {
    narrow_string text = bytes_to_hex(bytes.data(), static_cast<std::uint32_t>(size));
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void hex_modp(benchmark::State& state, std::size_t size) {
  const std::vector<std::uint8_t> bytes = input_of(size);
  for (auto _ : state) {
    // The string's own buffer has room for modp's terminating zero.
    narrow_string text(2 * size, '\0');
    modp_b16_encode(&text[0], reinterpret_cast<const char*>(bytes.data()), size);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void hex_table16(benchmark::State& state, std::size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  const std::vector<std::uint8_t> bytes = input_of(size);
  for (auto _ : state) {
    narrow_string text(2 * size, '\0');
    char* out = &text[0];
    for (std::size_t i = 0; i < size; ++i) {
      out[2 * i] = digits[bytes[i] >> 4];
      out[2 * i + 1] = digits[bytes[i] & 15];
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

}  // namespace

void register_hex_benchmarks() {
  for (std::size_t size : {6u, 20u, 1024u, 65536u}) {
    const std::string name = "hex/" + std::to_string(size);
    benchmark::RegisterBenchmark((name + "/idmint").c_str(), hex_ours, size);
    benchmark::RegisterBenchmark((name + "/modp_b16").c_str(), hex_modp, size);
    benchmark::RegisterBenchmark((name + "/table16").c_str(), hex_table16, size);
  }
}

}  // namespace idmint::bench
