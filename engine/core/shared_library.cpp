/*
 * Opens a library and looks up its functions by name, keeping the text of the first failure so
 * that later missing functions do not replace it.
 */
#include "engine/core/shared_library.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(const char* fileName) : file(fileName) {
  handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    why = error ? error : file + ": cannot be opened";
  }
}

void* SharedLibrary::Symbol(const char* name) {
  if (!handle) return nullptr;
  void* symbol = dlsym(handle, name);
  if (!symbol && why.empty()) why = file + " has no " + name;
  return symbol;
}

}  // namespace engine
