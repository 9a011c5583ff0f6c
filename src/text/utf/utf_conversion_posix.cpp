#include "text/utf/utf_conversion.h"

#include "platform/processor_features.h"
#include "text/utf/utf_conversion_paths.h"
#include "text/utf/utf_scalar.h"
#include "text/vector_dispatch.h"

#include <cstring>

// A transcoder of our own stands in for the Windows conversions (see the
// header). Each conversion counts its result first and converts straight into
// a result of exactly that size, through the widest path the processor runs.

namespace idmint {

namespace utf {

const paths& paths_for(std::uint32_t features) {
#if defined(__x86_64__) || defined(__i386__)
  using namespace platform;
  const auto has = [features](std::uint32_t wanted) { return (features & wanted) == wanted; };
  const std::uint32_t avx512 = feature_avx512f | feature_avx512bw | feature_avx2;
  if (has(avx512 | feature_avx512vbmi | feature_avx512vbmi2 | feature_bmi2)) {
    return avx512_vbmi2_paths;
  }
  if (has(avx512)) return avx512_paths;
  if (has(feature_avx2)) return avx2_paths;
  if (has(feature_ssse3 | feature_sse41)) return sse41_paths;
#else
  static_cast<void>(features);
#endif
  return scalar_paths;
}

namespace {
vector_dispatch<paths> dispatch(paths_for);
}  // namespace

const paths& active_paths() {
  return dispatch.paths();
}

}  // namespace utf

const char* utf_conversion_path(std::uint32_t features) {
  return utf::paths_for(features).name;
}

const char* utf_conversion_active_path() {
  return utf::active_paths().name;
}

void utf_conversion_reread_features() {
  utf::dispatch.reread();
}

wide_string utf8_to_utf16(const char* text) {
  if (text == nullptr) return {};
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  // A short text in one pass into scratch units (one unit a byte at most),
  // then into a result of exactly their size: every path gives the scalar
  // path's result, and here the measuring pass would cost more than it saves.
  constexpr std::size_t short_text = 32;
  const std::size_t short_length = ::strnlen(text, short_text + 1);
  if (short_length <= short_text) {
    char16_t scratch[short_text];
    return wide_string(scratch, utf::scalar_to_utf16(s, short_length, scratch));
  }
  const utf::paths& path = utf::active_paths();
  std::size_t length = 0, units = 0;
  if (path.measure_utf8(s, &length, &units)) {
    if (units == length) return path.widen_ascii(s, length);
    wide_string result(units, u'\0');
    if (path.to_utf16(s, length, &result[0], units)) return result;
  } else {
    length = std::strlen(text);
  }
  // Ill-formed text, counted again by the rule for it; either way the one
  // block is exactly the result's size.
  wide_string result(utf::scalar_count_utf16(s, length), u'\0');
  if (!result.empty()) utf::scalar_to_utf16(s, length, &result[0]);
  return result;
}

narrow_string utf16_to_utf8(const wide_char* text) {
  if (text == nullptr) return {};
  // A short text in one pass into scratch bytes (three a unit at most), as
  // for UTF-8 above.
  constexpr std::size_t short_text = 16;
  std::size_t short_length = 0;
  while (short_length <= short_text && text[short_length] != 0) ++short_length;
  if (short_length <= short_text) {
    char scratch[3 * short_text];
    return narrow_string(scratch, utf::encode_range(text, text + short_length, scratch));
  }
  const utf::paths& path = utf::active_paths();
  std::size_t length = 0;
  const std::size_t bytes = path.measure_utf16(text, &length);
  if (length == 0) return {};
  // One byte a unit only when every unit is ASCII.
  if (bytes == length) return path.narrow_ascii(text, length);
  narrow_string result(bytes, '\0');
  path.to_utf8(text, length, &result[0], bytes);
  return result;
}

}  // namespace idmint
