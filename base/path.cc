/*
 * Splits paths at the last '/' and joins component lists, either keeping every component
 * (JoinPath) or letting a component that starts with '/' restart the result (JoinPathResolving).
 * The functions share no state.
 */
#include "base/path.h"

std::string Dirname(const std::string& path) {
  const size_t slash = path.rfind('/');
  // With the slash at index 0, as in "/x", the prefix is empty, the same as when there is no
  // slash.
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Basename(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsAbsolutePath(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

std::string JoinPath(const std::vector<std::string>& components) {
  std::string result;
  bool started = false;
  for (const std::string& component : components) {
    // Empty components are skipped entirely, so they neither start the result nor add a separator,
    // and an all-empty list returns "".
    if (component.empty()) continue;
    if (!started) {
      result = component;
      started = true;
      continue;
    }
    // Seam cases: "a/" then "/b" drops the component's leading slash, "a" then "b" inserts one,
    // and a single slash on either side is kept as it is, giving "a/b" each time.
    const bool result_slash = !result.empty() && result.back() == '/';
    const bool component_slash = component[0] == '/';
    if (result_slash && component_slash) {
      result.append(component, 1, std::string::npos);
    } else if (!result_slash && !component_slash) {
      result += '/';
      result += component;
    } else {
      result += component;
    }
  }
  return result;
}

std::string JoinPathResolving(const std::vector<std::string>& components) {
  std::string result;
  bool started = false;
  for (const std::string& component : components) {
    if (component.empty()) continue;
    if (!started || component[0] == '/') {
      result = component;
      started = true;
      continue;
    }
    // result is non-empty here because only non-empty components set it, so back() is valid; "/"
    // followed by "x" gives "/x" without a doubled slash.
    if (result.back() != '/') result += '/';
    result += component;
  }
  return result;
}
