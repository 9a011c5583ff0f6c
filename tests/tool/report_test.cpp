// The tool's report of one composition over the seam's fakes, as JSON: every
// byte an adapter's description can carry comes out escaped, the members are
// the same whatever the adapter list, and a failed enumeration is named.
#include "report.h"

#include "identity/peer_id_generator.h"
#include "support/fake_adapters.h"
#include "support/fake_profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace idmint::cli {
namespace {

using test::fake_adapter;

const test::address some_address = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

class ToolReport : public ::testing::Test {
 protected:
  void TearDown() override { release_peer_id_generator(); }

  // The JSON text of a composition with these adapters.
  std::string json_of(const std::vector<fake_adapter>& adapters, DWORD result = ERROR_SUCCESS,
                      const std::vector<std::string>& names = {}) {
    fakes.adapters.adapters = adapters;
    fakes.adapters.names = names;
    fakes.adapters.result = result;
    test::fake_profile profile{std::string("K3X")};
    report r;
    EXPECT_TRUE(compose_with_report(200, true, r));
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    print_json(r, true, file);
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    std::fclose(file);
    return text;
  }

  test::identity_fakes fakes;
};

// The names of the object's own members, in order.
std::vector<std::string> members(const std::string& json) {
  std::vector<std::string> names;
  const std::regex member("\n  \"([a-z_]+)\": ");
  for (std::sregex_iterator it(json.begin(), json.end(), member), end; it != end; ++it)
    names.push_back((*it)[1]);
  return names;
}

TEST_F(ToolReport, EveryByteOfADescriptionIsEscapedOrKept) {
  const struct {
    std::string bytes;
    const char* written;
  } rows[] = {
      {"\x01", "\\u0001"}, {"\x09", "\\u0009"},
      {"\x0A", "\\u000A"}, {"\x0F", "\\u000F"},
      {"\x10", "\\u0010"}, {"\x15", "\\u0015"},
      {"\x1B", "\\u001B"}, {"\x1F", "\\u001F"},
      {"\x7F", "\\u007F"}, {"\xC3\xA9", "\\u00C3\\u00A9"},
      {"\"", "\\\""},      {"\\", "\\\\"},
      {" ~", " ~"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.written);
    const std::string json = json_of({{"nic" + row.bytes + "end", some_address}});
    EXPECT_NE(json.find(std::string("\"description\": \"nic") + row.written + "end\""),
              std::string::npos)
        << json;
    for (const unsigned char c : json) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << json;
  }
}

TEST_F(ToolReport, OneShapeWhateverTheAdapters) {
  const std::string listed = json_of({{"eth0 (e1000e)", some_address}}, ERROR_SUCCESS, {"eth0"});
  const std::string none = json_of({});
  const std::string failed = json_of({}, ERROR_BUFFER_OVERFLOW);
  const std::vector<std::string> names = members(listed);
  EXPECT_EQ(members(none), names);
  EXPECT_EQ(members(failed), names);
  for (const char* name : {"adapters", "address_patterns", "enumeration_error"}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
  }

  EXPECT_NE(listed.find("{\"ifname\": \"eth0\", "), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"enumeration_error\": null"), std::string::npos) << listed;
  // No adapter at all is an empty list, not a failure.
  EXPECT_NE(none.find("\"adapters\": []"), std::string::npos) << none;
  EXPECT_NE(none.find("\"enumeration_error\": null"), std::string::npos) << none;
  EXPECT_EQ(none.find("null,\n  \"adapter_error"), std::string::npos) << none;
}

TEST_F(ToolReport, FailedEnumerationIsNamedInWords) {
  const struct {
    DWORD result;
    const char* words;
  } rows[] = {
      {ERROR_BUFFER_OVERFLOW, "more adapters than the 7776-byte list holds (error 111)"},
      {ERROR_NOT_SUPPORTED, "the system does not list its adapters (error 50)"},
      {ERROR_INVALID_PARAMETER, "the adapters could not be listed (error 87)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.words);
    const std::string json = json_of({}, row.result);
    EXPECT_NE(json.find("\"adapters\": []"), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("\"enumeration_error\": \"") + row.words + "\""),
              std::string::npos)
        << json;
  }
}

}  // namespace
}  // namespace idmint::cli
