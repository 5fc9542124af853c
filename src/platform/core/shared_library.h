#pragma once
// Opening a shared library at run time, for the libraries most runs never need (libcurl for web
// addresses, SDL_mixer for a sound device): every library linked at build time is mapped and
// relocated before main, and counts in the resident memory of every run, headless ones too.

#include <dlfcn.h>

namespace sb {

// Looks up `name` in `lib` (from dlopen) into the function pointer `out`; false when missing.
template <class F>
bool bindSymbol(void* lib, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  return out != nullptr;
}

}  // namespace sb
