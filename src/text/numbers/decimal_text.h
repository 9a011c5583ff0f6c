// Decimal text of integers: radix 10, a minus sign for negative values, no
// plus sign, no leading zeros, no grouping. One overload per C++ integer
// type; each gives the text of the value at that type's own width (long is
// 32 bits on Windows and 64 bits on Linux x86-64).
#pragma once

#include "runtime/allocation.h"

namespace idmint {

// A plain char is a signed 8-bit value here, so a character yields its code.
narrow_string number_to_string(char value);
narrow_string number_to_string(signed char value);
narrow_string number_to_string(unsigned char value);
narrow_string number_to_string(short value);
narrow_string number_to_string(unsigned short value);
narrow_string number_to_string(int value);
narrow_string number_to_string(unsigned int value);
narrow_string number_to_string(long value);
narrow_string number_to_string(unsigned long value);
narrow_string number_to_string(long long value);
narrow_string number_to_string(unsigned long long value);

}  // namespace idmint
