// The module against a host whose objects are laid out by slot number as the
// design numbers them, with no interface declaration from the module's
// header, and with the module's own objects called by slot number too: a
// method declared out of order in the header sends a call to the wrong slot.
#include "com/design_ids.h"
#include "com/loaded_module.h"
#include "com/peer_id_text.h"
#include "idmint/idmint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace idmint::test {
namespace {

using slot = void (*)();

// A module object's slot, called with the object first.
template <typename Result, typename... Args>
Result call_slot(void* object, int index, Args... args) {
  using method = Result(STDMETHODCALLTYPE*)(void*, Args...);
  const slot* table = *static_cast<const slot* const*>(object);
  return reinterpret_cast<method>(table[index])(object, args...);
}

// A counted string as it travels by value: length, then text.
struct counted_text {
  std::uint32_t length;
  const char* text;
};

std::string text_of(counted_text item) {
  return std::string(item.text, item.length);
}

bool same_iid(const GUID* a, const GUID& b) {
  return std::memcmp(a, &b, sizeof(GUID)) == 0;
}

// A slot the module must never call: the test stops there and says which.
// It never returns, so its calling convention does not matter.
template <char Object, int Index>
void unexpected_slot() {
  std::fprintf(stderr, "slot %d of object %c was called\n", Index, Object);
  std::fflush(stderr);
  std::abort();
}

// A table of slots with the two words that the C++ ABI of both targets
// keeps before them (offset to the object's start, type information). Only
// the sanitizer reads those, to check the type a call expects; the slots
// themselves are laid out here by number alone.
template <std::size_t Count>
struct slot_table {
  std::ptrdiff_t offset_to_top;
  const std::type_info* type;
  slot slots[Count];
};

// One object: its table pointer first, as COM lays it out.
struct raw_object {
  const slot* table;
  GUID own;
  long refs;
};

HRESULT STDMETHODCALLTYPE query_interface(raw_object* self, const GUID* iid, void** out) {
  if (out == nullptr) return design::e_pointer;
  if (!same_iid(iid, design::IID_IUnknown) && !same_iid(iid, self->own)) {
    *out = nullptr;
    return design::e_nointerface;
  }
  *out = self;
  ++self->refs;
  return design::s_ok;
}
ULONG STDMETHODCALLTYPE add_ref(raw_object* self) {
  return static_cast<ULONG>(++self->refs);
}
ULONG STDMETHODCALLTYPE release(raw_object* self) {
  return static_cast<ULONG>(--self->refs);
}

#define RAW_UNKNOWN                                                           \
  reinterpret_cast<slot>(&query_interface), reinterpret_cast<slot>(&add_ref), \
      reinterpret_cast<slot>(&release)

// What the host saw, in order.
struct host_record {
  std::vector<std::string> calls;
  void* registered = nullptr;
  GUID registered_iid{};
};
host_record g_record;

raw_object g_stat_data;
raw_object g_setting;

HRESULT STDMETHODCALLTYPE register_interface(raw_object*, const GUID* iid, void* object) {
  g_record.calls.push_back("RegisterInterface");
  if (object == nullptr) return design::e_pointer;
  call_slot<ULONG>(object, 1);
  if (g_record.registered != nullptr) call_slot<ULONG>(g_record.registered, 2);
  g_record.registered = object;
  g_record.registered_iid = *iid;
  return design::s_ok;
}

HRESULT STDMETHODCALLTYPE unregister_interface(raw_object*, const GUID* iid) {
  g_record.calls.push_back("UnregisterInterface");
  if (g_record.registered == nullptr || !same_iid(iid, g_record.registered_iid)) return E_FAIL;
  call_slot<ULONG>(g_record.registered, 2);
  g_record.registered = nullptr;
  return design::s_ok;
}

HRESULT STDMETHODCALLTYPE get_interface(raw_object*, const GUID* iid, void** out) {
  raw_object* found = same_iid(iid, design::IID_IHostStatData)  ? &g_stat_data
                      : same_iid(iid, design::IID_IHostSetting) ? &g_setting
                                                                : nullptr;
  g_record.calls.push_back(found == &g_stat_data ? "GetInterface IHostStatData"
                           : found == &g_setting ? "GetInterface IHostSetting"
                                                 : "GetInterface other");
  if (found == nullptr) return design::e_nointerface;
  *out = found;
  ++found->refs;
  return design::s_ok;
}

const char* store_name(raw_object* self) {
  return self == &g_setting ? "setting" : "stat data";
}

HRESULT STDMETHODCALLTYPE get_int(raw_object* self, counted_text section, counted_text key,
                                  LONG* value) {
  const std::string name = text_of(section) + "/" + text_of(key);
  g_record.calls.push_back(std::string(store_name(self)) + " GetInt " + name);
  if (name == "env/product_release_id") {
    *value = 200;
    return design::s_ok;
  }
  if (name == "filter_peerid/filter_size") {
    *value = 1;
    return design::s_ok;
  }
  return E_FAIL;
}

HRESULT STDMETHODCALLTYPE get_bool(raw_object* self, counted_text section, counted_text key,
                                   LONG* value) {
  g_record.calls.push_back(std::string(store_name(self)) + " GetBool " + text_of(section) + "/" +
                           text_of(key));
  *value = 0;
  return design::s_ok;
}

// Hands the text to the receiver through its slots 1, 3 and 2.
HRESULT STDMETHODCALLTYPE get_string(raw_object* self, counted_text section, counted_text key,
                                     void* receiver) {
  const std::string name = text_of(section) + "/" + text_of(key);
  g_record.calls.push_back(std::string(store_name(self)) + " GetString " + name);
  if (name != "filter_peerid/filter0") return E_FAIL;
  // A pattern every address matches: no adapter is taken.
  const char pattern[] = "NNNNNNNNNNNN";
  call_slot<ULONG>(receiver, 1);
  call_slot<HRESULT>(receiver, 3, static_cast<std::uint32_t>(sizeof pattern - 1),
                     static_cast<const char*>(pattern));
  call_slot<ULONG>(receiver, 2);
  return design::s_ok;
}

const slot_table<12> host_table = {
    0,
    &typeid(IDownloadLibHost),
    {RAW_UNKNOWN, &unexpected_slot<'H', 3>, &unexpected_slot<'H', 4>, &unexpected_slot<'H', 5>,
     &unexpected_slot<'H', 6>, &unexpected_slot<'H', 7>,
     reinterpret_cast<slot>(&register_interface), reinterpret_cast<slot>(&unregister_interface),
     reinterpret_cast<slot>(&get_interface), &unexpected_slot<'H', 11>}};
const slot_table<10> stat_data_table = {
    0,
    &typeid(IHostStatData),
    {RAW_UNKNOWN, &unexpected_slot<'S', 3>, reinterpret_cast<slot>(&get_int),
     &unexpected_slot<'S', 5>, &unexpected_slot<'S', 6>, &unexpected_slot<'S', 7>,
     reinterpret_cast<slot>(&get_string), &unexpected_slot<'S', 9>}};
const slot_table<10> setting_table = {
    0,
    &typeid(IHostSetting),
    {RAW_UNKNOWN, &unexpected_slot<'T', 3>, reinterpret_cast<slot>(&get_int),
     &unexpected_slot<'T', 5>, reinterpret_cast<slot>(&get_bool), &unexpected_slot<'T', 7>,
     reinterpret_cast<slot>(&get_string), &unexpected_slot<'T', 9>}};

// The receiver handed to the plug-in's service: slot 3 is SetString.
std::string g_received;
HRESULT STDMETHODCALLTYPE set_string(raw_object*, std::uint32_t length, const char* text) {
  g_received.assign(text, length);
  return design::s_ok;
}
const slot_table<5> receiver_table = {
    0,
    &typeid(IStringSetter),
    {RAW_UNKNOWN, reinterpret_cast<slot>(&set_string), &unexpected_slot<'R', 4>}};

class slot_layout_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(module.ready()) << module.path();
    g_record = host_record{};
    g_stat_data = {stat_data_table.slots, design::IID_IHostStatData, 1};
    g_setting = {setting_table.slots, design::IID_IHostSetting, 1};
    g_received.clear();
  }

  // A new instance of clsid for iid, through the class object's slot 3.
  void* create(const GUID& clsid, const GUID& iid) {
    void* factory = nullptr;
    EXPECT_EQ(module.DllGetClassObject(clsid, design::IID_IClassFactory, &factory), design::s_ok);
    if (factory == nullptr) return nullptr;
    void* out = nullptr;
    EXPECT_EQ(call_slot<HRESULT>(factory, 3, static_cast<void*>(nullptr), &iid, &out),
              design::s_ok);
    call_slot<ULONG>(factory, 2);
    return out;
  }

  loaded_module module;
  raw_object host{host_table.slots, design::IID_IUnknown, 1};
  raw_object receiver{receiver_table.slots, design::IID_IStringSetter, 1};
};

TEST_F(slot_layout_test, plugin_and_host_meet_at_the_designed_slots) {
  void* plugin = create(design::CLSID_DownloadLibPlugin, design::IID_IDownloadLibPlugin);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(call_slot<HRESULT>(plugin, 3, static_cast<ULONG>(7)), design::s_ok) << "Configure";
  EXPECT_EQ(call_slot<HRESULT>(plugin, 6), 1) << "QueryStatus";
  ASSERT_EQ(call_slot<HRESULT>(plugin, 4, &host), design::s_ok) << "Initialize";

  ASSERT_NE(g_record.registered, nullptr);
  EXPECT_TRUE(same_iid(&g_record.registered_iid, design::IID_IDownloadLibPeerId));
  EXPECT_EQ(call_slot<HRESULT>(g_record.registered, 3, &receiver), design::s_ok) << "GetPeerId";
  ASSERT_TRUE(is_peer_id(g_received)) << g_received;
  EXPECT_EQ(g_received.substr(8, 4), "2040") << "the host's pattern took every adapter away";
  EXPECT_EQ(g_received.back(), 'A') << "the host's release number 200";

  EXPECT_EQ(call_slot<HRESULT>(plugin, 5), design::s_ok) << "Uninitialize";
  const std::vector<std::string> expected = {
      "GetInterface IHostStatData",
      "GetInterface IHostSetting",
      "setting GetBool debug/show_peer_id",
      "setting GetBool debug/ignore_user_set_speed",
      "stat data GetInt filter_peerid/filter_size",
      "stat data GetString filter_peerid/filter0",
      "setting GetInt env/product_release_id",
      "RegisterInterface",
      "UnregisterInterface",
  };
  EXPECT_EQ(g_record.calls, expected);
  EXPECT_EQ(call_slot<ULONG>(plugin, 2), 0u) << "Release";
  EXPECT_EQ(host.refs, 1);
  EXPECT_EQ(g_stat_data.refs, 1);
  EXPECT_EQ(g_setting.refs, 1);
  EXPECT_EQ(receiver.refs, 1);
  EXPECT_EQ(module.DllCanUnloadNow(), design::s_ok);
}

TEST_F(slot_layout_test, query_object_at_its_designed_slot) {
  void* query = create(design::CLSID_CtPeerId, design::IID_ICtPeerId);
  ASSERT_NE(query, nullptr);
  BYTE buffer[16] = {};
  ULONG length = sizeof buffer;
  EXPECT_EQ(
      call_slot<HRESULT>(query, 3, static_cast<ULONG>(200), static_cast<BYTE*>(buffer), &length),
      design::s_ok);
  EXPECT_EQ(length, 16u);
  const std::string text(reinterpret_cast<const char*>(buffer), sizeof buffer);
  EXPECT_TRUE(is_peer_id(text));
  EXPECT_EQ(text.back(), 'A');
  EXPECT_EQ(call_slot<ULONG>(query, 2), 0u);
}

}  // namespace
}  // namespace idmint::test
