/*
 * Reads files within a size limit and parses JSON within a depth limit. ReadRegularFile reports
 * failure in the FileText it returns, while ParseJsonText throws. During a parse the library sends
 * its events to BoundedSax, which passes them to the DOM builder until one returns false. The
 * recorded position then becomes a line and column through Where; for excess depth TooDeepAt first
 * finds the place by scanning the text again.
 */
#include "engine/core/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

using nlohmann::json;

// The library's DOM builder, with a depth limit and with the place of the first error kept.
class BoundedSax {
 public:
  // `false` turns off the builder's own parse exceptions; errors are collected in `message`
  // instead.
  BoundedSax(json& root, int maxDepth) : dom(root, false), maxDepth(maxDepth) {}

  bool null() { return dom.null(); }
  bool boolean(bool v) { return dom.boolean(v); }
  bool number_integer(json::number_integer_t v) { return dom.number_integer(v); }
  bool number_unsigned(json::number_unsigned_t v) { return dom.number_unsigned(v); }
  bool number_float(json::number_float_t v, const json::string_t& s) { return dom.number_float(v, s); }
  bool string(json::string_t& v) { return dom.string(v); }
  bool binary(json::binary_t& v) { return dom.binary(v); }
  bool key(json::string_t& v) { return dom.key(v); }
  // The depth is checked first, so the builder never sees a container beyond the limit, and the
  // false result ends the parse.
  bool start_object(std::size_t n) { return Deeper() && dom.start_object(n); }
  bool end_object() {
    --depth;
    return dom.end_object();
  }
  bool start_array(std::size_t n) { return Deeper() && dom.start_array(n); }
  bool end_array() {
    --depth;
    return dom.end_array();
  }

  bool parse_error(std::size_t at, const std::string& token, const nlohmann::detail::exception& ex) {
    position = at;
    if (ex.id == 406) {
      message = "number out of range: " + token;
    } else {
      // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..."
      std::string what = ex.what();
      // Cuts the library's prefix, leaving "syntax error ..." in the example, since ParseJsonText
      // puts its own line and column in front.
      std::size_t colon = what.find(": ");
      message = colon == std::string::npos ? what : what.substr(colon + 2);
    }
    return false;
  }

  std::size_t position = 0;
  std::string message;
  bool tooDeep = false;

 private:
  bool Deeper() {
    // With a limit of 2, "[[1]]" passes and the third bracket of "[[[1]]]" fails.
    if (++depth <= maxDepth) return true;
    message = "nested deeper than " + std::to_string(maxDepth) + " levels";
    tooDeep = true;
    return false;
  }

  // Builds straight into the `root` given to the constructor, which must outlive this object.
  nlohmann::detail::json_sax_dom_parser<json> dom;
  int maxDepth;
  int depth = 0;
};

// `position` counts the characters read, the offending one included.
std::string Where(std::string_view text, std::size_t position) {
  std::size_t end = std::min(position > 0 ? position - 1 : 0, text.size());
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(end - lineStart + 1);
}

// Where the nesting first passes `maxDepth` (the parser reports no place for it).
std::size_t TooDeepAt(std::string_view text, int maxDepth) {
  // Brackets inside strings don't nest, so strings have to be tracked.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // One past the index, because Where expects a count that includes the offending character.
      if (++depth > maxDepth) return i + 1;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

}  // namespace

FileText ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, FinalLink link) {
  FileText result;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; a regular file ignores the flag.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (link == FinalLink::Refuse ? O_NOFOLLOW : 0);
  int fd = ::open(file.c_str(), flags);
  if (fd < 0) {
    result.missing = errno == ENOENT;
    // With O_NOFOLLOW, opening a link fails with ELOOP, whose system message would speak of too
    // many links.
    result.problem = link == FinalLink::Refuse && errno == ELOOP ? "is a symbolic link" : std::strerror(errno);
    return result;
  }
  struct stat info {};
  // Asks about the open descriptor, not the path, so the checks apply to the very file that is
  // read even if the path is replaced.
  if (::fstat(fd, &info) != 0) {
    result.problem = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    result.problem = S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file";
  } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    result.problem = "larger than " + std::to_string(maxBytes) + " bytes";
  } else {
    // The size may change while reading; never take more than the limit.
    char buffer[65536];
    while (result.problem.empty()) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      // A signal interrupted the read before any data came; try again.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result.problem = std::strerror(errno);
      if (n <= 0) break;
      if (result.text.size() + static_cast<std::size_t>(n) > maxBytes)
        result.problem = "larger than " + std::to_string(maxBytes) + " bytes";
      else
        result.text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  // A failure midway leaves no partial text behind.
  if (!result.ok()) result.text.clear();
  return result;
}

json ParseJsonText(std::string_view text, int maxDepth) {
  json root;
  BoundedSax sax(root, maxDepth);
  // Exceeding the depth stops the parse without a parse_error call, so `position` is still 0 and
  // the place must come from TooDeepAt.
  if (!json::sax_parse(text.data(), text.data() + text.size(), &sax) || !sax.message.empty())
    throw JsonTextError(Where(text, sax.tooDeep ? TooDeepAt(text, maxDepth) : sax.position) + ": " + sax.message);
  return root;
}

}  // namespace engine
