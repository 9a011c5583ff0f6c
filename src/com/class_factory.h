// The class object of one class: a standard IClassFactory bound to that
// class's instance creator.
//
// Its count is interlocked, as clients may share it across threads. The
// module's cached pointer is its first reference and holds no module lock;
// every further reference (a client's) holds one, taken when the count
// reaches 2 and given back when it falls to 1.
#pragma once

#include "platform/system_types.h"

namespace idmint {

using instance_creator = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

class class_factory final : public IClassFactory {
 public:
  explicit class_factory(instance_creator create) noexcept : m_create(create) {}
  class_factory(const class_factory&) = delete;
  class_factory& operator=(const class_factory&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  ~class_factory() = default;

  LONG m_dwRef = 0;
  instance_creator m_create;
};

}  // namespace idmint
