#include "host/stat_data.h"
#include "support/fake_host.h"

#include <gtest/gtest.h>

#include <string>

namespace idmint {
namespace {

class StatDataReader : public testing::Test {
 protected:
  void TearDown() override {
    release_stat_data();
    EXPECT_EQ(g_stat_data, nullptr);
    EXPECT_EQ(host.refs, 1u);
  }
  test::fake_stat_data host;
};

TEST_F(StatDataReader, BuildingReadsNothingAndHoldsOneReference) {
  create_stat_data(&host);
  ASSERT_NE(g_stat_data, nullptr);
  EXPECT_EQ(host.refs, 2u);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(StatDataReader, ReadsFilterValuesOrDefaults) {
  create_stat_data(&host);
  host.script = {S_OK, 3, false, "", false};
  EXPECT_EQ(g_stat_data->read_int(narrow_string("filter_peerid"), narrow_string("filter_size")), 3);
  host.script = {E_FAIL, 3, false, "", false};
  EXPECT_EQ(g_stat_data->read_int(narrow_string("filter_peerid"), narrow_string("filter_size")), 0);
  host.script = {S_OK, 0, true, "00-11-*", false};
  EXPECT_EQ(g_stat_data->read_string(narrow_string("filter_peerid"), narrow_string("filter0"),
                                     narrow_string("none")),
            "00-11-*");
  host.script = {E_FAIL, 0, true, "00-11-*", false};
  EXPECT_EQ(g_stat_data->read_string(narrow_string("filter_peerid"), narrow_string("filter1"),
                                     narrow_string("none")),
            "none");
  host.script = {S_OK, 0, false, "", false};
  EXPECT_EQ(g_stat_data->read_string(narrow_string("filter_peerid"), narrow_string("filter2"),
                                     narrow_string("none")),
            "");
  ASSERT_EQ(host.calls.size(), 5u);
  EXPECT_EQ(host.calls[0].method, "GetInt");
  EXPECT_EQ(host.calls[0].section, "filter_peerid");
  EXPECT_EQ(host.calls[0].key, "filter_size");
  EXPECT_EQ(host.calls[4].method, "GetString");
  EXPECT_EQ(host.calls[4].key, "filter2");
}

TEST_F(StatDataReader, FirstHostWins) {
  create_stat_data(&host);
  stat_data* first = g_stat_data;
  test::fake_stat_data other;
  create_stat_data(&other);
  EXPECT_EQ(g_stat_data, first);
  EXPECT_EQ(other.refs, 1u);
}

TEST_F(StatDataReader, ReaderWithoutInterfaceAnswersDefaults) {
  create_stat_data(nullptr);
  ASSERT_NE(g_stat_data, nullptr);
  EXPECT_EQ(g_stat_data->read_int(narrow_string("a"), narrow_string("b")), 0);
  EXPECT_EQ(g_stat_data->read_string(narrow_string("a"), narrow_string("b"), narrow_string("d")),
            "d");
}

}  // namespace
}  // namespace idmint
