// Checked text-to-number conversions: the whole stored text must be one
// decimal number that fits the result, else number_error (a std::exception)
// names the text. A zero byte inside the text is a non-numeric character.
//
// The 32-bit members read as strtol / strtoul do at 32 bits in the C locale:
// any leading white space, then an optional + or -; the unsigned member
// negates after a minus in unsigned arithmetic ("-1" gives 4294967295). A
// too-large number is reported as overflow even when other characters follow.
// The 64-bit members skip leading blanks (0x20) only and take no plus sign;
// the unsigned one takes no sign at all. The first fault met is reported.
// The 8 and 16-bit members read through the 32-bit member of their
// signedness and report a value outside their range with " [%s] overflowed.".
#pragma once

#include "runtime/allocation.h"

#include <cstdint>

namespace idmint {

std::int32_t string_to_int32_checked(const narrow_string& text);
std::uint32_t string_to_uint32_checked(const narrow_string& text);
std::int64_t string_to_int64_checked(const narrow_string& text);
std::uint64_t string_to_uint64_checked(const narrow_string& text);
std::int8_t string_to_int8_checked(const narrow_string& text);
std::int16_t string_to_int16_checked(const narrow_string& text);
std::uint8_t string_to_uint8_checked(const narrow_string& text);
std::uint16_t string_to_uint16_checked(const narrow_string& text);

}  // namespace idmint
