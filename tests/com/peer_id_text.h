// What every peer identifier looks like.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace idmint::test {

// Twelve uppercase hexadecimal digits, three product code characters, one
// release character.
inline ::testing::AssertionResult is_peer_id(const std::string& text) {
  if (text.size() != 16) return ::testing::AssertionFailure() << '"' << text << "\" is not 16";
  for (std::size_t i = 0; i < 12; ++i) {
    const char c = text[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return ::testing::AssertionFailure() << '"' << text << "\" has no hex digit at " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace idmint::test
