// Checked decimal parsing of 1024 texts per iteration: ours against
// std::from_chars and strtol / strtoul / strtoll / strtoull, each anchor
// wrapped to the same contract (whole text, range of the result type) and
// raising the same number_error on rejection, so both sides pay the same
// exception cost. "valid" texts all convert; "reject" texts mix a bad
// character, an overflow and blank text.
#include "text/numbers/checked_numbers.h"
#include "text/numbers/decimal_text.h"
#include "text/numbers/number_error.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace idmint::bench {

namespace {

template <typename T>
std::vector<narrow_string> valid_texts() {
  std::mt19937_64 random(777);
  std::vector<narrow_string> texts;
  const int digits = std::numeric_limits<T>::digits10;
  for (int i = 0; i < 1024; ++i) {
    using U = std::make_unsigned_t<T>;
    U limit = 1;
    for (int d = static_cast<int>(random() % digits) + 1; d > 0; --d) limit *= 10;
    T v = static_cast<T>(random() % limit);
    if (std::is_signed_v<T> && (random() & 1)) v = static_cast<T>(-v);
    texts.push_back(number_to_string(v));
  }
  return texts;
}

std::vector<narrow_string> rejected_texts() {
  const char* forms[] = {"12x4", "99999999999999999999", " ", "7 "};
  std::vector<narrow_string> texts;
  for (int i = 0; i < 1024; ++i) texts.emplace_back(forms[i % 4]);
  return texts;
}

// Out of line, as each of ours is a call into the library.
template <typename T>
[[gnu::noinline]] T via_from_chars(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  T value{};
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec == std::errc::result_out_of_range) raise_overflow(text);
  if (result.ec != std::errc() || result.ptr != end) raise_non_numeric(text);
  return value;
}

template <typename T>
[[gnu::noinline]] T via_strtol(const narrow_string& text) {
  if (text.empty()) raise_empty_number(text);
  char* stop = nullptr;
  errno = 0;
  if constexpr (std::is_signed_v<T>) {
    const long long value = std::strtoll(text.c_str(), &stop, 10);
    if (errno == ERANGE || value < std::numeric_limits<T>::min() ||
        value > std::numeric_limits<T>::max())
      raise_overflow(text);
    if (stop != text.data() + text.size()) raise_non_numeric(text);
    return static_cast<T>(value);
  } else {
    const unsigned long long value = std::strtoull(text.c_str(), &stop, 10);
    if (errno == ERANGE || value > std::numeric_limits<T>::max()) raise_overflow(text);
    if (stop != text.data() + text.size()) raise_non_numeric(text);
    return static_cast<T>(value);
  }
}

template <typename T, T (*Parse)(const narrow_string&)>
void parse_all(benchmark::State& state, bool valid) {
  const std::vector<narrow_string> texts = valid ? valid_texts<T>() : rejected_texts();
  for (auto _ : state) {
    for (const narrow_string& text : texts) {
      try {
        benchmark::DoNotOptimize(Parse(text));
      } catch (const std::exception& error) {
        benchmark::DoNotOptimize(error.what());
      }
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}

template <typename T, T (*Ours)(const narrow_string&)>
void register_type(const char* type) {
  for (bool valid : {true, false}) {
    const std::string name = std::string("parse/") + type + (valid ? "/valid" : "/reject");
    benchmark::RegisterBenchmark((name + "/idmint").c_str(), parse_all<T, Ours>, valid);
    benchmark::RegisterBenchmark((name + "/from_chars").c_str(), parse_all<T, via_from_chars<T>>,
                                 valid);
    benchmark::RegisterBenchmark((name + "/strtol").c_str(), parse_all<T, via_strtol<T>>, valid);
  }
}

}  // namespace

void register_parse_benchmarks() {
  register_type<std::int32_t, string_to_int32_checked>("int32");
  register_type<std::uint32_t, string_to_uint32_checked>("uint32");
  register_type<std::int64_t, string_to_int64_checked>("int64");
  register_type<std::uint64_t, string_to_uint64_checked>("uint64");
}

}  // namespace idmint::bench
