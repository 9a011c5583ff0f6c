#include "host/string_array_setter.h"
#include "runtime/module_lock.h"
#include "support/allocation_failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace idmint {
namespace {

std::vector<std::string> texts_of(const module_vector<narrow_string>& strings) {
  std::vector<std::string> texts;
  for (const narrow_string& text : strings) texts.emplace_back(text.data(), text.size());
  return texts;
}

struct array_case {
  const char* name;
  std::vector<tagSTRING_ITEM> items;
  std::vector<std::string> expected;
};

TEST(StringArraySetter, TargetBecomesExactlyTheEntries) {
  const array_case cases[] = {
      {"count 0 empties", {}, {}},
      {"lengths 2 0 1", {{2, "ab"}, {0, nullptr}, {1, "c"}}, {"ab", "", "c"}},
      {"length cuts", {{3, "abcdef"}}, {"abc"}},
      {"zero bytes kept", {{3, "a\0b"}}, {std::string("a\0b", 3)}},
      {"empty entry with text", {{0, "unread"}}, {""}},
  };
  for (const array_case& row : cases) {
    SCOPED_TRACE(row.name);
    module_vector<narrow_string> target;
    target.emplace_back("old one");
    target.emplace_back("old two");
    CStringArraySetter receiver(&target);
    std::vector<tagSTRING_ITEM> items = row.items;
    tagSTRING_ARRAY array{static_cast<ULONG>(items.size()), items.empty() ? nullptr : items.data()};
    EXPECT_EQ(receiver.SetStringArray(array), S_OK);
    EXPECT_EQ(texts_of(target), row.expected) << "row " << row.name;
  }
}

// Storage running out at any allocation gives E_OUTOFMEMORY, leaves the
// target with what it held and keeps no block; no exception reaches the host.
TEST(StringArraySetter, RunningOutOfStorageLeavesTheTarget) {
  const std::vector<std::string> held = {"first held text, past any inline buffer", "second"};
  const std::string first(40, 'p');
  const std::string third(41, 'q');
  tagSTRING_ITEM items[] = {{40, first.c_str()}, {0, ""}, {41, third.c_str()}};
  module_vector<narrow_string> target;
  for (const std::string& text : held) target.emplace_back(text.c_str());
  CStringArraySetter receiver(&target);
  IStringArraySetter* as_host_sees_it = &receiver;
  const std::int64_t before = test::outstanding_blocks();
  HRESULT hr = E_OUTOFMEMORY;
  std::uint32_t failing_at = 0;
  for (; hr != S_OK && failing_at < 20; ++failing_at) {
    SCOPED_TRACE(testing::Message() << "allocation " << failing_at << " fails");
    {
      test::allocation_failure failing(failing_at);
      hr = as_host_sees_it->SetStringArray({3, items});
    }
    if (hr == S_OK) break;
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_EQ(texts_of(target), held);
    EXPECT_EQ(test::outstanding_blocks(), before);
  }
  ASSERT_EQ(hr, S_OK);
  EXPECT_GE(failing_at, 3u) << "the list and its two long texts each need storage";
  EXPECT_EQ(texts_of(target), (std::vector<std::string>{first, "", third}));

  tagSTRING_ITEM one = {1, "x"};
  EXPECT_EQ(as_host_sees_it->SetStringArray({0xFFFFFFFFu, &one}), E_OUTOFMEMORY)
      << "a count no storage can hold";
  EXPECT_EQ(texts_of(target).size(), 3u);
}

TEST(StringArraySetter, QueryInterfaceGivesOwnInterfaceOrNothing) {
  module_vector<narrow_string> target;
  CStringArraySetter receiver(&target);
  void* object = nullptr;
  EXPECT_EQ(receiver.QueryInterface(IID_IStringArraySetter, &object), S_OK);
  EXPECT_EQ(object, static_cast<IStringArraySetter*>(&receiver));
  void* unknown = nullptr;
  EXPECT_EQ(receiver.QueryInterface(IID_IUnknown, &unknown), S_OK);
  EXPECT_EQ(unknown, object);
  EXPECT_EQ(receiver.Release(), 2u);
  EXPECT_EQ(receiver.Release(), 1u);
  object = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(receiver.QueryInterface(IID_IStringSetter, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(receiver.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(StringArraySetter, LastReleaseFreesAHeapReceiver) {
  const LONG before = module_lock_count();
  module_vector<narrow_string> target;
  auto* receiver = new CStringArraySetter(&target);
  EXPECT_EQ(module_lock_count(), before + 1);
  EXPECT_EQ(receiver->AddRef(), 2u);
  EXPECT_EQ(receiver->Release(), 1u);
  EXPECT_EQ(receiver->Release(), 0u);
  EXPECT_EQ(module_lock_count(), before);
}

}  // namespace
}  // namespace idmint
