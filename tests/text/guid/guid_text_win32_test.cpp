// guid_to_string against the system's task allocator: the text that
// StringFromIID hands out goes back on every way out.
#include "support/allocation_failure.h"
#include "text/guid/guid_text.h"

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <new>

namespace idmint {
namespace {

// Counts the task allocator's blocks while it is registered.
class counting_spy : public IMallocSpy {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMallocSpy)) {
      *out = static_cast<IMallocSpy*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }

  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    if (block != nullptr) ++allocated;
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) override {
    if (block != nullptr && spied) ++freed;
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** replaced, BOOL) override {
    *replaced = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

  ULONG refs = 1;
  int allocated = 0;
  int freed = 0;
};

constexpr GUID sample_guid = {
    0x5D72951E, 0x2B86, 0x41B9, {0x83, 0x5F, 0x46, 0x43, 0x46, 0x92, 0x82, 0x69}};

TEST(GuidTextWin32, SystemTextIsReleasedOnEveryWayOut) {
  const struct {
    const char* name;
    bool copy_fails;
  } rows[] = {{"copied", false}, {"the copy finds no storage", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Static: the system keeps a spy whose blocks are still out when revoked.
    static counting_spy spy;
    spy.allocated = spy.freed = 0;
    ASSERT_EQ(CoRegisterMallocSpy(&spy), S_OK);
    {
      test::allocation_failure failing(0, row.copy_fails ? 0xFFFFFFFFu : 0);
      if (row.copy_fails) {
        EXPECT_THROW(guid_to_string(sample_guid), std::bad_alloc);
      } else {
        EXPECT_EQ(guid_to_string(sample_guid).size(), 38u);
      }
    }
    EXPECT_EQ(CoRevokeMallocSpy(), S_OK);
    EXPECT_GT(spy.allocated, 0) << "the system's text came from the task allocator";
    EXPECT_EQ(spy.freed, spy.allocated);
  }
}

}  // namespace
}  // namespace idmint
