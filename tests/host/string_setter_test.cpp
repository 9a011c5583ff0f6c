#include "host/setting.h"
#include "host/string_setter.h"
#include "runtime/module_lock.h"
#include "support/allocation_failure.h"
#include "support/fake_host.h"
#include "support/fatal_report_capture.h"
#include "support/leak_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace idmint {
namespace {

std::string text_of(const narrow_string& text) {
  return std::string(text.data(), text.size());
}

struct set_call {
  ULONG length;
  const char* text;
};

struct set_case {
  const char* name;
  const char* start;
  set_call calls[2];
  int call_count;
  std::string expected;
};

TEST(StringSetter, TargetHoldsTheLastStringByItsLength) {
  const set_case cases[] = {
      {"length 0 empties", "held", {{0, "ignored"}}, 1, ""},
      {"length 0 does not read text", "held", {{0, nullptr}}, 1, ""},
      {"length cuts", "", {{3, "abcdef"}}, 1, "abc"},
      {"zero bytes kept", "", {{5, "a\0b\0c"}}, 1, std::string("a\0b\0c", 5)},
      {"second call wins", "", {{2, "ab"}, {4, "wxyz"}}, 2, "wxyz"},
      {"shorter second call", "", {{4, "wxyz"}, {1, "q"}}, 2, "q"},
      {"replaces what was held", "old text", {{3, "new"}}, 1, "new"},
  };
  for (const set_case& row : cases) {
    SCOPED_TRACE(row.name);
    narrow_string target(row.start);
    CStringSetter receiver(&target);
    for (int i = 0; i < row.call_count; ++i)
      EXPECT_EQ(receiver.SetString(row.calls[i].length, row.calls[i].text), S_OK);
    EXPECT_EQ(text_of(target), row.expected) << "row " << row.name;
    // The stored text stays zero-terminated after its content.
    EXPECT_EQ(target.c_str()[target.size()], '\0');
  }
}

// No exception reaches the host: a text that cannot be stored gives
// E_OUTOFMEMORY and leaves the target as it was.
TEST(StringSetter, TextThatCannotBeStoredLeavesTheTarget) {
  const std::string held = "held text, longer than any inline buffer";
  const std::string wanted = "wanted text, also longer than any inline buffer";
  const struct {
    const char* name;
    ULONG length;
    const char* text;
    bool allocations_fail;
    HRESULT result;
    std::string after;
  } rows[] = {
      {"no storage", static_cast<ULONG>(wanted.size()), wanted.c_str(), true, E_OUTOFMEMORY, held},
      {"largest length", 0xFFFFFFFFu, "x", false, E_OUTOFMEMORY, held},
      {"length 0 needs no storage", 0, "x", true, S_OK, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    narrow_string target(held.c_str());
    CStringSetter receiver(&target);
    IStringSetter* as_host_sees_it = &receiver;
    const std::int64_t before = test::outstanding_blocks();
    {
      test::allocation_failure failing(0, row.allocations_fail ? 0xFFFFFFFFu : 0);
      EXPECT_EQ(as_host_sees_it->SetString(row.length, row.text), row.result);
    }
    EXPECT_EQ(text_of(target), row.after);
    EXPECT_EQ(test::outstanding_blocks(), before);
  }
  // The next call, with storage, succeeds.
  narrow_string target;
  CStringSetter receiver(&target);
  EXPECT_EQ(receiver.SetString(static_cast<ULONG>(wanted.size()), wanted.c_str()), S_OK);
  EXPECT_EQ(text_of(target), wanted);
}

TEST(StringSetter, UncalledReceiverLeavesTheTarget) {
  narrow_string target("kept");
  { CStringSetter receiver(&target); }
  EXPECT_EQ(target, "kept");
}

struct query_case {
  const char* name;
  const IID* iid;
  HRESULT result;
};

TEST(StringSetter, QueryInterfaceGivesOwnInterfaceOrNothing) {
  narrow_string target;
  CStringSetter receiver(&target);
  const query_case cases[] = {
      {"IStringSetter", &IID_IStringSetter, S_OK},
      {"IUnknown", &IID_IUnknown, S_OK},
      {"IStringArraySetter", &IID_IStringArraySetter, E_NOINTERFACE},
      {"IClassFactory", &IID_IClassFactory, E_NOINTERFACE},
  };
  for (const query_case& row : cases) {
    SCOPED_TRACE(row.name);
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(receiver.QueryInterface(*row.iid, &object), row.result) << "row " << row.name;
    if (row.result == S_OK) {
      EXPECT_EQ(object, static_cast<IStringSetter*>(&receiver));
      EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 1u);
    } else {
      EXPECT_EQ(object, nullptr);
    }
  }
  EXPECT_EQ(receiver.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(StringSetter, CountsReferencesAndHoldsTheModuleLock) {
  const LONG before = module_lock_count();
  narrow_string target;
  {
    CStringSetter receiver(&target);
    EXPECT_EQ(module_lock_count(), before + 1);
    EXPECT_EQ(receiver.AddRef(), 2u);
    EXPECT_EQ(receiver.AddRef(), 3u);
    EXPECT_EQ(receiver.Release(), 2u);
    EXPECT_EQ(receiver.Release(), 1u);
  }
  EXPECT_EQ(module_lock_count(), before);
  auto* heap = new CStringSetter(&target);
  EXPECT_EQ(module_lock_count(), before + 1);
  EXPECT_EQ(heap->Release(), 0u);
  EXPECT_EQ(module_lock_count(), before);
}

LONG g_lock_before = 0;
bool module_lock_already_lowered() {
  return module_lock_count() == g_lock_before;
}

TEST(StringSetter, HostKeepingTheReceiverIsReported) {
  const std::string expected =
      test::leak_report(test::bytes_text(test::single_thread_message_gbk),
                        "CStringSetter@" + test::own_executable_name(), 28);
  EXPECT_EXIT(
      {
        g_lock_before = module_lock_count();
        test::catch_fatal_report(expected, module_lock_already_lowered);
        narrow_string target;
        CStringSetter receiver(&target);
        receiver.AddRef();
      },
      testing::ExitedWithCode(test::report_matched), "fatal report caught");
}

// A host that keeps a reference to the receiver it was given.
class keeping_host : public test::fake_setting {
 public:
  HRESULT STDMETHODCALLTYPE GetString(tagSTRING_ITEM, tagSTRING_ITEM,
                                      IStringSetter* receiver) override {
    receiver->AddRef();
    return S_OK;
  }
};

TEST(StringSetter, HostKeepingAReadReceiverIsReported) {
  const std::string expected =
      test::leak_report(test::bytes_text(test::single_thread_message_gbk),
                        "CStringSetter@" + test::own_executable_name(), 28);
  EXPECT_EXIT(
      {
        test::catch_fatal_report(expected);
        keeping_host host;
        create_setting(&host);
        g_setting->get_partner_id();
      },
      testing::ExitedWithCode(test::report_matched), "fatal report caught");
}

}  // namespace
}  // namespace idmint
