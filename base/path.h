// Path splitting and joining. The separator is '/' only.

#ifndef BASE_PATH_H_
#define BASE_PATH_H_

#include <string>
#include <vector>

// Everything before the last '/' ("a/b/c" -> "a/b", "/x" -> ""); empty
// when there is no '/'.
std::string Dirname(const std::string& path);

// Everything after the last '/' ("a/" -> ""); the whole path without one.
std::string Basename(const std::string& path);

bool IsAbsolutePath(const std::string& path);

// Joins the non-empty components with exactly one '/' at each seam:
// {"a/", "/b", "c"} -> "a/b/c". An absolute component does not discard
// what came before it.
std::string JoinPath(const std::vector<std::string>& components);

// Like JoinPath, but a component starting with '/' replaces everything
// before it: {"a", "/b", "c"} -> "/b/c".
std::string JoinPathResolving(const std::vector<std::string>& components);

#endif  // BASE_PATH_H_
