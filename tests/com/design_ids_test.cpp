// Every identifier and result code of the design, spelled from its text:
// the header against them, and the built module's answers against them.
#include "com/design_ids.h"
#include "com/fake_host.h"
#include "com/loaded_module.h"
#include "idmint/idmint.h"

#include <gtest/gtest.h>

#include <cstring>

namespace idmint::test {
namespace {

::testing::AssertionResult same_guid(const GUID& header, const GUID& text) {
  if (std::memcmp(&header, &text, sizeof(GUID)) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the header's bytes differ from the text";
}

TEST(design_ids_test, header_spells_every_identifier_as_the_design) {
  const struct {
    const char* name;
    const GUID& header;
    const GUID& text;
  } rows[] = {
      {"LIBID_idmint", LIBID_idmint, design::LIBID_idmint},
      {"CLSID_CtPeerId", CLSID_CtPeerId, design::CLSID_CtPeerId},
      {"CLSID_DownloadLibPlugin", CLSID_DownloadLibPlugin, design::CLSID_DownloadLibPlugin},
      {"IID_ICtPeerId", IID_ICtPeerId, design::IID_ICtPeerId},
      {"IID_IDownloadLibPlugin", IID_IDownloadLibPlugin, design::IID_IDownloadLibPlugin},
      {"IID_IDownloadLibPeerId", IID_IDownloadLibPeerId, design::IID_IDownloadLibPeerId},
      {"IID_IHostStatData", IID_IHostStatData, design::IID_IHostStatData},
      {"IID_IHostSetting", IID_IHostSetting, design::IID_IHostSetting},
      {"IID_IStringSetter", IID_IStringSetter, design::IID_IStringSetter},
      {"IID_IStringArraySetter", IID_IStringArraySetter, design::IID_IStringArraySetter},
      {"IID_IUnknown", IID_IUnknown, design::IID_IUnknown},
      {"IID_IClassFactory", IID_IClassFactory, design::IID_IClassFactory},
  };
  for (const auto& row : rows) EXPECT_TRUE(same_guid(row.header, row.text)) << row.name;
}

TEST(design_ids_test, header_spells_every_result_code_as_the_design) {
  const struct {
    const char* name;
    HRESULT header;
    HRESULT text;
  } rows[] = {
      {"S_OK", S_OK, design::s_ok},
      {"S_FALSE", S_FALSE, design::s_false},
      {"E_NOINTERFACE", E_NOINTERFACE, design::e_nointerface},
      {"E_POINTER", E_POINTER, design::e_pointer},
      {"E_OUTOFMEMORY", E_OUTOFMEMORY, design::e_outofmemory},
      {"CLASS_E_NOAGGREGATION", CLASS_E_NOAGGREGATION, design::class_e_noaggregation},
      {"CLASS_E_CLASSNOTAVAILABLE", CLASS_E_CLASSNOTAVAILABLE, design::class_e_classnotavailable},
      {"TYPE_E_BUFFERTOOSMALL", TYPE_E_BUFFERTOOSMALL, design::type_e_buffertoosmall},
  };
  for (const auto& row : rows) EXPECT_EQ(row.header, row.text) << row.name;
}

// The module answers the design's identifiers with the design's codes.
class design_answers_test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(module.ready()) << module.path(); }

  IClassFactory* factory(const GUID& clsid) {
    void* out = nullptr;
    EXPECT_EQ(module.DllGetClassObject(clsid, design::IID_IClassFactory, &out), design::s_ok);
    return static_cast<IClassFactory*>(out);
  }

  loaded_module module;
};

TEST_F(design_answers_test, classes_and_interfaces_by_their_design_identifiers) {
  const struct {
    const char* name;
    const GUID& clsid;
    const GUID& iid;
  } rows[] = {
      {"CCtPeerId/IUnknown", design::CLSID_CtPeerId, design::IID_IUnknown},
      {"CCtPeerId/ICtPeerId", design::CLSID_CtPeerId, design::IID_ICtPeerId},
      {"CDownloadLibPlugin/IUnknown", design::CLSID_DownloadLibPlugin, design::IID_IUnknown},
      {"CDownloadLibPlugin/IDownloadLibPlugin", design::CLSID_DownloadLibPlugin,
       design::IID_IDownloadLibPlugin},
      {"CDownloadLibPlugin/IDownloadLibPeerId", design::CLSID_DownloadLibPlugin,
       design::IID_IDownloadLibPeerId},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    IClassFactory* f = factory(row.clsid);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(module.DllCanUnloadNow(), design::s_false) << "a class object is held";
    void* out = nullptr;
    EXPECT_EQ(f->CreateInstance(nullptr, row.iid, &out), design::s_ok);
    ASSERT_NE(out, nullptr);
    void* again = nullptr;
    EXPECT_EQ(static_cast<IUnknown*>(out)->QueryInterface(row.iid, &again), design::s_ok);
    EXPECT_EQ(again, out);
    static_cast<IUnknown*>(again)->Release();
    EXPECT_EQ(static_cast<IUnknown*>(out)->Release(), 0u);

    fake_outer outer;
    if (std::memcmp(&row.iid, &design::IID_IUnknown, sizeof(GUID)) != 0) {
      EXPECT_EQ(f->CreateInstance(&outer, row.iid, &out), design::class_e_noaggregation);
    }
    EXPECT_EQ(f->CreateInstance(nullptr, design::IID_IStringSetter, &out), design::e_nointerface);
    EXPECT_EQ(f->CreateInstance(nullptr, row.iid, nullptr), design::e_pointer);
    f->Release();
    EXPECT_EQ(module.DllCanUnloadNow(), design::s_ok);
  }
}

TEST_F(design_answers_test, failures_carry_the_design_codes) {
  void* out = &out;
  EXPECT_EQ(module.DllGetClassObject(design::IID_ICtPeerId, design::IID_IClassFactory, &out),
            design::class_e_classnotavailable);
  EXPECT_EQ(out, nullptr);

  IClassFactory* f = factory(design::CLSID_CtPeerId);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->CreateInstance(nullptr, design::IID_ICtPeerId, &out), design::s_ok);
  f->Release();
  auto* query = static_cast<ICtPeerId*>(out);
  BYTE buffer[15];
  ULONG length = sizeof buffer;
  EXPECT_EQ(query->GetPeerId(0, buffer, &length), design::type_e_buffertoosmall);
  EXPECT_EQ(query->QueryInterface(design::IID_IDownloadLibPlugin, &out), design::e_nointerface);
  EXPECT_EQ(query->Release(), 0u);

  EXPECT_EQ(module.DllRegisterServer(), design::registration_failure);
  EXPECT_EQ(module.DllUnregisterServer(), design::registration_failure);
}

// The plug-in registers its service under the design's identifier (what it
// asks its host for is checked by the host laid out by slots).
TEST_F(design_answers_test, plugin_uses_the_design_identifiers_with_its_host) {
  fake_host host;
  IClassFactory* f = factory(design::CLSID_DownloadLibPlugin);
  ASSERT_NE(f, nullptr);
  void* out = nullptr;
  ASSERT_EQ(f->CreateInstance(nullptr, design::IID_IDownloadLibPlugin, &out), design::s_ok);
  f->Release();
  auto* plugin = static_cast<IDownloadLibPlugin*>(out);
  ASSERT_EQ(plugin->Initialize(&host), design::s_ok);
  EXPECT_NE(host.registered(design::IID_IDownloadLibPeerId), nullptr);
  EXPECT_EQ(plugin->QueryStatus(), design::s_false);
  EXPECT_EQ(plugin->Uninitialize(), design::s_ok);
  EXPECT_EQ(host.registered(design::IID_IDownloadLibPeerId), nullptr);
  EXPECT_EQ(plugin->Release(), 0u);
  EXPECT_EQ(host.refs(), 1);
}

}  // namespace
}  // namespace idmint::test
