// Prints the rows of src/system/registry/registry_name_case.cpp:
//   g++ -std=c++17 generate.cpp -licuuc -o generate && ./generate
//
// The registry's own upper-case table maps a UTF-16 unit only where the
// simple mappings go both ways: U is the upper case of c and c the lower case
// of U. One-way mappings (U+00B5 to U+039C, U+0131 to I, U+017F to S, final
// sigma, the title-case digraphs, the Greek symbol forms, the historic
// Cyrillic forms) are not made, and surrogates stand for themselves. With
// ICU's Unicode 15 data this gives the 1163 mappings Wine 8's registry makes.
#include <unicode/uchar.h>

#include <cstdio>
#include <vector>

namespace {

struct run {
  unsigned first, last;
  int delta;
  unsigned stride;
};

}  // namespace

int main() {
  std::vector<run> runs;
  unsigned mappings = 0;
  for (unsigned unit = 0; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const UChar32 upper = u_toupper(static_cast<UChar32>(unit));
    if (upper == static_cast<UChar32>(unit) || upper > 0xFFFF) continue;
    if (u_tolower(upper) != static_cast<UChar32>(unit)) continue;
    ++mappings;
    const int delta = static_cast<int>(upper) - static_cast<int>(unit);
    if (!runs.empty() && runs.back().delta == delta) {
      run& last = runs.back();
      const unsigned gap = unit - last.last;
      if (last.first == last.last && (gap == 1 || gap == 2)) last.stride = gap;
      if (gap == last.stride) {
        last.last = unit;
        continue;
      }
    }
    runs.push_back({unit, unit, delta, 1});
  }
  std::printf("// Unicode %s: %u mappings in %zu runs.\n", U_UNICODE_VERSION, mappings,
              runs.size());
  for (const run& r : runs) {
    std::printf("    {0x%04X, 0x%04X, %d, %u},\n", r.first, r.last, r.delta, r.stride);
  }
  return 0;
}
