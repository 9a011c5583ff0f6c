// Integers to decimal text, each producing an owned narrow_string: ours
// against std::to_chars into a stack buffer copied into a narrow_string,
// made an out-of-line call as ours is. One iteration converts 1024 values
// whose digit counts are spread evenly.
#include "text/numbers/decimal_text.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace idmint::bench {

namespace {

template <typename T>
std::vector<T> values_of() {
  std::mt19937_64 random(12345);
  std::vector<T> values(1024);
  const int digits = std::numeric_limits<T>::digits10;
  for (T& v : values) {
    using U = std::make_unsigned_t<T>;
    U limit = 1;
    for (int d = static_cast<int>(random() % digits) + 1; d > 0; --d) limit *= 10;
    v = static_cast<T>(random() % limit);
    if (std::is_signed_v<T> && (random() & 1)) v = static_cast<T>(-v);
  }
  return values;
}

template <typename T>
void to_string_ours(benchmark::State& state) {
  const std::vector<T> values = values_of<T>();
  for (auto _ : state) {
    for (T v : values) {
      narrow_string text = number_to_string(v);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

template <typename T>
[[gnu::noinline]] narrow_string via_to_chars(T value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return narrow_string(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

template <typename T>
void to_string_to_chars(benchmark::State& state) {
  const std::vector<T> values = values_of<T>();
  for (auto _ : state) {
    for (T v : values) {
      narrow_string text = via_to_chars(v);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values.size()));
}

template <typename T>
void register_type(const char* type) {
  const std::string name = std::string("to_string/") + type;
  benchmark::RegisterBenchmark((name + "/idmint").c_str(), to_string_ours<T>);
  benchmark::RegisterBenchmark((name + "/to_chars").c_str(), to_string_to_chars<T>);
}

}  // namespace

void register_decimal_benchmarks() {
  register_type<std::int32_t>("int32");
  register_type<std::uint32_t>("uint32");
  register_type<std::int64_t>("int64");
  register_type<std::uint64_t>("uint64");
}

}  // namespace idmint::bench
