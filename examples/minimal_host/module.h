// Opening the module file and finding its entry points: dlopen on Linux,
// LoadLibrary on Windows.
#pragma once

#include <string>

void* open_module(const char* path, std::string& error);
void* module_entry(void* module, const char* name);
void close_module(void* module);
