// The COM object root and the two concrete forms of the module's classes.
//
// A class T derives from its interfaces, then com_object_root, and leaves
// IUnknown to the form it is created in. It provides
//   IUnknown* find_interface(REFIID iid)
// which answers its interface map (IUnknown by the first entry) without
// adding a reference, or null.
//
// standalone_object<T>: T with its own reference count.
// aggregated_object<T>: an outer shell with its own, non-delegating IUnknown
// and count, holding a contained T whose IUnknown methods go to the outer
// unknown, as COM aggregation requires.
//
// Both forms hold one module lock for their whole life, taken by the root, so
// it goes only after everything the class releases at destruction (the
// plug-in's host may free unused libraries from its Release). Counts are
// plain: an object is used from one thread at a time.
#pragma once

#include "platform/system_types.h"
#include "runtime/module_lock.h"

#include <new>

namespace idmint {

class com_object_root {
 protected:
  com_object_root() noexcept { lock_module(); }
  ~com_object_root() { unlock_module(); }
  com_object_root(const com_object_root&) = delete;
  com_object_root& operator=(const com_object_root&) = delete;
  LONG m_dwRef = 0;
};

template <typename T>
class standalone_object final : public T {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    IUnknown* found = this->find_interface(iid);
    *out = found;
    if (found == nullptr) return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++this->m_dwRef); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = --this->m_dwRef;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
};

template <typename T>
class contained_object final : public T {
 public:
  explicit contained_object(IUnknown* outer) noexcept : m_pOuterUnknown(outer) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return m_pOuterUnknown->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return m_pOuterUnknown->AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return m_pOuterUnknown->Release(); }

 private:
  // Not counted: the outer object owns this one.
  IUnknown* m_pOuterUnknown;
};

template <typename T>
class aggregated_object final : public IUnknown {
 public:
  explicit aggregated_object(IUnknown* outer) noexcept : m_contained(outer) {}
  ~aggregated_object() = default;
  aggregated_object(const aggregated_object&) = delete;
  aggregated_object& operator=(const aggregated_object&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    IUnknown* found = IsEqualIID(iid, IID_IUnknown) ? this : m_contained.find_interface(iid);
    *out = found;
    if (found == nullptr) return E_NOINTERFACE;
    // The contained interfaces count on the outer object.
    found->AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++m_dwRef); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = --m_dwRef;
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }

 private:
  LONG m_dwRef = 0;
  contained_object<T> m_contained;
};

// The instance creator of a class: the stand-alone form without an outer
// unknown, the aggregated form with one. The new object is queried for iid;
// when that fails it is destroyed again and *out stays null.
template <typename T>
HRESULT create_com_object(IUnknown* outer, REFIID iid, void** out) {
  *out = nullptr;
  IUnknown* object = nullptr;
  if (outer == nullptr) {
    auto* created = new (std::nothrow) standalone_object<T>();
    if (created == nullptr) return E_OUTOFMEMORY;
    object = created->find_interface(IID_IUnknown);
  } else {
    object = new (std::nothrow) aggregated_object<T>(outer);
    if (object == nullptr) return E_OUTOFMEMORY;
  }
  const HRESULT hr = object->QueryInterface(iid, out);
  if (FAILED(hr)) {
    // Count 0: nothing else refers to it yet.
    object->AddRef();
    object->Release();
  }
  return hr;
}

}  // namespace idmint
