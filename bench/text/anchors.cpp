// Each anchor writes into the result's own buffer (which has room for a
// terminating zero) sized by the library's own bound, and trims it to the
// length it reports; utfcpp appends to a result reserved at that bound.
#include "anchors.h"

#include <modp_b64.h>
#include <openssl/evp.h>
#include <unicode/ustring.h>
#include <utf8cpp/utf8.h>

#include <iterator>
#include <string>

namespace idmint::bench {

narrow_string modp_encode(const narrow_string& bytes) {
  narrow_string text(modp_b64_encode_len(bytes.size()) - 1, '\0');
  text.resize(modp_b64_encode(&text[0], bytes.data(), bytes.size()));
  return text;
}

narrow_string modp_decode(const narrow_string& text) {
  narrow_string bytes(modp_b64_decode_len(text.size()), '\0');
  const std::size_t length = modp_b64_decode(&bytes[0], text.data(), text.size());
  bytes.resize(length == static_cast<std::size_t>(-1) ? 0 : length);
  return bytes;
}

narrow_string openssl_encode(const narrow_string& bytes) {
  narrow_string text((bytes.size() + 2) / 3 * 4, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&text[0]),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

narrow_string openssl_decode(const narrow_string& text) {
  narrow_string bytes(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&bytes[0]),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  // EVP_DecodeBlock counts the pad characters' bytes too.
  std::size_t pads = 0;
  while (pads < 2 && pads < text.size() && text[text.size() - 1 - pads] == '=') ++pads;
  bytes.resize(length < 0 ? 0 : static_cast<std::size_t>(length) - pads);
  return bytes;
}

narrow_string alloc_copy_bytes(const narrow_string& result) {
  return narrow_string(result.data(), result.size());
}

// UTF anchors.

wide_string icu_to_utf16(const char* text) {
  wide_string out(std::char_traits<char>::length(text), u'\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strFromUTF8(&out[0], static_cast<int32_t>(out.size()), &length, text, -1, &error);
  out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
  return out;
}

narrow_string icu_to_utf8(const wide_char* text) {
  narrow_string out(3 * std::char_traits<wide_char>::length(text), '\0');
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  u_strToUTF8(&out[0], static_cast<int32_t>(out.size()), &length, text, -1, &error);
  out.resize(U_SUCCESS(error) ? static_cast<std::size_t>(length) : 0);
  return out;
}

wide_string utfcpp_to_utf16(const char* text) {
  const std::size_t length = std::char_traits<char>::length(text);
  wide_string out;
  out.reserve(length);
  utf8::utf8to16(text, text + length, std::back_inserter(out));
  return out;
}

narrow_string utfcpp_to_utf8(const wide_char* text) {
  const std::size_t length = std::char_traits<wide_char>::length(text);
  narrow_string out;
  out.reserve(3 * length);
  utf8::utf16to8(text, text + length, std::back_inserter(out));
  return out;
}

wide_string alloc_copy(const wide_string& result) {
  return wide_string(result.data(), result.size());
}

narrow_string alloc_copy(const narrow_string& result) {
  return narrow_string(result.data(), result.size());
}

}  // namespace idmint::bench
