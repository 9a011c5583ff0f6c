// The module as COM itself loads it: per-user class registration written by
// the test, CoCreateInstance of both classes, and unloading through
// CoFreeUnusedLibraries exactly when DllCanUnloadNow allows it.
#include "com/loaded_module.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

namespace idmint::test {
namespace {

std::string class_key(REFCLSID clsid) {
  wchar_t text[40] = {};
  StringFromGUID2(clsid, text, 40);
  std::string key = "Software\\Classes\\CLSID\\";
  for (const wchar_t* c = text; *c != 0; ++c) key.push_back(static_cast<char>(*c));
  return key;
}

bool set_text(HKEY key, const char* name, const std::string& value) {
  return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                        static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool write_server_key(HKEY root, const std::string& class_path, const std::string& module) {
  HKEY server = nullptr;
  const std::string path = class_path + "\\InprocServer32";
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &server, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool ok =
      set_text(server, nullptr, module) && set_text(server, "ThreadingModel", "Apartment");
  RegCloseKey(server);
  return ok;
}

// Writes the class's InprocServer32 key for the current user, and the same
// for the machine, as Wine's COM runtime reads only the machine's classes;
// removes both class keys again when it goes.
class user_class_registration {
 public:
  user_class_registration(REFCLSID clsid, const std::string& module) : key_(class_key(clsid)) {
    ok_ = write_server_key(HKEY_CURRENT_USER, key_, module) &&
          write_server_key(HKEY_LOCAL_MACHINE, key_, module);
  }
  ~user_class_registration() {
    RegDeleteTreeA(HKEY_CURRENT_USER, key_.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str());
  }
  user_class_registration(const user_class_registration&) = delete;
  user_class_registration& operator=(const user_class_registration&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string key_;
  bool ok_ = false;
};

class com_activation_test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(peer_id_class.ok());
    ASSERT_TRUE(plugin_class.ok());
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  }
  void TearDown() override { CoUninitialize(); }

  bool module_loaded() const { return GetModuleHandleA(path.c_str()) != nullptr; }

  std::string path = idmint_module_path();
  user_class_registration peer_id_class{CLSID_CtPeerId, path};
  user_class_registration plugin_class{CLSID_DownloadLibPlugin, path};
};

TEST_F(com_activation_test, creates_both_classes_and_unloads_when_allowed) {
  ASSERT_FALSE(module_loaded());
  ICtPeerId* query = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_CtPeerId, nullptr, CLSCTX_INPROC_SERVER, IID_ICtPeerId,
                             reinterpret_cast<void**>(&query)),
            S_OK);
  IDownloadLibPlugin* plugin = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DownloadLibPlugin, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IDownloadLibPlugin, reinterpret_cast<void**>(&plugin)),
            S_OK);
  EXPECT_TRUE(module_loaded());

  BYTE buffer[16] = {};
  ULONG length = sizeof buffer;
  ASSERT_EQ(query->GetPeerId(200, buffer, &length), S_OK);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(buffer[15], 'A');
  EXPECT_EQ(plugin->QueryStatus(), 1);

  const struct {
    const char* name;
    IUnknown* release;
    bool loaded_after;
  } steps[] = {
      {"both objects held", nullptr, true},
      {"the query object released, the plug-in held", query, true},
      {"both released", plugin, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.release != nullptr) step.release->Release();
    CoFreeUnusedLibraries();
    EXPECT_EQ(module_loaded(), step.loaded_after);
  }
}

TEST_F(com_activation_test, class_object_through_com) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_DownloadLibPlugin, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  // Any object serves as the would-be outer unknown; it is refused unused.
  void* out = &factory;
  EXPECT_EQ(factory->CreateInstance(factory, IID_IDownloadLibPlugin, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  factory->Release();
  CoFreeUnusedLibraries();
  EXPECT_TRUE(module_loaded()) << "LockServer(TRUE) keeps the module";
  ASSERT_EQ(CoGetClassObject(CLSID_DownloadLibPlugin, CLSCTX_INPROC_SERVER, nullptr,
                             IID_IClassFactory, reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory->Release();
  CoFreeUnusedLibraries();
  EXPECT_FALSE(module_loaded());
}

}  // namespace
}  // namespace idmint::test
