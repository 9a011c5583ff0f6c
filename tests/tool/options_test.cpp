// The tool's command line: what it accepts, and what it refuses with a reason.
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace idmint::cli {
namespace {

parse_result parse(std::vector<std::string> words) {
  words.insert(words.begin(), "idmint");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  return parse_options(static_cast<int>(words.size()), argv.data());
}

TEST(ToolOptions, ReleaseNumbersInRangeAndOut) {
  const struct {
    std::vector<std::string> words;
    bool ok;
    std::uint32_t release;
  } rows[] = {
      {{"--release=0"}, true, 0},
      {{"--release", "200"}, true, 200},
      {{"--release=4294967295"}, true, 4294967295u},
      // One past the range must not wrap to 0.
      {{"--release=4294967296"}, false, 0},
      {{"--release", "18446744073709551616"}, false, 0},
      {{"--release=-1"}, false, 0},
      {{"--release=+1"}, false, 0},
      {{"--release=12x"}, false, 0},
      {{"--release="}, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.words.back());
    const parse_result result = parse(row.words);
    EXPECT_EQ(result.ok, row.ok) << result.error;
    if (row.ok) {
      EXPECT_EQ(result.values.release, row.release);
    } else {
      EXPECT_NE(result.error.find("--release"), std::string::npos) << result.error;
    }
  }
}

TEST(ToolOptions, CombinationsRefusedWithTheirReason) {
  const struct {
    std::vector<std::string> words;
    const char* reason;
  } rows[] = {
      {{"--explain", "--module"}, "does not go with --module"},
      {{"--module=x.so", "--explain"}, "does not go with --module"},
      {{"--module", "a.so", "b.so"}, "unexpected argument: b.so"},
      {{"--no-such-option"}, "unknown option --no-such-option"},
      {{"--release"}, "needs a value"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.words.front());
    const parse_result result = parse(row.words);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(row.reason), std::string::npos) << result.error;
  }
}

TEST(ToolOptions, ModuleSystemAndJsonTogether) {
  parse_result result = parse({"--module", "a.so", "--json"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.values.via_module);
  EXPECT_EQ(result.values.module_path, "a.so");
  EXPECT_TRUE(result.values.json);

  result = parse({"--system", "--json"});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.values.system);
  EXPECT_TRUE(result.values.json);
}

}  // namespace
}  // namespace idmint::cli
