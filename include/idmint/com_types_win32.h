// COM base declarations on Windows: the system's own.
#pragma once

#include <objbase.h>
#include <unknwn.h>
#include <winerror.h>
