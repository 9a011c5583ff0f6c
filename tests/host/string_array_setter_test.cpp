#include "host/string_array_setter.h"
#include "runtime/module_lock.h"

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
