#include "runtime/UnknownBase.h"

#include "platform/syscalls.h"
#include "runtime/assertion.h"
#include "runtime/module_lock.h"
#include "runtime/module_path.h"

namespace idmint {

namespace {

// The report's file text and the lines it names are fixed by the report
// format that callers of the module match against.
constexpr char report_file[] = "UnknownBase.cpp";
constexpr std::int32_t single_thread_check_line = 28;
constexpr std::int32_t multi_thread_check_line = 49;

// The messages in code page 936: a class derived from the base has a wrong
// reference count at destruction.
constexpr char single_thread_expression[] =
    "(\"\xC4\xB3 CUnknownSingleThread "
    "\xC5\xC9\xC9\xFA\xC0\xE0\xCE\xF6\xB9\xB9\xCA\xB1\xD2\xFD\xD3\xC3\xBC\xC6\xCA\xFD\xB2\xBB\xD5"
    "\xFD\xC8\xB7\",m_dwRef == 1)";
constexpr char multi_thread_expression[] =
    "(\"\xC4\xB3 CUnknownMultiThread "
    "\xC5\xC9\xC9\xFA\xC0\xE0\xCE\xF6\xB9\xB9\xCA\xB1\xD2\xFD\xD3\xC3\xBC\xC6\xCA\xFD\xB2\xBB\xD5"
    "\xFD\xC8\xB7\",m_dwRef == 1)";

// An address inside this module's own code.
void module_code_marker() {}

void check_released(DWORD ref, const narrow_string& class_name, const char* expression,
                    std::int32_t line) {
  if (ref == 1) return;
  narrow_string detail(class_name);
  detail += '@';
  detail += module_file_name_of(reinterpret_cast<const void*>(&module_code_marker));
  raise_assertion_detail(expression, detail, report_file, line);
}

}  // namespace

CUnknownSingleThread::CUnknownSingleThread(const narrow_string& class_name)
    : m_strClassName(class_name), m_dwRef(1) {
  lock_module();
}

CUnknownSingleThread::~CUnknownSingleThread() {
  unlock_module();
  check_released(m_dwRef, m_strClassName, single_thread_expression, single_thread_check_line);
}

DWORD CUnknownSingleThread::ReleaseRef() {
  const DWORD ref = --m_dwRef;
  if (ref == 0) {
    m_dwRef = 1;
    delete this;
  }
  return ref;
}

CUnknownMultiThread::CUnknownMultiThread(const narrow_string& class_name)
    : m_strClassName(class_name), m_csLock(), m_dwRef(1) {
  lock_module();
  platform::syscalls().InitializeCriticalSection(&m_csLock);
}

CUnknownMultiThread::~CUnknownMultiThread() {
  platform::syscalls().DeleteCriticalSection(&m_csLock);
  unlock_module();
  check_released(m_dwRef, m_strClassName, multi_thread_expression, multi_thread_check_line);
}

DWORD CUnknownMultiThread::ReleaseRef() {
  const DWORD ref = --m_dwRef;
  if (ref == 0) {
    m_dwRef = 1;
    delete this;
  }
  return ref;
}

}  // namespace idmint
