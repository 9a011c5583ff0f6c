// Counted bases of the module's small COM callback objects.
//
// A derived class lists its COM interface first and one of these bases
// second; its AddRef increments m_dwRef and its Release returns ReleaseRef().
// Each live object holds one unit of the module lock count. At destruction
// the count must be back at 1 (the creator's own reference); otherwise a
// reference was leaked or released too often, and the destructor raises an
// assertion report naming the class and the module file. It does not return.
#pragma once

#include "platform/system_types.h"
#include "runtime/allocation.h"

namespace idmint {

class CUnknownSingleThread {
 public:
  explicit CUnknownSingleThread(const narrow_string& class_name);
  virtual ~CUnknownSingleThread();
  CUnknownSingleThread(const CUnknownSingleThread&) = delete;
  CUnknownSingleThread& operator=(const CUnknownSingleThread&) = delete;

  // The count after a plain decrement; at 0 the whole object is deleted, so
  // only heap objects made by a new-expression may reach it.
  DWORD ReleaseRef();

 protected:
  narrow_string m_strClassName;
  // Plain arithmetic: one thread uses an object at a time.
  DWORD m_dwRef;
};

// The same base with a critical section of its own, which it initialises and
// deletes but never enters; derived classes guard their own state with it.
class CUnknownMultiThread {
 public:
  explicit CUnknownMultiThread(const narrow_string& class_name);
  virtual ~CUnknownMultiThread();
  CUnknownMultiThread(const CUnknownMultiThread&) = delete;
  CUnknownMultiThread& operator=(const CUnknownMultiThread&) = delete;

  DWORD ReleaseRef();

 protected:
  narrow_string m_strClassName;
  CRITICAL_SECTION m_csLock;
  DWORD m_dwRef;
};

}  // namespace idmint
