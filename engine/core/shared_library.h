#pragma once
// A shared library opened when it is first needed rather than when the game starts, so a run that
// never uses it (a headless run draws no text, most runs never go online) never maps it.

#include <string>

namespace engine {

/// One library opened by its file name (local symbols, bound at once) and kept for the run. A
/// library that is missing, or lacks a function, is not an error here: `failure()` says which
/// for the caller's one error line.
class SharedLibrary {
 public:
  explicit SharedLibrary(const char* fileName);
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  /// Binds `function` to the library's function `name`; false when it is not there.
  template <class Function>
  bool Bind(Function*& function, const char* name) {
    function = reinterpret_cast<Function*>(Symbol(name));
    return function != nullptr;
  }
  /// True when the library opened and every Bind so far found its function.
  bool ok() const { return why.empty(); }
  /// What is missing ("libfoo.so.1: cannot open shared object file..." or "libfoo.so.1 has no
  /// foo_init"); empty when ok().
  const std::string& failure() const { return why; }

 private:
  void* Symbol(const char* name);

  std::string file;
  void* handle = nullptr;
  std::string why;
};

}  // namespace engine
