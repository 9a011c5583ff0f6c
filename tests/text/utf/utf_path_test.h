// The fixture of conversion tests that run on each path the processor runs.
#pragma once

#include "text/utf/utf_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

namespace idmint::test {

// A test that runs on each path; instantiate it with
//   INSTANTIATE_TEST_SUITE_P(Paths, Suite, testing::ValuesIn(runnable_utf_paths()), utf_path_name);
class utf_path_test : public testing::TestWithParam<utf_path> {
 protected:
  void SetUp() override { forced_.emplace(GetParam().features); }
  void TearDown() override { forced_.reset(); }

 private:
  std::optional<forced_utf_path> forced_;
};

inline void PrintTo(const utf_path& path, std::ostream* out) {
  *out << path.name;
}

inline std::string utf_path_name(const testing::TestParamInfo<utf_path>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace idmint::test
