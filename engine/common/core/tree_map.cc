/*
 * Stores nested settings. Each TreeMap points to a FeatureMap from names to owned Val pointers,
 * and a FEATS value holds a child TreeMap, so a dotted path like "a.b.c" is resolved one level at
 * a time by splitting at the first dot. A FeatureMap keeps insertion order in a vector and, beyond
 * kLinearSize entries, adds an open-addressing index of entry numbers. A copy-constructed TreeMap
 * views another's table without owning it. Load parses "path value ;" lines and then resolves
 * "$target" references.
 */
#include "engine/common/core/tree_map.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

// Splits `path` at its first '.'; false for a plain name.
bool SplitPath(std::string_view path, std::string_view* head,
               std::string_view* rest) {
  const size_t dot = path.find('.');
  if (dot == std::string_view::npos) return false;
  *head = path.substr(0, dot);
  *rest = path.substr(dot + 1);
  return true;
}

// TreeMap's operator new and operator delete take blocks of sizeof(TreeMap) from this cache.
typedef BlockCache<sizeof(TreeMap), 1 << 12> TreeCache;

// Whether `key` is `name`, without a call into the C library: names are
// short, and most differ in length or in their first or last bytes.
// Forced inline: a call per compared entry costs more than the compare.
inline __attribute__((always_inline)) bool SameName(const std::string& key,
                                                    std::string_view name) {
  const size_t size = name.size();
  if (key.size() != size) return false;
  const char* a = key.data();
  const char* b = name.data();
  // For 8 or more bytes, compares whole 8-byte words and then the last 8 bytes, which may overlap
  // the previous word. For size 12, bytes 0..7 and 4..11 are compared.
  if (size >= 8) {
    uint64_t x, y;
    for (size_t at = 0; at + 8 < size; at += 8) {
      std::memcpy(&x, a + at, 8);
      std::memcpy(&y, b + at, 8);
      if (x != y) return false;
    }
    std::memcpy(&x, a + size - 8, 8);
    std::memcpy(&y, b + size - 8, 8);
    return x == y;
  }
  // Sizes 4 to 7 are covered by the first and last four bytes, which overlap. For size 5, bytes
  // 0..3 and 1..4 are compared.
  if (size >= 4) {
    uint32_t x, y, u, v;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    std::memcpy(&u, a + size - 4, 4);
    std::memcpy(&v, b + size - 4, 4);
    return x == y && u == v;
  }
  for (size_t at = 0; at < size; ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

// For messages about a name.
std::string Text(std::string_view name) { return std::string(name); }

const Val* Find(const TreeMap::FeatureMap& table, std::string_view name) {
  const auto it = table.find(name);
  return it == table.end() ? nullptr : it->second;
}

bool IsFeats(const Val* val) {
  return val != nullptr && val->type() == Val::FEATS;
}

void DeepCopyTable(const TreeMap::FeatureMap& from, TreeMap::FeatureMap* to);

// A copy of `val` that shares nothing with it: nested maps are copied too.
Val* DeepCopy(const Val& val) {
  // A map is rebuilt through DeepCopyTable into a fresh TreeMap that owns its own table, with each
  // nested level copied the same way.
  if (val.type() != Val::FEATS) return new Val(val);
  TreeMap* copy = new TreeMap();
  DeepCopyTable(val.GetFeats()->features(), &copy->features());
  return new Val(Val::FEATS, copy);
}

void DeepCopyTable(const TreeMap::FeatureMap& from, TreeMap::FeatureMap* to) {
  for (const auto& entry : from) (*to)[entry.first] = DeepCopy(*entry.second);
}

std::vector<std::pair<std::string_view, const Val*>> SortedEntries(
    const TreeMap::FeatureMap& table) {
  std::vector<std::pair<std::string_view, const Val*>> entries;
  entries.reserve(table.size());
  for (const auto& entry : table) entries.emplace_back(entry.first, entry.second);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return entries;
}

// Flattens a value into "path value ; " pieces. A nested map recurses with "path.name", so a map a
// holding b prints under "a.b". An empty map prints "()" so that it still appears.
void AppendDefinition(const std::string& path, const Val& val,
                      std::string* text) {
  if (val.type() != Val::FEATS) {
    *text += path + " " + val.ToString() + " ; ";
    return;
  }
  const TreeMap::FeatureMap& nested = val.GetFeats()->features();
  if (nested.empty()) {
    *text += path + " () ; ";
    return;
  }
  for (const auto& entry : SortedEntries(nested)) {
    AppendDefinition(path + "." + std::string(entry.first), *entry.second,
                     text);
  }
}

// Header lines of parameter files carry no settings. A line that merely
// mentions a header mark is still a definition when it has a ';'.
bool IsHeaderLine(const std::string& line) {
  if (StartsWith(line, "GlosswayFile") || StartsWith(line, "X_File") ||
      StartsWith(line, "Version 01")) {
    return true;
  }
  // For example, "x X_File" is skipped as a header, while "name X_File ;" is kept as a definition
  // because it has a ';'.
  const bool has_mark = line.find("X_File") != std::string::npos ||
                        line.find("Version 01") != std::string::npos;
  return has_mark && line.find(';') == std::string::npos;
}

}  // namespace

TreeMap::FeatureMap::FeatureMap(const FeatureMap& other)
    : entries_(other.entries_) {
  if (other.index_ != nullptr) {
    index_.reset(new std::vector<uint32_t>(*other.index_));
  }
}

TreeMap::FeatureMap& TreeMap::FeatureMap::operator=(const FeatureMap& other) {
  if (this != &other) {
    entries_ = other.entries_;
    index_.reset(other.index_ == nullptr
                     ? nullptr
                     : new std::vector<uint32_t>(*other.index_));
  }
  return *this;
}

// Returns entries_.size() when the name is absent. Without an index it scans linearly. With one,
// it probes linearly from the name's hash masked by the slot count. A slot holds an entry number
// plus 1, so 0 marks an empty slot and ends the search.
size_t TreeMap::FeatureMap::IndexOf(std::string_view name) const {
  const size_t size = entries_.size();
  if (index_ == nullptr) {
    for (size_t i = 0; i < size; ++i) {
      if (SameName(entries_[i].first, name)) return i;
    }
    return size;
  }
  const std::vector<uint32_t>& index = *index_;
  const size_t mask = index.size() - 1;
  // The loop always ends, because the index is never more than half full (Append and RebuildIndex
  // keep it so), and so an empty slot is always reached.
  for (size_t slot = std::hash<std::string_view>()(name) & mask;;
       slot = (slot + 1) & mask) {
    const uint32_t entry = index[slot];
    if (entry == 0) return size;
    if (SameName(entries_[entry - 1].first, name)) return entry - 1;
  }
}

Val* const& TreeMap::FeatureMap::at(std::string_view name) const {
  const size_t i = IndexOf(name);
  if (i == entries_.size()) throw std::out_of_range("TreeMap::FeatureMap::at");
  return entries_[i].second;
}

Val*& TreeMap::FeatureMap::at(std::string_view name) {
  const size_t i = IndexOf(name);
  if (i == entries_.size()) throw std::out_of_range("TreeMap::FeatureMap::at");
  return entries_[i].second;
}

Val*& TreeMap::FeatureMap::operator[](std::string_view name) {
  // Every Set comes here: a small level is searched without a call.
  if (index_ == nullptr) {
    for (value_type& entry : entries_) {
      if (SameName(entry.first, name)) return entry.second;
    }
  } else {
    const size_t i = IndexOf(name);
    if (i != entries_.size()) return entries_[i].second;
  }
  // A missing name is appended with a null value, and the caller's assignment through the returned
  // reference fills it. Set then deletes that null, which does nothing.
  Append(name, nullptr);
  return entries_.back().second;
}

std::pair<TreeMap::FeatureMap::iterator, bool> TreeMap::FeatureMap::emplace(
    std::string_view name, Val* value) {
  const size_t i = IndexOf(name);
  // As with std::map::emplace, an existing name keeps its value: the iterator to it comes back
  // with false, and `value` is not stored.
  if (i != entries_.size()) return {entries_.begin() + i, false};
  Append(name, value);
  return {entries_.end() - 1, true};
}

void TreeMap::FeatureMap::Append(std::string_view name, Val* value) {
  if (entries_.capacity() == 0) entries_.reserve(kFirstSize);
  entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(name),
                        std::forward_as_tuple(value));
  // With kLinearSize K, the index first appears at K+1 entries with 4K slots. Later entries go
  // straight into it up to 2K entries. At 2K+1 entries it is rebuilt with 8K slots.
  if (index_ != nullptr && entries_.size() * 2 <= index_->size()) {
    AddToIndex(entries_.size() - 1);
  } else if (entries_.size() > kLinearSize) {
    RebuildIndex();
  }
}

void TreeMap::FeatureMap::AddToIndex(size_t entry) {
  std::vector<uint32_t>& index = *index_;
  const size_t mask = index.size() - 1;
  size_t slot = std::hash<std::string_view>()(entries_[entry].first) & mask;
  while (index[slot] != 0) slot = (slot + 1) & mask;
  // Entry numbers rather than pointers are stored, so they stay valid when entries_ reallocates.
  index[slot] = static_cast<uint32_t>(entry + 1);
}

void TreeMap::FeatureMap::RebuildIndex() {
  if (entries_.size() <= kLinearSize) {
    index_.reset();
    return;
  }
  size_t slots = 4 * kLinearSize;
  while (slots < 2 * entries_.size()) slots *= 2;
  if (index_ == nullptr) index_.reset(new std::vector<uint32_t>);
  index_->assign(slots, 0);
  for (size_t i = 0; i < entries_.size(); ++i) AddToIndex(i);
}

TreeMap::FeatureMap::iterator TreeMap::FeatureMap::erase(
    const_iterator position) {
  // Erasing shifts every later entry down by one, which makes any stored entry number stale. So
  // the whole index is rebuilt, and erase costs time linear in the level's size.
  const size_t i = position - entries_.cbegin();
  entries_.erase(entries_.begin() + i);
  if (index_ != nullptr) RebuildIndex();
  return entries_.begin() + i;
}

size_t TreeMap::FeatureMap::erase(std::string_view name) {
  const size_t i = IndexOf(name);
  if (i == entries_.size()) return 0;
  erase(entries_.cbegin() + i);
  return 1;
}

void TreeMap::FeatureMap::clear() {
  entries_.clear();
  index_.reset();
}

void* TreeMap::operator new(size_t size) { return TreeCache::New(size); }

void TreeMap::operator delete(void* block, size_t size) {
  TreeCache::Delete(block, size);
}

TreeMap::TreeMap() : owns_(true), table_(&own_) {}

// The copy's destructor deletes nothing, and the viewed table must outlive it.
TreeMap::TreeMap(const TreeMap& other) : owns_(false), table_(other.table_) {}

TreeMap::~TreeMap() {
  if (!owns_) return;
  // The values are fetched together rather than one per delete.
  for (const auto& entry : *table_) __builtin_prefetch(entry.second);
  for (auto& entry : *table_) delete entry.second;
}

void TreeMap::Clear() {
  if (!owns_ || table_ == nullptr) {
    LYRRA_LOG_ERROR("Attempted to clear an unowned feature");
    return;
  }
  for (auto& entry : *table_) delete entry.second;
  table_->clear();
}

bool TreeMap::Contains(std::string_view name) const {
  if (name.find('.') != std::string_view::npos) {
    LYRRA_LOG_ERROR("Dots are not supported in contains ('%s')!",
                    Text(name).c_str());
    return false;
  }
  return table_->count(name) != 0;
}

Val* TreeMap::Get(std::string_view name) const {
  const auto it = table_->find(name);
  if (it == table_->end()) {
    LYRRA_LOG_FATAL("Feature '%s' not defined!", Text(name).c_str());
  }
  return it->second;
}

void TreeMap::Set(std::string_view name, Val* value) {
  // Setting the same pointer again keeps it, instead of freeing the value that is stored.
  Val*& slot = (*table_)[name];
  if (slot != value) delete slot;
  slot = value;
}

void TreeMap::SetInt(std::string_view name, int32_t value) {
  Set(name, Val::NewInt(value));
}

void TreeMap::SetFloat(std::string_view name, float value) {
  Set(name, Val::NewFloat(value));
}

void TreeMap::SetDouble(std::string_view name, double value) {
  Set(name, Val::NewFloat(static_cast<float>(value)));
}

void TreeMap::SetString(std::string_view name, std::string_view value) {
  Set(name, Val::NewString(value));
}

void TreeMap::SetStringList(std::string_view name,
                            const std::vector<std::string>& values) {
  Set(name, new Val(values));
}

void TreeMap::SetStringAtKey(std::string_view name, const char* text) {
  std::unique_ptr<std::string> copy(new std::string(text));
  std::unique_ptr<Val> val(new Val(Val::STRING, copy.get()));
  copy.release();
  Set(name, val.get());
  val.release();
}

bool TreeMap::HasPath(std::string_view path) const {
  std::string_view head, rest;
  // A plain name falls back to Contains. "a.b.c" is true only if a and a.b are maps and a.b holds
  // c.
  if (!SplitPath(path, &head, &rest)) return Contains(path);
  const Val* val = Find(*table_, head);
  return IsFeats(val) && val->GetFeats()->HasPath(rest);
}

Val* TreeMap::GetPath(std::string_view path) const {
  std::string_view head, rest;
  // A missing plain name logs an error and returns null, while a missing outer level is fatal
  // through Get.
  if (!SplitPath(path, &head, &rest)) {
    const auto it = table_->find(path);
    if (it == table_->end()) {
      LYRRA_LOG_ERROR("Feature '%s' not defined", Text(path).c_str());
      return nullptr;
    }
    return it->second;
  }
  const auto it = table_->find(head);
  if (it == table_->end()) {
    LYRRA_LOG_ERROR("Feature '%s' not defined", Text(head).c_str());
    Get(head);  // ends the process
  }
  if (!IsFeats(it->second)) {
    LYRRA_LOG_ERROR("Tried to access atomic value as a feature: \"%s\"",
                    Text(head).c_str());
    return nullptr;
  }
  return it->second->GetFeats()->GetPath(rest);
}

// Missing outer levels are created through AddFeats. The call fails only where a level holds a
// non-map value: with "a" set to a number, SetPath("a.b", v) returns false, and v is not stored,
// so the caller still owns it.
bool TreeMap::SetPath(std::string_view path, Val* value) {
  if (!owns_) LYRRA_LOG_ERROR("Attempted to set value on an unowned features");
  std::string_view head, rest;
  if (!SplitPath(path, &head, &rest)) {
    Set(path, value);
    return true;
  }
  TreeMap* nested = AddFeats(head);
  return nested != nullptr && nested->SetPath(rest, value);
}

bool TreeMap::IsTrue(std::string_view path) const {
  std::string_view head, rest;
  if (!SplitPath(path, &head, &rest)) {
    const Val* val = Find(*table_, path);
    return val != nullptr && val->type() == Val::BOOL && val->GetBool();
  }
  const Val* val = Find(*table_, head);
  return IsFeats(val) && val->GetFeats()->IsTrue(rest);
}

TreeMap* TreeMap::AddFeats(std::string_view name) {
  const auto it = table_->find(name);
  if (it == table_->end()) {
    TreeMap* nested = new TreeMap();
    table_->emplace(name, new Val(Val::FEATS, nested));
    return nested;
  }
  if (!IsFeats(it->second)) {
    LYRRA_LOG_ERROR("Tried to access atomic value as a feature: \"%s\"",
                    Text(name).c_str());
    return nullptr;
  }
  return it->second->GetFeats();
}

void TreeMap::Merge(const TreeMap& other) {
  if (!owns_) {
    LYRRA_LOG_ERROR("Cannot merge into unowned features");
    return;
  }
  // A map that shares other's table already holds every entry, so there is nothing to merge.
  if (table_ == other.table_) return;
  for (const auto& entry : *other.table_) {
    const std::string& name = entry.first;
    const Val& value = *entry.second;
    // Atomic values from `other` replace ours as copies, and maps merge recursively. For example,
    // {x:1, m:{a:1}} merged with {x:2, m:{b:2}} gives {x:2, m:{a:1, b:2}}. A name that is atomic
    // here but a map there is logged and skipped.
    if (value.type() != Val::FEATS) {
      Set(name, new Val(value));
      continue;
    }
    if (!Contains(name)) Set(name, new Val(Val::FEATS, new TreeMap()));
    const Val* mine = Find(*table_, name);
    if (!IsFeats(mine)) {
      LYRRA_LOG_ERROR("Tried to access atomic value as a feature: \"%s\"",
                      name.c_str());
      continue;
    }
    mine->GetFeats()->Merge(*value.GetFeats());
  }
}

void TreeMap::CopyFrom(const TreeMap& other) {
  if (!table_->empty()) {
    LYRRA_LOG_ERROR("Cannot use deepcopy to append");
    return;
  }
  // A view becomes the owner of its own table before the deep copy, so the result shares nothing
  // with `other`.
  table_ = &own_;
  owns_ = true;
  DeepCopyTable(*other.table_, table_);
}

bool TreeMap::Equals(const TreeMap& other) const {
  // Entry order does not matter. The sizes must match, then each name here must exist there with
  // equal contents. Atomic values are compared by their text form.
  if (table_ == other.table_) return true;
  if (table_->size() != other.table_->size()) return false;
  for (const auto& entry : *table_) {
    if (!other.Contains(entry.first)) return false;
    const Val& mine = *entry.second;
    const Val& theirs = *other.table_->at(entry.first);
    if (mine.type() == Val::FEATS) {
      if (theirs.type() != Val::FEATS) return false;
      if (!mine.GetFeats()->Equals(*theirs.GetFeats())) return false;
    } else if (mine.ToString() != theirs.ToString()) {
      return false;
    }
  }
  return true;
}

std::string TreeMap::ToString() const {
  std::string text;
  for (const auto& entry : SortedEntries(*table_)) {
    AppendDefinition(std::string(entry.first), *entry.second, &text);
  }
  return text;
}

bool TreeMap::Load(FileResource* file) {
  References references;
  // References are resolved only after every line is read, so one may name a setting defined later
  // in the file. They are resolved in file order, so a target set by another reference must come
  // from an earlier one.
  while (!file->Eof()) {
    const std::string line = ReadLine(file);
    if (line.empty() || line[0] == '#' || IsHeaderLine(line)) continue;
    if (!ParseDefinition(line, this, &references)) {
      LYRRA_LOG_ERROR("Failed to process tree map line \"%s\"", line.c_str());
      return false;
    }
  }
  for (const auto& reference : references) {
    const std::string& path = reference.first;
    const std::string& target = reference.second;
    // Copying a map into itself would have no end.
    if (StartsWith(path, (target + ".").c_str())) {
      LYRRA_LOG_ERROR("Feature \"%s\" cannot reference \"%s\", which holds it",
                      path.c_str(), target.c_str());
      return false;
    }
    if (!HasPath(target)) {
      LYRRA_LOG_ERROR("Tried to reference an unset feature in params file %s",
                      target.c_str());
      return false;
    }
    std::unique_ptr<Val> copy(DeepCopy(*GetPath(target)));
    if (!SetPath(path, copy.get())) {
      LYRRA_LOG_ERROR("Failed to parse path \"%s\"", path.c_str());
      return false;
    }
    copy.release();
  }
  return true;
}

bool TreeMap::ParseDefinition(const std::string& line, TreeMap* tree,
                              References* references) {
  // One line may hold several definitions: "a 1 ; b 2 ;" sets both. A path starting with '#' ends
  // the line as a comment.
  if (line.empty() || line[0] == '#') return true;
  std::string text = line;
  StripWhitespace(&text);
  size_t i = 0;
  while (true) {
    while (i < text.size() && IsBlankChar(text[i])) ++i;
    if (i == text.size()) return true;
    const size_t path_start = i;
    while (i < text.size() && !IsBlankChar(text[i])) ++i;
    const std::string path = text.substr(path_start, i - path_start);
    if (path[0] == '#') return true;

    const size_t value_start = i;
    bool in_quotes = false;
    // Quotes toggle only when unescaped, so a ';' inside "..." belongs to the value.
    for (; i < text.size(); ++i) {
      if (IsUnescapedQuote(text, static_cast<int>(i))) {
        in_quotes = !in_quotes;
      } else if (text[i] == ';' && !in_quotes) {
        break;
      }
    }
    if (i == text.size()) {
      LYRRA_LOG_ERROR("TreeMap definition does not end in ';' : \"%s\"",
                      text.c_str());
      return false;
    }
    std::string value = text.substr(value_start, i - value_start);
    ++i;  // the ';'
    StripWhitespace(&value);

    // A value starting with '$' is recorded as a reference to resolve later; when `references` is
    // null it is dropped.
    if (!value.empty() && value[0] == '$') {
      if (references != nullptr)
        references->emplace_back(path, value.substr(1));
      continue;
    }
    std::unique_ptr<Val> val(Val::Parse(value));
    if (val->type() == Val::PARSE_ERROR) {
      LYRRA_LOG_ERROR("Failed to parse val \"%s\"", value.c_str());
      return false;
    }
    if (!tree->SetPath(path, val.get())) {
      LYRRA_LOG_ERROR("Failed to parse path \"%s\"", path.c_str());
      return false;
    }
    val.release();
  }
}

bool CheckRequiredParams(const TreeMap& tree, const std::string& names) {
  bool all_present = true;
  for (const std::string& name : SplitStringAnyOf(names, " \t")) {
    if (!tree.HasPath(name)) {
      LYRRA_LOG_ERROR("Params does not contain '%s' definition\n",
                      name.c_str());
      all_present = false;
    }
  }
  return all_present;
}

// Values are always strings. For example, "a=1;b" sets a to "1" and b to "". Only the first '='
// splits, so "k=x=y" gives k the value "x=y".
void ParseKeyValuePairs(const std::string& text, TreeMap* tree) {
  for (const std::string& piece : SplitString(text, ';')) {
    const size_t equals = piece.find('=');
    if (equals == std::string::npos) {
      tree->Set(piece, Val::NewString(""));
    } else {
      tree->Set(piece.substr(0, equals),
                Val::NewString(piece.substr(equals + 1)));
    }
  }
}

}  // namespace lyrra
}  // namespace speech
