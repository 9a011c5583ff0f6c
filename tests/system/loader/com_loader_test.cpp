// The registration-free loader against tiny stub servers and real files.
#include "com/module_file.h"
#include "platform/syscalls.h"
#include "system/loader/com_loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace idmint::test {
namespace {

// The one class of the stub servers and the one interface they create it for.
constexpr CLSID stub_class = {
    0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}};
constexpr IID stub_interface = {
    0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
constexpr CLSID other_class = {
    0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};

std::string stub(const char* file) {
  return file_beside_program(file);
}

// The stub's count of factories and objects still alive; -1 when unknown.
LONG live_objects(HMODULE module) {
  using fn = LONG(STDAPICALLTYPE*)();
  FARPROC found = platform::syscalls().GetProcAddress(module, "StubLiveObjects");
  if (found == nullptr) return -1;
  return reinterpret_cast<fn>(reinterpret_cast<void (*)()>(found))();
}

// A file that exists but is no module.
class not_a_module {
 public:
  not_a_module() : path_(file_beside_program("not_a_module.dll")) {
    std::ofstream(path_, std::ios::binary) << "This is plain text, not a module.\n";
  }
  ~not_a_module() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(com_loader_test, failures_leave_nothing_loaded) {
  not_a_module text_file;
  const struct {
    const char* name;
    std::string path;
  } rows[] = {
      {"missing file", file_beside_program("no_such_module.dll")},
      {"not a module", text_file.path()},
      {"no DllGetClassObject", stub(STUB_NO_ENTRY_FILE)},
      {"factory refuses the class", stub(STUB_REFUSING_FILE)},
      {"CreateInstance fails", stub(STUB_FAILING_CREATE_FILE)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    void* out = &out;
    EXPECT_EQ(load_module_and_create_object(row.path.c_str(), stub_class, stub_interface, &out),
              nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(module_file_loaded(row.path));
  }
}

// The loader passes the caller's class and interface on: the working stub
// serves one class and creates it for one interface only.
TEST(com_loader_test, class_and_interface_reach_the_module) {
  const std::string path = stub(STUB_WORKING_FILE);
  const struct {
    const char* name;
    const CLSID& clsid;
    const IID& iid;
  } rows[] = {
      {"another class", other_class, stub_interface},
      {"another interface", stub_class, IID_IUnknown},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    void* out = &out;
    EXPECT_EQ(load_module_and_create_object(path.c_str(), row.clsid, row.iid, &out), nullptr);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(module_file_loaded(path));
  }
}

// What makes the rows above real: the stub refuses a wrong class, a factory
// asked for by another interface, and an outer object.
TEST(com_loader_test, stub_checks_what_it_is_given) {
  HMODULE module = platform::syscalls().LoadLibraryA(stub(STUB_WORKING_FILE).c_str());
  ASSERT_NE(module, nullptr);
  using get_class_object_fn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  auto get_class_object = reinterpret_cast<get_class_object_fn>(reinterpret_cast<void (*)()>(
      platform::syscalls().GetProcAddress(module, "DllGetClassObject")));
  ASSERT_NE(get_class_object, nullptr);
  void* out = nullptr;
  EXPECT_EQ(get_class_object(other_class, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(get_class_object(stub_class, IID_IUnknown, &out), E_NOINTERFACE);
  ASSERT_EQ(get_class_object(stub_class, IID_IClassFactory, &out), S_OK);
  auto* factory = static_cast<IClassFactory*>(out);
  IUnknown* outer = factory;  // any object will do: it must be refused
  EXPECT_EQ(factory->CreateInstance(outer, stub_interface, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  factory->Release();
  EXPECT_EQ(live_objects(module), 0);
  EXPECT_TRUE(platform::syscalls().FreeLibrary(module));
}

TEST(com_loader_test, success_keeps_the_module_for_the_caller) {
  const struct {
    const char* name;
    std::string path;
  } rows[] = {
      {"working", stub(STUB_WORKING_FILE)},
      {"factory handed out with a failing code", stub(STUB_FACTORY_WITH_ERROR_FILE)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    void* out = nullptr;
    HMODULE module =
        load_module_and_create_object(row.path.c_str(), stub_class, stub_interface, &out);
    ASSERT_NE(module, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(live_objects(module), 1) << "the factory was not released";
    EXPECT_FALSE(module_can_unload(module)) << "an object is alive";
    static_cast<IUnknown*>(out)->Release();
    EXPECT_TRUE(module_can_unload(module));
    EXPECT_TRUE(platform::syscalls().FreeLibrary(module));
    EXPECT_FALSE(module_file_loaded(row.path));
  }
}

TEST(com_loader_test, can_unload_only_on_s_ok) {
  const struct {
    const char* name;
    std::string path;
    bool expected;
  } rows[] = {
      {"no DllCanUnloadNow", stub(STUB_NO_ENTRY_FILE), false},
      {"S_FALSE", stub(STUB_REFUSING_FILE), false},
      {"S_OK", stub(STUB_WORKING_FILE), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HMODULE module = platform::syscalls().LoadLibraryA(row.path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module_can_unload(module), row.expected);
    platform::syscalls().FreeLibrary(module);
  }
}

TEST(com_loader_test, create_from_a_loaded_module) {
  int canary = 0;
  const struct {
    const char* name;
    std::string path;
    bool result;
    bool out_kept;  // out still holds what the caller put there
  } rows[] = {
      {"no DllGetClassObject", stub(STUB_NO_ENTRY_FILE), false, true},
      {"factory refuses the class", stub(STUB_REFUSING_FILE), false, true},
      {"CreateInstance fails", stub(STUB_FAILING_CREATE_FILE), false, false},
      {"working", stub(STUB_WORKING_FILE), true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HMODULE module = platform::syscalls().LoadLibraryA(row.path.c_str());
    ASSERT_NE(module, nullptr);
    void* out = &canary;
    EXPECT_EQ(create_object_from_module(module, stub_class, stub_interface, &out), row.result);
    if (row.out_kept) {
      EXPECT_EQ(out, &canary);
    } else if (!row.result) {
      EXPECT_EQ(out, nullptr);
    } else {
      ASSERT_NE(out, nullptr);
      EXPECT_NE(out, &canary);
      EXPECT_EQ(live_objects(module), 1);
      static_cast<IUnknown*>(out)->Release();
    }
    if (live_objects(module) != -1) {
      EXPECT_EQ(live_objects(module), 0);
    }
    EXPECT_TRUE(platform::syscalls().FreeLibrary(module));
    EXPECT_TRUE(module_file_loaded(row.path) == false) << "the test's load was the only one";
  }
}

}  // namespace
}  // namespace idmint::test
