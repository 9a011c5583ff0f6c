#include "text/numbers/decimal_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace idmint {

namespace {

// "00" to "99", so each division by 100 yields two digits at once.
struct digit_pairs {
  char text[100][2];
};

constexpr digit_pairs make_pairs() {
  digit_pairs pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs.text[i][0] = static_cast<char>('0' + i / 10);
    pairs.text[i][1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}

constexpr digit_pairs pairs = make_pairs();

// Room for 20 digits and a sign.
constexpr int buffer_size = 21;

// Writes the digits of value so that they end at end; returns their start.
// U is the narrowest unsigned type holding the value, so 32-bit values never
// pay for 64-bit division on a 32-bit target.
template <typename U>
char* write_digits(U value, char* end) {
  char* p = end;
  while (value >= 100) {
    const unsigned pair = static_cast<unsigned>(value % 100);
    value /= 100;
    p -= 2;
    std::memcpy(p, pairs.text[pair], 2);
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, pairs.text[value], 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  return p;
}

template <typename U>
narrow_string unsigned_text(U value) {
  char buffer[buffer_size];
  char* end = buffer + buffer_size;
  char* start = write_digits(value, end);
  return narrow_string(start, static_cast<std::size_t>(end - start));
}

// The magnitude is taken in unsigned arithmetic, so the minimum of each
// width is written exactly.
template <typename S>
narrow_string signed_text(S value) {
  using U = std::make_unsigned_t<S>;
  char buffer[buffer_size];
  char* end = buffer + buffer_size;
  const U magnitude =
      value < 0 ? static_cast<U>(U(0) - static_cast<U>(value)) : static_cast<U>(value);
  char* start = write_digits(magnitude, end);
  if (value < 0) *--start = '-';
  return narrow_string(start, static_cast<std::size_t>(end - start));
}

// Each C++ type at its own width, computed in the fixed-width type of that size.
template <typename T>
narrow_string text_of(T value) {
  if constexpr (std::is_signed_v<T>) {
    if constexpr (sizeof(T) <= 4) {
      return signed_text<std::int32_t>(value);
    } else {
      return signed_text<std::int64_t>(value);
    }
  } else {
    if constexpr (sizeof(T) <= 4) {
      return unsigned_text<std::uint32_t>(value);
    } else {
      return unsigned_text<std::uint64_t>(value);
    }
  }
}

}  // namespace

narrow_string number_to_string(char value) {
  return text_of(static_cast<signed char>(value));
}
narrow_string number_to_string(signed char value) {
  return text_of(value);
}
narrow_string number_to_string(unsigned char value) {
  return text_of(value);
}
narrow_string number_to_string(short value) {
  return text_of(value);
}
narrow_string number_to_string(unsigned short value) {
  return text_of(value);
}
narrow_string number_to_string(int value) {
  return text_of(value);
}
narrow_string number_to_string(unsigned int value) {
  return text_of(value);
}
narrow_string number_to_string(long value) {
  return text_of(value);
}
narrow_string number_to_string(unsigned long value) {
  return text_of(value);
}
narrow_string number_to_string(long long value) {
  return text_of(value);
}
narrow_string number_to_string(unsigned long long value) {
  return text_of(value);
}

}  // namespace idmint
