// Interface diagnostics on real objects: code in this program, in the idmint
// module file, and in no module at all (anonymous pages, unreadable ones, and
// pages already given back), plus the texts' shape on a fake module.
#include "com/module_file.h"
#include "idmint/idmint.h"
#include "platform/syscalls.h"
#include "system/diagnostics/interface_diagnostics.h"
#include "support/fatal_report_capture.h"
#include "support/syscall_override.h"
#include "support/memory_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

namespace idmint {
namespace {

std::string text(const narrow_string& s) {
  return std::string(s.c_str(), s.size());
}

std::uintptr_t address_of(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

// 0x and at least 8 upper-case digits, or the bare digits.
std::string hex(std::uintptr_t value, int digits) {
  std::ostringstream out;
  out << std::hex << std::uppercase << std::setfill('0') << std::setw(digits) << value;
  return out.str();
}

std::string location(const std::string& name, const void* base, const void* code) {
  return name + ":0x" + hex(address_of(base), 8) + "[" +
         hex(address_of(code) - address_of(base), 0) + "]";
}

std::string versioned(const std::string& name, const char* version, const void* base,
                      const void* code) {
  return name + "[" + version + "]" + location("", base, code);
}

const void* const* method_table(const void* object) {
  return *static_cast<const void* const* const*>(object);
}

std::string bad(const void* p) {
  return "Bad IUnknown:0x" + hex(address_of(p), 8);
}

// An object of this program: a table of methods whose code lies here.
void first_method() {}
void second_method() {}
using code = void (*)();
const code program_table[] = {first_method, second_method};
struct program_object {
  const code* table;
};

const void* code_address(code method) {
  return reinterpret_cast<const void*>(method);
}

TEST(InterfaceDiagnostics, ObjectOfThisProgram) {
  const program_object object{program_table};
  const std::string name = test::own_executable_name();
  EXPECT_EQ(text(interface_module_name(&object)), name);
  EXPECT_EQ(text(interface_method_location(&object, 1)),
            location(name, test::program_base(), code_address(second_method)));
  EXPECT_EQ(text(interface_method_location(&object, 0)),
            location(name, test::program_base(), code_address(first_method)));
  // The program carries no version.
  EXPECT_EQ(text(interface_method_location_versioned(&object, 1)),
            versioned(name, "0.0.0.0", test::program_base(), code_address(second_method)));
}

TEST(InterfaceDiagnostics, ClassObjectOfTheIdmintModule) {
  void* module = test::load_module_file(test::file_beside_program(IDMINT_MODULE_FILE_NAME));
  ASSERT_NE(module, nullptr);
  using get_class_object_fn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  const auto get_class_object =
      reinterpret_cast<get_class_object_fn>(test::find_module_export(module, "DllGetClassObject"));
  ASSERT_NE(get_class_object, nullptr);
  void* out = nullptr;
  ASSERT_EQ(get_class_object(CLSID_CtPeerId, IID_IClassFactory, &out), S_OK);
  auto* factory = static_cast<IClassFactory*>(out);
  const void* const* table = method_table(factory);
  const void* base = test::loaded_module_base(module);

  EXPECT_EQ(text(interface_module_name(factory)), IDMINT_MODULE_FILE_NAME);
  EXPECT_EQ(text(interface_method_location(factory, 3)),
            location(IDMINT_MODULE_FILE_NAME, base, table[3]));
  EXPECT_EQ(text(interface_method_location_versioned(factory, 3)),
            versioned(IDMINT_MODULE_FILE_NAME, "9.0.1128.1111", base, table[3]));
  factory->Release();
  test::free_module_file(module);
}

TEST(InterfaceDiagnostics, ObjectOfTheSiblingModule) {
  void* module = test::load_module_file(test::file_beside_program(SIBLING_MODULE_FILE_NAME));
  ASSERT_NE(module, nullptr);
  using object_fn = IUnknown* (*)();
  const auto object =
      reinterpret_cast<object_fn>(test::find_module_export(module, "hollin_iface_object"));
  ASSERT_NE(object, nullptr);
  IUnknown* unknown = object();
  const void* const* table = method_table(unknown);
  const void* base = test::loaded_module_base(module);

  EXPECT_EQ(text(interface_module_name(unknown)), SIBLING_MODULE_FILE_NAME);
  EXPECT_EQ(text(interface_method_location(unknown, 2)),
            location(SIBLING_MODULE_FILE_NAME, base, table[2]));
  EXPECT_EQ(text(interface_method_location_versioned(unknown, 1)),
            versioned(SIBLING_MODULE_FILE_NAME, "2.4.0.37", base, table[1]));
  test::free_module_file(module);
}

// Pointers that lead into no module are answered, never followed into a fault.
TEST(InterfaceDiagnostics, PointersIntoNoModule) {
  test::memory_pages pages(2);
  const std::size_t page = test::memory_pages::page_size();
  char* first = static_cast<char*>(pages.address());
  char* second = first + page;
  // Slots of the first page: an object whose table, also there, points at
  // code on the same anonymous page.
  const void** slot = reinterpret_cast<const void**>(first);
  slot[0] = &slot[2];
  slot[2] = &slot[20];
  slot[3] = &slot[21];
  const void* object = &slot[0];
  EXPECT_EQ(text(interface_module_name(object)), "");
  EXPECT_EQ(text(interface_method_location(object, 1)), bad(object));
  EXPECT_EQ(text(interface_method_location_versioned(object, 1)), bad(object));

  pages.make_unreadable(1);
  slot[30] = &slot[32];  // an object whose method's code is unreadable
  slot[32] = second;
  slot[40] = second;  // an object whose table is unreadable
  const struct {
    const char* name;
    const void* pointer;
  } unreadable[] = {
      {"null", nullptr},
      {"object unreadable", second},
      {"table unreadable", &slot[40]},
      {"code unreadable", &slot[30]},
      {"first word straddles into the unreadable page", second - sizeof(void*) / 2},
  };
  for (const auto& row : unreadable) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text(interface_module_name(row.pointer)), "") << row.name;
    EXPECT_EQ(text(interface_method_location_versioned(row.pointer, 0)), bad(row.pointer))
        << row.name;
  }

  pages.release();
  EXPECT_EQ(text(interface_module_name(first)), "");
  EXPECT_EQ(text(interface_method_location_versioned(first, 0)), bad(first));
}

// The module queries answered by fakes: the texts' shape and their bound.
const char* g_module_path = nullptr;
const void* const plugin_base = reinterpret_cast<const void*>(0x00400000);

SIZE_T WINAPI fake_query(LPCVOID, PMEMORY_BASIC_INFORMATION info, SIZE_T size) {
  std::memset(info, 0, size);
  info->AllocationBase = const_cast<void*>(plugin_base);
  return sizeof(MEMORY_BASIC_INFORMATION);
}

DWORD WINAPI fake_file_name(HMODULE, LPSTR path, DWORD size) {
  std::strncpy(path, g_module_path, size);
  return static_cast<DWORD>(std::strlen(g_module_path));
}

TEST(InterfaceDiagnostics, LocationNamesTheFileBaseAndOffset) {
  test::scoped_syscall query(&platform::syscall_table::VirtualQuery, fake_query);
  test::scoped_syscall name(&platform::syscall_table::GetModuleFileNameA, fake_file_name);
  const void* table[] = {nullptr, reinterpret_cast<const void*>(0x004002B0)};
  const void* object[] = {table};
  std::string path = std::string("C:") + platform::path_separator + "hosts" +
                     platform::path_separator + "plugin.dll";
  g_module_path = path.c_str();
  EXPECT_EQ(text(interface_method_location(object, 1)), "plugin.dll:0x00400000[2B0]");

  // A path without a separator is its own file name.
  g_module_path = "plugin.dll";
  EXPECT_EQ(text(interface_method_location(object, 1)), "plugin.dll:0x00400000[2B0]");

  // 250 characters of name and 16 of the rest: cut at 259.
  path = std::string("C:") + platform::path_separator + std::string(250, 'n');
  g_module_path = path.c_str();
  const std::string cut = text(interface_method_location(object, 1));
  EXPECT_EQ(cut.size(), 259u);
  EXPECT_EQ(cut, (std::string(250, 'n') + ":0x00400000[2B0]").substr(0, 259));
}

}  // namespace
}  // namespace idmint
