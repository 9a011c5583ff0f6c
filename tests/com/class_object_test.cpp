// The module's exports and class objects, through the built module file.
#include "com/fake_host.h"
#include "com/loaded_module.h"

#include <gtest/gtest.h>

namespace idmint::test {
namespace {

// Neither a class of the module nor any interface of it.
constexpr CLSID other_class = {
    0x0F1E2D3C, 0x4B5A, 0x6978, {0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

class class_object_test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(module.ready()) << module.path(); }
  loaded_module module;
};

TEST_F(class_object_test, one_class_object_per_class) {
  IClassFactory* first = module.factory(CLSID_CtPeerId);
  IClassFactory* second = module.factory(CLSID_CtPeerId);
  IClassFactory* plugin = module.factory(CLSID_DownloadLibPlugin);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, plugin);
  // The module's cached reference plus the two of this test.
  first->AddRef();
  EXPECT_EQ(first->Release(), 3u);
  second->Release();
  first->Release();
  plugin->Release();
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

TEST_F(class_object_test, class_objects_answer_their_interfaces_only) {
  void* unknown = nullptr;
  ASSERT_EQ(module.DllGetClassObject(CLSID_CtPeerId, IID_IUnknown, &unknown), S_OK);
  IClassFactory* factory = module.factory(CLSID_CtPeerId);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(factory));
  void* other = &unknown;
  EXPECT_EQ(factory->QueryInterface(IID_ICtPeerId, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(factory->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
  other = &unknown;
  EXPECT_EQ(module.DllGetClassObject(CLSID_CtPeerId, IID_ICtPeerId, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  factory->Release();
  static_cast<IUnknown*>(unknown)->Release();
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

TEST_F(class_object_test, unknown_class_ids_are_not_available) {
  const struct {
    const char* name;
    const CLSID& clsid;
  } rows[] = {
      {"IID_ICtPeerId", IID_ICtPeerId},
      {"IID_IDownloadLibPlugin", IID_IDownloadLibPlugin},
      {"IID_IDownloadLibPeerId", IID_IDownloadLibPeerId},
      {"IID_IUnknown", IID_IUnknown},
      {"IID_IClassFactory", IID_IClassFactory},
      {"LIBID_idmint", LIBID_idmint},
      {"another class", other_class},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    void* out = &out;
    EXPECT_EQ(module.DllGetClassObject(row.clsid, IID_IClassFactory, &out),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
  }
}

TEST_F(class_object_test, null_out_pointers_are_refused) {
  EXPECT_EQ(module.DllGetClassObject(CLSID_CtPeerId, IID_IClassFactory, nullptr), E_POINTER);
  IClassFactory* factory = module.factory(CLSID_DownloadLibPlugin);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  factory->Release();
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

// What keeps the module loaded: held class objects, LockServer, instances;
// never the module's own cached class objects.
TEST_F(class_object_test, lock_count_follows_holders) {
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);

  IClassFactory* factory = module.factory(CLSID_CtPeerId);
  ASSERT_NE(factory, nullptr);
  EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
  factory->Release();
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK) << "the cached reference holds no lock";

  factory = module.factory(CLSID_DownloadLibPlugin);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE) << "LockServer(TRUE) outlives the reference";
  factory = module.factory(CLSID_DownloadLibPlugin);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);

  const struct {
    const char* name;
    const CLSID& clsid;
  } classes[] = {{"CCtPeerId", CLSID_CtPeerId}, {"CDownloadLibPlugin", CLSID_DownloadLibPlugin}};
  for (const auto& row : classes) {
    SCOPED_TRACE(row.name);
    auto* instance = module.create<IUnknown>(row.clsid, IID_IUnknown);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE) << "a live instance";
    EXPECT_EQ(instance->Release(), 0u);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
  }
}

TEST_F(class_object_test, instance_without_the_interface_is_destroyed) {
  const struct {
    const char* name;
    const CLSID& clsid;
    const IID& iid;
  } rows[] = {
      {"CCtPeerId for IDownloadLibPlugin", CLSID_CtPeerId, IID_IDownloadLibPlugin},
      {"CCtPeerId for IClassFactory", CLSID_CtPeerId, IID_IClassFactory},
      {"CDownloadLibPlugin for ICtPeerId", CLSID_DownloadLibPlugin, IID_ICtPeerId},
      {"CDownloadLibPlugin for IStringSetter", CLSID_DownloadLibPlugin, IID_IStringSetter},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    IClassFactory* factory = module.factory(row.clsid);
    ASSERT_NE(factory, nullptr);
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(nullptr, row.iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    factory->Release();
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK) << "the refused instance still holds a lock";
  }
}

// Every class with every interface it hands out besides IUnknown.
const struct {
  const char* name;
  const CLSID& clsid;
  const IID& iid;
} class_interfaces[] = {
    {"CCtPeerId/ICtPeerId", CLSID_CtPeerId, IID_ICtPeerId},
    {"CDownloadLibPlugin/IDownloadLibPlugin", CLSID_DownloadLibPlugin, IID_IDownloadLibPlugin},
    {"CDownloadLibPlugin/IDownloadLibPeerId", CLSID_DownloadLibPlugin, IID_IDownloadLibPeerId},
};

TEST_F(class_object_test, aggregation_needs_iunknown) {
  for (const auto& row : class_interfaces) {
    SCOPED_TRACE(row.name);
    fake_outer outer;
    IClassFactory* factory = module.factory(row.clsid);
    ASSERT_NE(factory, nullptr);
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(&outer, row.iid, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    factory->Release();
    EXPECT_EQ(outer.refs(), 1);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
  }
}

// The inner object's own IUnknown is the only one that does not delegate;
// every interface it hands out counts and queries on the outer object.
TEST_F(class_object_test, aggregated_forms_delegate_to_the_outer_object) {
  for (const auto& row : class_interfaces) {
    SCOPED_TRACE(row.name);
    fake_outer outer;
    IClassFactory* factory = module.factory(row.clsid);
    ASSERT_NE(factory, nullptr);
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &out), S_OK);
    factory->Release();
    auto* inner = static_cast<IUnknown*>(out);
    EXPECT_EQ(outer.refs(), 1) << "the inner object does not count on the outer one";
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);

    void* self = nullptr;
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, &self), S_OK);
    EXPECT_EQ(self, inner);
    EXPECT_EQ(inner->Release(), 1u);

    void* part = nullptr;
    ASSERT_EQ(inner->QueryInterface(row.iid, &part), S_OK);
    EXPECT_NE(part, inner);
    EXPECT_EQ(outer.refs(), 2) << "handing out an interface counts on the outer object";
    auto* contained = static_cast<IUnknown*>(part);
    void* through = nullptr;
    EXPECT_EQ(contained->QueryInterface(IID_IUnknown, &through), S_OK);
    EXPECT_EQ(through, static_cast<IUnknown*>(&outer)) << "the part answers the outer identity";
    EXPECT_EQ(outer.queries, 1);
    static_cast<IUnknown*>(through)->Release();
    contained->AddRef();
    EXPECT_EQ(outer.refs(), 3);
    contained->Release();
    contained->Release();
    EXPECT_EQ(outer.refs(), 1);

    void* missing = &missing;
    EXPECT_EQ(inner->QueryInterface(IID_IClassFactory, &missing), E_NOINTERFACE);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(inner->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    EXPECT_EQ(inner->Release(), 0u);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
    EXPECT_EQ(outer.refs(), 1);
  }
}

TEST_F(class_object_test, registration_entry_points_fail_and_register_nothing) {
  EXPECT_EQ(module.DllRegisterServer(), static_cast<HRESULT>(0x80070715u));
  EXPECT_EQ(module.DllUnregisterServer(), static_cast<HRESULT>(0x80070715u));
  EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

}  // namespace
}  // namespace idmint::test
