// UTF-8 <-> UTF-16 of zero-terminated text: ours against ICU
// (u_strFromUTF8 / u_strToUTF8), utfcpp, and allocating a result of the same
// size and copying it in ("alloc_copy"), every call producing an owned string
// of the module's string types (see anchors.h). Texts of 8 and 64 characters
// and of 1 KiB to 1 MiB of UTF-8, plain ASCII, mixed (Latin, Greek, Japanese
// and emoji: one to four bytes per character) and Japanese prose. Each row
// also shows the block its result holds against the result's size
// ("block/result").
#include "text/utf/utf_conversion.h"

#include "anchors.h"

#include "support/code_point_text.h"
#include "support/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace idmint::bench {

namespace {

struct sample {
  narrow_string utf8;
  wide_string utf16;
};

using test::append_utf16;
using test::append_utf8;

// `characters` code points, or as many as fill `bytes` of UTF-8.
sample make_sample(std::u32string_view pattern, std::size_t characters, std::size_t bytes) {
  sample s;
  for (std::size_t i = 0; s.utf8.size() < bytes && i < characters; ++i) {
    const char32_t cp = pattern[i % pattern.size()];
    append_utf8(s.utf8, cp);
    append_utf16(s.utf16, cp);
  }
  return s;
}

constexpr std::u32string_view ascii_pattern =
    U"The quick brown fox jumps over the lazy dog, 0123456789. ";
constexpr std::u32string_view mixed_pattern =
    U"Gr\u00FC\u00DFe, \u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC \u65E5\u672C\u8A9E "
    U"\U0001F600 caf\u00E9 ";
// Japanese prose: three bytes a character, punctuation included.
constexpr std::u32string_view cjk_pattern =
    U"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u66F8\u304F\u3002\u4ECA\u65E5\u306F"
    U"\u5929\u6C17\u304C\u826F\u3044\u3001\u6563\u6B69\u306B\u884C\u304D\u307E\u3059\u3002";

using to_utf16 = wide_string (*)(const sample&);
using to_utf8 = narrow_string (*)(const sample&);

template <typename String>
void count_block(benchmark::State& state, const String& out) {
  state.counters["block/result"] =
      out.empty() ? 0.0 : static_cast<double>(out.capacity() + 1) / static_cast<double>(out.size());
}

void run_to_utf16(benchmark::State& state, to_utf16 convert, const sample* s) {
  for (auto _ : state) {
    wide_string out = convert(*s);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s->utf8.size()));
  count_block(state, convert(*s));
}

void run_to_utf8(benchmark::State& state, to_utf8 convert, const sample* s) {
  for (auto _ : state) {
    narrow_string out = convert(*s);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s->utf8.size()));
  count_block(state, convert(*s));
}

// The converters in one shape: from the sample to an owned result.
template <wide_string (*convert)(const char*)>
wide_string from_utf8(const sample& s) {
  return convert(s.utf8.c_str());
}
template <narrow_string (*convert)(const wide_char*)>
narrow_string from_utf16(const sample& s) {
  return convert(s.utf16.c_str());
}
wide_string copy_utf16(const sample& s) {
  return alloc_copy(s.utf16);
}
narrow_string copy_utf8(const sample& s) {
  return alloc_copy(s.utf8);
}

}  // namespace

void register_utf_benchmarks() {
  struct named_sample {
    const char* name;
    sample text;
  };
  static const named_sample samples[] = {
      {"ascii_short/8", make_sample(ascii_pattern, 8, SIZE_MAX)},
      {"ascii_short/64", make_sample(ascii_pattern, 64, SIZE_MAX)},
      {"ascii/1KiB", make_sample(ascii_pattern, SIZE_MAX, 1024)},
      {"ascii/16KiB", make_sample(ascii_pattern, SIZE_MAX, 16384)},
      {"ascii/64KiB", make_sample(ascii_pattern, SIZE_MAX, 65536)},
      {"ascii/1MiB", make_sample(ascii_pattern, SIZE_MAX, 1048576)},
      {"mixed/8", make_sample(mixed_pattern, 8, SIZE_MAX)},
      {"mixed/64", make_sample(mixed_pattern, 64, SIZE_MAX)},
      {"mixed/1KiB", make_sample(mixed_pattern, SIZE_MAX, 1024)},
      {"mixed/16KiB", make_sample(mixed_pattern, SIZE_MAX, 16384)},
      {"mixed/64KiB", make_sample(mixed_pattern, SIZE_MAX, 65536)},
      {"mixed/1MiB", make_sample(mixed_pattern, SIZE_MAX, 1048576)},
      {"cjk/1KiB", make_sample(cjk_pattern, SIZE_MAX, 1024)},
      {"cjk/64KiB", make_sample(cjk_pattern, SIZE_MAX, 65536)},
      {"cjk/1MiB", make_sample(cjk_pattern, SIZE_MAX, 1048576)},
  };
  const struct {
    const char* name;
    to_utf16 utf16;
    to_utf8 utf8;
  } converters[] = {
      {"idmint", from_utf8<utf8_to_utf16>, from_utf16<utf16_to_utf8>},
      {"icu", from_utf8<icu_to_utf16>, from_utf16<icu_to_utf8>},
      {"utfcpp", from_utf8<utfcpp_to_utf16>, from_utf16<utfcpp_to_utf8>},
      {"alloc_copy", copy_utf16, copy_utf8},
  };
  for (const named_sample& s : samples) {
    for (const auto& c : converters) {
      if (c.utf16(s.text) != s.text.utf16 || c.utf8(s.text) != s.text.utf8) std::abort();
    }
    for (const auto& c : converters) {
      const std::string name = std::string("utf8_to_utf16/") + s.name + "/" + c.name;
      benchmark::RegisterBenchmark(name.c_str(), run_to_utf16, c.utf16, &s.text);
    }
    for (const auto& c : converters) {
      const std::string name = std::string("utf16_to_utf8/") + s.name + "/" + c.name;
      benchmark::RegisterBenchmark(name.c_str(), run_to_utf8, c.utf8, &s.text);
    }
  }
}

void add_utf_goals(ratio_reporter& reporter) {
  for (const char* direction : {"utf8_to_utf16/", "utf16_to_utf8/"}) {
    const std::string d = direction;
    for (const char* text : {"ascii_short/", "mixed/8", "mixed/64", "ascii/"}) {
      reporter.add_goal(d + text, "icu", 1.0);
      reporter.add_goal(d + text, "utfcpp", 1.0);
    }
    for (const char* text : {"mixed/1KiB", "mixed/16KiB", "mixed/64KiB", "mixed/1MiB", "cjk/"}) {
      reporter.add_goal(d + text, "icu", 0.75);
      reporter.add_goal(d + text, "utfcpp", 1.0);
    }
    // A result sized first costs a counting pass over the text before the
    // converting one, where a copy reads once: against the copy, goals only
    // while the text stays in the nearer caches (README, "Benchmark goals").
    const bool from_utf8 = d == "utf8_to_utf16/";
    for (const char* text : {"ascii/1KiB", "ascii/16KiB"}) {
      if (!from_utf8 && std::string(text) != "ascii/1KiB") continue;
      reporter.add_goal(d + text, "icu", 1.0);
      reporter.add_goal(d + text, "utfcpp", 1.0);
      reporter.add_goal(d + text, "alloc_copy", from_utf8 ? 1.5 : 2.0);
    }
  }
}

}  // namespace idmint::bench
