/* Windows names as a compatibility layer or another library declares them. */
typedef int BOOL;
typedef unsigned long DWORD;
typedef long HRESULT;
typedef unsigned char BYTE;
typedef struct foreign_guid {
  unsigned long a, b, c, d;
} GUID;
typedef struct foreign_unknown {
  void* vtable;
} IUnknown;
typedef int INT;
#define TRUE 1
#define FALSE 0
#define S_OK 0
#define STDMETHODCALLTYPE
