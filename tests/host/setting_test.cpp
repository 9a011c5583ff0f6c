#include "host/setting.h"
#include "support/allocation_failure.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace idmint {
namespace {

class SettingReader : public testing::Test {
 protected:
  void TearDown() override {
    release_setting();
    EXPECT_EQ(g_setting, nullptr);
    // Every reference the reader took is given back.
    EXPECT_EQ(host.refs, 1u);
  }
  test::fake_setting host;
};

struct switch_case {
  const char* name;
  HRESULT result;
  LONG value;
  bool expected;
};

TEST_F(SettingReader, SwitchesAreTrueOnlyForExactlyOne) {
  const switch_case cases[] = {
      {"one", S_OK, 1, true},           {"two", S_OK, 2, false},
      {"zero", S_OK, 0, false},         {"minus one", S_OK, -1, false},
      {"failed one", E_FAIL, 1, false}, {"false success one", S_FALSE, 1, true},
  };
  for (const switch_case& row : cases) {
    SCOPED_TRACE(row.name);
    host.calls.clear();
    host.bool_result = row.result;
    host.bool_value = row.value;
    create_setting(&host);
    ASSERT_NE(g_setting, nullptr);
    EXPECT_EQ(host.refs, 2u) << "row " << row.name;
    EXPECT_EQ(g_show_peer_id, row.expected) << "row " << row.name;
    EXPECT_EQ(g_ignore_user_set_speed, row.expected) << "row " << row.name;
    ASSERT_EQ(host.calls.size(), 2u) << "row " << row.name;
    EXPECT_EQ(host.calls[0].method, "GetBool");
    EXPECT_EQ(host.calls[0].section, "debug");
    EXPECT_EQ(host.calls[0].key, "show_peer_id");
    EXPECT_EQ(host.calls[1].section, "debug");
    EXPECT_EQ(host.calls[1].key, "ignore_user_set_speed");
    release_setting();
    EXPECT_EQ(host.refs, 1u) << "row " << row.name;
  }
}

// Storage running out while the reader is built (its own, or a key's text
// while it reads the switches): no reader, and no reference kept on the host.
TEST_F(SettingReader, RunningOutOfStorageWhileBuildingKeepsNoReference) {
  for (std::uint32_t failing_at = 0; failing_at < 3; ++failing_at) {
    SCOPED_TRACE(testing::Message() << "allocation " << failing_at << " fails");
    bool thrown = false;
    try {
      test::allocation_failure failing(failing_at);
      create_setting(&host);
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    if (thrown || g_setting == nullptr) {
      EXPECT_EQ(g_setting, nullptr);
      EXPECT_EQ(host.refs, 1u);
    }
    release_setting();
    EXPECT_EQ(host.refs, 1u);
  }
}

TEST_F(SettingReader, ReadBoolFailureGivesTheDefault) {
  create_setting(&host);
  host.bool_result = E_FAIL;
  host.bool_value = 1;
  EXPECT_TRUE(g_setting->read_bool(narrow_string("s"), narrow_string("k"), true));
  EXPECT_FALSE(g_setting->read_bool(narrow_string("s"), narrow_string("k"), false));
  host.bool_result = S_OK;
  host.bool_value = 2;
  EXPECT_FALSE(g_setting->read_bool(narrow_string("s"), narrow_string("k"), true));
}

struct int_case {
  const char* name;
  HRESULT result;
  LONG value;
  std::int32_t expected;
};

TEST_F(SettingReader, IntegersPassAsWrittenOrZeroOnFailure) {
  create_setting(&host);
  const int_case cases[] = {
      {"hex 40", S_OK, 0x40, 64},
      {"failure", E_FAIL, 0x40, 0},
      {"negative", S_OK, -5, -5},
      {"other failure", static_cast<HRESULT>(0x80070005u), 9, 0},
  };
  for (const int_case& row : cases) {
    SCOPED_TRACE(row.name);
    host.calls.clear();
    host.script.result = row.result;
    host.script.value = row.value;
    EXPECT_EQ(g_setting->get_product_release_id(), row.expected) << "row " << row.name;
    EXPECT_EQ(g_setting->get_product_flag(), row.expected) << "row " << row.name;
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].method, "GetInt");
    EXPECT_EQ(host.calls[0].section, "env");
    EXPECT_EQ(host.calls[0].key, "product_release_id");
    EXPECT_EQ(host.calls[1].key, "product_flag");
  }
}

struct string_case {
  const char* name;
  test::host_script script;
  std::string expected;
};

TEST_F(SettingReader, StringsComeFromTheReceiverOrTheDefault) {
  create_setting(&host);
  static const string_case cases[] = {
      {"handed over", {S_OK, 0, true, "abc", false}, "abc"},
      {"failed after handing over", {E_FAIL, 0, true, "abc", false}, "dflt"},
      {"success without handing over", {S_OK, 0, false, "abc", false}, ""},
      {"receiver held and released", {S_OK, 0, true, "xyz", true}, "xyz"},
      {"empty text handed over", {S_OK, 0, true, "", false}, ""},
      {"zero byte inside", {S_OK, 0, true, std::string("a\0b", 3), false}, std::string("a\0b", 3)},
  };
  for (const string_case& row : cases) {
    SCOPED_TRACE(row.name);
    host.script = row.script;
    const narrow_string text =
        g_setting->read_string(narrow_string("sec"), narrow_string("key"), narrow_string("dflt"));
    EXPECT_EQ(std::string(text.data(), text.size()), row.expected) << "row " << row.name;
  }
}

TEST_F(SettingReader, EnvironmentTextsUseTheirKeysAndEmptyDefault) {
  create_setting(&host);
  host.calls.clear();
  host.script = {E_FAIL, 0, true, "ignored", false};
  EXPECT_TRUE(g_setting->get_quill_version().empty());
  EXPECT_TRUE(g_setting->get_partner_id().empty());
  host.script = {S_OK, 0, true, "9.1", false};
  EXPECT_EQ(g_setting->get_quill_version(), "9.1");
  ASSERT_EQ(host.calls.size(), 3u);
  EXPECT_EQ(host.calls[0].section, "env");
  EXPECT_EQ(host.calls[0].key, "quill_version");
  EXPECT_EQ(host.calls[1].key, "partner_id");
}

TEST_F(SettingReader, EmptySectionAndKeyTravelAsEmptyTextNotNull) {
  create_setting(&host);
  host.calls.clear();
  g_setting->read_int(narrow_string(), narrow_string());
  g_setting->read_string(narrow_string(), narrow_string(), narrow_string());
  g_setting->read_bool(narrow_string(), narrow_string(), false);
  ASSERT_EQ(host.calls.size(), 3u);
  for (const test::host_call& call : host.calls) {
    SCOPED_TRACE(call.method);
    EXPECT_FALSE(call.section_text_null);
    EXPECT_FALSE(call.key_text_null);
    EXPECT_TRUE(call.section.empty());
  }
}

TEST_F(SettingReader, FirstHostWinsUntilReleased) {
  host.bool_value = 1;
  create_setting(&host);
  setting* first = g_setting;
  test::fake_setting other;
  other.bool_value = 0;
  create_setting(&other);
  EXPECT_EQ(g_setting, first);
  EXPECT_EQ(other.refs, 1u);
  EXPECT_TRUE(other.calls.empty());
  EXPECT_TRUE(g_show_peer_id);

  host.script = {S_OK, 7, false, "", false};
  other.script = {S_OK, 8, false, "", false};
  EXPECT_EQ(g_setting->get_product_release_id(), 7);

  // After a release the next host is read afresh.
  release_setting();
  EXPECT_EQ(g_setting, nullptr);
  create_setting(&other);
  EXPECT_FALSE(g_show_peer_id);
  EXPECT_EQ(g_setting->get_product_release_id(), 8);
  release_setting();
  EXPECT_EQ(other.refs, 1u);
}

TEST_F(SettingReader, ReaderWithoutInterfaceAnswersDefaults) {
  g_show_peer_id = true;
  g_ignore_user_set_speed = true;
  create_setting(nullptr);
  ASSERT_NE(g_setting, nullptr);
  EXPECT_FALSE(g_show_peer_id);
  EXPECT_FALSE(g_ignore_user_set_speed);
  EXPECT_EQ(g_setting->get_product_release_id(), 0);
  EXPECT_TRUE(g_setting->read_bool(narrow_string("a"), narrow_string("b"), true));
  EXPECT_EQ(g_setting->read_string(narrow_string("a"), narrow_string("b"), narrow_string("d")),
            "d");
  EXPECT_TRUE(g_setting->get_partner_id().empty());
}

}  // namespace
}  // namespace idmint
