// TreeMap: the engine's configuration tree, and its text format.
//
// A TreeMap maps names to values (Val); a FEATS value holds a nested
// TreeMap, so every setting has a dotted path such as "a.b.c". Nested maps
// made here are owned by their parent: destroying a tree destroys the whole
// subtree.
//
// Configuration text (Load, ParseDefinition), one or more definitions a
// line:
//
//   # a comment line
//   voice.name "anna" ;  voice.rate 16000 ;   # a trailing comment
//   voice.alias $voice.name ;
//
// A definition is a path, at least one blank, a value in the text form of
// Val, and a ';' (a ';' inside double quotes belongs to the value). Missing
// levels of a path are made as nested maps. A value "$path" copies the value
// found at that path once the whole file has been read. Lines that start
// with "GlosswayFile", "X_File" or "Version 01", and lines holding "X_File"
// or "Version 01" that are no definition (they have no ';'), are headers and
// are skipped.

#ifndef ENGINE_COMMON_CORE_TREE_MAP_H_
#define ENGINE_COMMON_CORE_TREE_MAP_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/common/core/block_cache.h"
#include "engine/common/core/file_resource.h"
#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {

class TreeMap {
 public:
  // The names of one level and their values, each allocated on its own,
  // kept in the order the names were first stored. A level holds a handful
  // of names as a rule: it is searched in place, and only a large one gets
  // a hash index. The operations are those of a hash map; storing a new
  // name or erasing one invalidates iterators and references to entries
  // (the values themselves never move).
  class FeatureMap {
   public:
    typedef std::string key_type;
    typedef Val* mapped_type;
    typedef std::pair<std::string, Val*> value_type;

   private:
    // Room a level gets at its first entry.
    static constexpr size_t kFirstSize = 8;
    // Levels larger than this get the hash index.
    static constexpr size_t kLinearSize = 16;
    typedef std::vector<value_type,
                        CachedArrayAllocator<value_type, kFirstSize, 4096>>
        Entries;

   public:
    typedef Entries::iterator iterator;
    typedef Entries::const_iterator const_iterator;
    typedef size_t size_type;

    FeatureMap() = default;
    FeatureMap(const FeatureMap& other);
    FeatureMap(FeatureMap&& other) noexcept = default;
    FeatureMap& operator=(const FeatureMap& other);
    FeatureMap& operator=(FeatureMap&& other) noexcept = default;

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const_iterator cbegin() const { return entries_.begin(); }
    const_iterator cend() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    iterator find(std::string_view name) {
      return entries_.begin() + IndexOf(name);
    }
    const_iterator find(std::string_view name) const {
      return entries_.begin() + IndexOf(name);
    }
    size_t count(std::string_view name) const {
      return IndexOf(name) != entries_.size() ? 1 : 0;
    }
    // The value under `name`; throws std::out_of_range when absent.
    Val* const& at(std::string_view name) const;
    Val*& at(std::string_view name);
    // The slot of `name`, made (null) when absent.
    Val*& operator[](std::string_view name);
    // Stores (name, value) unless the name is present; the entry and
    // whether it was stored.
    std::pair<iterator, bool> emplace(std::string_view name, Val* value);
    std::pair<iterator, bool> insert(const value_type& entry) {
      return emplace(entry.first, entry.second);
    }

    iterator erase(const_iterator position);
    size_t erase(std::string_view name);
    void clear();

   private:
    // The entry of `name`, or size() when absent.
    size_t IndexOf(std::string_view name) const;
    void Append(std::string_view name, Val* value);
    void AddToIndex(size_t entry);
    void RebuildIndex();

    Entries entries_;
    // Open addressing over entries_: entry number + 1 per slot, 0 empty;
    // a power of two at least twice the entries. Null for small levels.
    std::unique_ptr<std::vector<uint32_t>> index_;
  };
  // (path, target) pairs of "$target" definitions still to be resolved.
  typedef std::vector<std::pair<std::string, std::string>> References;

  // An empty tree that owns its values.
  TreeMap();
  // A view of other's table: it owns nothing, frees nothing, refuses Clear
  // and Merge, and must not outlive `other`.
  TreeMap(const TreeMap& other);
  TreeMap& operator=(const TreeMap&) = delete;
  ~TreeMap();

  // Nested maps are made and freed as often as values: single trees are
  // allocated through the thread's cache of freed ones.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  bool owns() const { return owns_; }
  // The table of this level, for direct lookups. Values reached through it
  // stay owned by the tree.
  const FeatureMap& features() const { return *table_; }
  FeatureMap& features() { return *table_; }

  // Destroys every value; the tree stays, empty. Refused on a view.
  void Clear();

  // Whether this level holds `name`. A name with a '.' is refused with an
  // error (use HasPath for paths).
  bool Contains(std::string_view name) const;
  // The value under `name` at this level. A missing name is a configuration
  // error that ends the process.
  Val* Get(std::string_view name) const;
  // Stores `value` (the tree takes it over), destroying any value that was
  // stored under the name.
  void Set(std::string_view name, Val* value);
  void SetInt(std::string_view name, int32_t value);
  void SetFloat(std::string_view name, float value);
  void SetDouble(std::string_view name, double value);  // stored as float
  void SetString(std::string_view name, std::string_view value);
  // Stores a STRING_LIST holding a copy of `values`.
  void SetStringList(std::string_view name,
                     const std::vector<std::string>& values);
  // SetString for a terminated text. When an allocation fails nothing is
  // stored, nothing leaks and the exception reaches the caller.
  void SetStringAtKey(std::string_view name, const char* text);

  // Whether `path` leads to a value.
  bool HasPath(std::string_view path) const;
  // The value at `path`; null, with an error logged, when the last name is
  // missing or the path runs through a leaf. A missing name before the last
  // one ends the process: test HasPath first.
  Val* GetPath(std::string_view path) const;
  // Stores `value` at `path`, making missing nested maps. On success the
  // tree owns the value; on false (the path runs through a leaf) the caller
  // keeps it.
  bool SetPath(std::string_view path, Val* value);
  // True only when `path` leads to a BOOL holding true; never logs.
  bool IsTrue(std::string_view path) const;
  // The nested map under `name`, made empty when absent; null, with an
  // error logged, when the name holds a leaf.
  TreeMap* AddFeats(std::string_view name);

  // Copies other's values into this tree, merging nested maps and replacing
  // leaves of the same name. Refused on a view.
  void Merge(const TreeMap& other);
  // Makes this empty tree an owning deep copy of `other`. Refused (with an
  // error) when this tree has entries.
  void CopyFrom(const TreeMap& other);
  // Same names with equal values at every level. Leaves compare by their
  // text form, so any two VOID values are equal.
  bool Equals(const TreeMap& other) const;

  // Every definition on one line, names sorted at each level:
  // "a 1 ; b.c \"x\" ; m () ; ". Empty maps, UNSET, VOID and FEATS leaves
  // are written but cannot be read back.
  std::string ToString() const;

  // Reads configuration text from the file's current position to its end,
  // adding to (and replacing paths of) what the tree holds. On false the
  // definitions read before the failing line stay in the tree.
  bool Load(FileResource* file);

  // Parses the definitions of one line into `tree`. References are appended
  // to `references`; without a list they are dropped.
  static bool ParseDefinition(const std::string& line, TreeMap* tree,
                              References* references);

 private:

  bool owns_;
  FeatureMap own_;  // the table of an owning tree; empty in a view
  FeatureMap* table_;
};

// True when every blank-separated name in `names` is a path of `tree`;
// each missing one is logged.
bool CheckRequiredParams(const TreeMap& tree, const std::string& names);

// Stores each "key=value" piece of the ';'-separated `text` in `tree` as a
// STRING. A piece without '=' gets the empty text; nothing is trimmed.
void ParseKeyValuePairs(const std::string& text, TreeMap* tree);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_TREE_MAP_H_
