/*
 * Converts a LinguisticUtterance to and from ling_utt messages. Writing turns each of the six
 * streams into a Stream message: every item carries its features and the positions of its parent
 * and first and last daughters, which ListPositions numbers in linear time. Reading first creates
 * every stream's items with their features, then links them in a second pass
 * (LinkStreamFromProto), because a link names a position in another stream that must already
 * exist. ParentGifts defers setting the daughters' parents until a stream's messages are all read,
 * then applies them in one pass. Each Val type maps to exactly one message field, and on reading
 * exactly one must be set.
 */
#include "engine/ling_arch/utterance_message.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace {

// Writes the entries of `features` as Vals appended by `add`.
template <typename Add>
bool EntriesToProto(const TreeMap& features, Add add) {
  // Stops at the first entry that fails; entries already written stay in the message.
  for (const auto& entry : features.features()) {
    const Val& value = *entry.second;
    // A map value becomes a named entry holding its own entries (tmval); every other type goes
    // through ValToProto.
    if (value.type() == Val::FEATS) {
      if (!TreeMapToProtoVal(add(), entry.first, *value.GetFeats())) {
        LYRRA_LOG_ERROR("Error reading TreeMap.");
        return false;
      }
    } else if (!ValToProto(add(), entry.first, value)) {
      LYRRA_LOG_ERROR("Error reading Values in TreeMap.");
      return false;
    }
  }
  return true;
}

// LinguisticItem::Index, remembered: each item is walked past once, so
// numbering every link of a stream stays linear in the utterance.
class ListPositions {
 public:
  int Of(const LinguisticItem* item) {
    if (item == nullptr) return -1;
    // Walks back along prev() until an item already numbered, then numbers the walked items
    // forward from it. Example: a first call on the third item numbers items 0, 1, 2; a later call
    // on the fifth walks only the fifth and fourth and gives 3 and 4. Positions count from the
    // head of each item's own list.
    int position = -1;  // of the first remembered item met going back
    for (const LinguisticItem* x = item; x != nullptr; x = x->prev()) {
      const auto it = known_.find(x);
      if (it != known_.end()) {
        position = it->second;
        break;
      }
      walked_.push_back(x);
    }
    // walked_ holds the items in reverse list order, so reading it from the back numbers them
    // head-first.
    for (size_t i = walked_.size(); i-- > 0;) known_[walked_[i]] = ++position;
    walked_.clear();
    return known_[item];
  }

 private:
  std::unordered_map<const LinguisticItem*, int> known_;
  std::vector<const LinguisticItem*> walked_;
};

// The items of `stream` by position (LinguisticStream::ItemAt, laid out
// once); none for a null stream.
std::vector<LinguisticItem*> ItemsByPosition(const LinguisticStream* stream) {
  std::vector<LinguisticItem*> items;
  if (stream == nullptr) return items;
  for (LinguisticItem* item = stream->head(); item != nullptr;
       item = item->next()) {
    items.push_back(item);
  }
  return items;
}

// Null for an index outside `items`, as ItemAt.
LinguisticItem* At(const std::vector<LinguisticItem*>& items, int index) {
  return index < 0 || static_cast<size_t>(index) >= items.size() ? nullptr
                                                                 : items[index];
}

// Parents given to ranges of daughter positions, in order. Apply leaves
// each daughter the last parent given to it, as giving them one by one
// would, but visits each daughter once however much the ranges overlap:
// the gifts are taken last first and daughters already given are skipped.
class ParentGifts {
 public:
  // The extra slot, just past the last daughter, points to itself, so Open always stops there when
  // every daughter has been given.
  explicit ParentGifts(size_t daughters) : next_open_(daughters + 1) {
    for (size_t i = 0; i < next_open_.size(); ++i) next_open_[i] = i;
  }

  // Positions `from` to `to`, both within the daughters.
  void Give(int from, int to, LinguisticItem* parent) {
    // Callers pass only positions that At found within the daughters, so the casts never see
    // negative values.
    gifts_.push_back(
        {static_cast<size_t>(from), static_cast<size_t>(to), parent});
  }

  // Calls set(position, parent) once for each daughter given a parent.
  template <typename Set>
  void Apply(Set set) {
    // Gifts are taken last first, and each daughter is marked taken, so a later gift wins.
    // Example: (0..2, A) then (1..3, B) gives 0 to A and 1–3 to B; A's walk jumps from 1 straight
    // to 4.
    for (auto gift = gifts_.rbegin(); gift != gifts_.rend(); ++gift) {
      for (size_t i = Open(gift->from); i <= gift->to; i = Open(i + 1)) {
        set(i, gift->parent);
        // Marking a daughter points it at the next position; Open then skips over runs of taken
        // daughters.
        next_open_[i] = i + 1;
      }
    }
  }

 private:
  struct Gift {
    size_t from, to;
    LinguisticItem* parent;
  };

  // The first position at or after `i` not given yet (the size when none).
  size_t Open(size_t i) {
    // The first loop follows links to the first open position. The second points every position it
    // passed directly at that one, so later lookups skip the whole run.
    size_t open = i;
    while (next_open_[open] != open) open = next_open_[open];
    while (next_open_[i] != open) {
      const size_t next = next_open_[i];
      next_open_[i] = open;
      i = next;
    }
    return open;
  }

  std::vector<size_t> next_open_;
  std::vector<Gift> gifts_;
};

template <typename Vals>
bool ValsFromProto(const Vals& vals, TreeMap* features, const char* error) {
  // Stops at the first value that cannot be read; values already set stay in `features`.
  for (const ling_utt::Val& val : vals) {
    if (ValFromProto(val, features) == nullptr) {
      LYRRA_LOG_ERROR("%s", error);
      return false;
    }
  }
  return true;
}

}  // namespace

bool ValToProto(ling_utt::Val* message, const std::string& name,
                const Val& value) {
  message->set_name(name);
  switch (value.type()) {
    case Val::INT:
      // The field holds 32 bits: wider values are refused, not cut.
      if (value.GetInt() < INT32_MIN || value.GetInt() > INT32_MAX) {
        LYRRA_LOG_ERROR("Integer %lld of \"%s\" does not fit 32 bits",
                        static_cast<long long>(value.GetInt()), name.c_str());
        return false;
      }
      message->set_ival(static_cast<int32_t>(value.GetInt()));
      return true;
    case Val::FLOAT:
      message->set_fval(value.GetFloat());
      return true;
    case Val::STRING:
      message->set_sval(value.GetString());
      return true;
    case Val::BOOL:
      message->set_bval(value.GetBool());
      return true;
    case Val::STRING_LIST:
      for (const std::string& s : *value.GetStringList()) message->add_svval(s);
      return true;
    case Val::FLOAT_LIST:
      for (float f : *value.GetFloatList()) message->add_fvval(f);
      return true;
    case Val::INT_LIST:
      for (int32_t i : *value.GetIntList()) message->add_ivval(i);
      return true;
    case Val::VAL_LIST:
      // Each element reuses the list's name, since ValFromProto refuses a value with an empty
      // name.
      for (const Val& element : *value.GetValList()) {
        if (!ValToProto(message->add_vvval(), name, element)) {
          LYRRA_LOG_ERROR("Error reading Values in TreeMap.");
          return false;
        }
      }
      return true;
    case Val::FEATS:
      // A bare name could not be read back.
      LYRRA_LOG_ERROR("Nested map \"%s\" inside a list cannot be written",
                      name.c_str());
      return false;
    default:
      LYRRA_LOG_ERROR("Invalid Value type: %d", value.type());
      return false;
  }
}

bool TreeMapToProtoVal(ling_utt::Val* message, const std::string& name,
                       const TreeMap& features) {
  message->set_name(name);
  // A nested map becomes one named Val whose entries go into its tmval field.
  return EntriesToProto(features, [message] { return message->add_tmval(); });
}

bool TreeMapToItemProto(ling_utt::Item* message, const TreeMap& features) {
  return EntriesToProto(features, [message] { return message->add_val(); });
}

bool TreeMapToProto(const TreeMap& features, ling_utt::TreeMap* message) {
  return EntriesToProto(features, [message] { return message->add_val(); });
}

bool StreamToProto(ling_utt::Stream* message, const LinguisticStream& stream,
                   const std::string& name) {
  message->set_name(name);
  // One ListPositions serves all items of the stream. Parents and daughters lie in other lists but
  // share its cache, so each list is walked about once.
  ListPositions positions;
  for (const LinguisticItem* item = stream.head(); item != nullptr;
       item = item->next()) {
    ling_utt::Item* out = message->add_items();
    // A missing link is written as -1.
    out->set_parent(positions.Of(item->parent()));
    out->set_first_daughter(positions.Of(item->first_daughter()));
    out->set_last_daughter(positions.Of(item->last_daughter()));
    out->set_stream_name(name);
    if (!TreeMapToItemProto(out, item->features())) {
      LYRRA_LOG_ERROR("Error reading TreeMap.");
      return false;
    }
  }
  return true;
}

Val* ValFromProto(const ling_utt::Val& message, TreeMap* features) {
  if (message.name().empty()) {
    LYRRA_LOG_ERROR("Error reading name of value.");
    return nullptr;
  }
  // Counts how many kinds of field are set. Anything but exactly one (none, or two, such as sval
  // and ival) gives null without a log message.
  const int kinds = (message.svval_size() > 0) + (message.fvval_size() > 0) +
                    (message.ivval_size() > 0) + (message.vvval_size() > 0) +
                    (message.tmval_size() > 0) + message.has_sval() +
                    message.has_ival() + message.has_bval() +
                    message.has_fval();
  if (kinds != 1) return nullptr;
  std::unique_ptr<Val> value;
  if (message.svval_size() > 0) {
    value.reset(new Val(std::vector<std::string>(message.svval().begin(),
                                                 message.svval().end())));
  } else if (message.fvval_size() > 0) {
    value.reset(new Val(Val::FLOAT_LIST,
                        new std::vector<float>(message.fvval().begin(),
                                               message.fvval().end())));
  } else if (message.ivval_size() > 0) {
    value.reset(new Val(Val::INT_LIST,
                        new std::vector<int32_t>(message.ivval().begin(),
                                                 message.ivval().end())));
  } else if (message.vvval_size() > 0) {
    // Reading an element also stores it in `features` under the element's name. With the names
    // ValToProto writes, the finished list replaces that entry when it is set below.
    std::unique_ptr<std::vector<Val>> list(new std::vector<Val>());
    for (const ling_utt::Val& element : message.vvval()) {
      const Val* read = ValFromProto(element, features);
      if (read == nullptr) return nullptr;
      // A later entry of the element's name frees the stored one, so the
      // list keeps its own copy (a plain copy would share a map).
      std::unique_ptr<Val> copy(DeepCopy(*read));
      list->push_back(std::move(*copy));
    }
    value.reset(new Val(Val::VAL_LIST, list.release()));
  } else if (message.tmval_size() > 0) {
    // Map entries go into a TreeMap of their own, not into `features`.
    std::unique_ptr<TreeMap> nested(new TreeMap());
    for (const ling_utt::Val& element : message.tmval()) {
      if (ValFromProto(element, nested.get()) == nullptr) {
        LYRRA_LOG_ERROR("Error creating Value in Treemap val.");
        return nullptr;
      }
    }
    value.reset(new Val(Val::FEATS, nested.release()));
  } else if (message.has_sval()) {
    value.reset(Val::NewString(message.sval()));
  } else if (message.has_ival()) {
    value.reset(Val::NewInt(message.ival()));
  } else if (message.has_bval()) {
    value.reset(Val::NewBool(message.bval()));
  } else {
    // With exactly one kind set and all others ruled out, only fval is left.
    value.reset(Val::NewFloat(message.fval()));
  }
  // The pointer is kept before ownership passes to `features`, so the caller gets the stored
  // value.
  Val* stored = value.get();
  features->Set(message.name(), value.release());
  return stored;
}

bool ItemFeaturesFromProto(const ling_utt::Item& message,
                           LinguisticItem* item) {
  return ValsFromProto(message.val(), &item->features(),
                       "Error creating Value.");
}

bool TreeMapFromProto(const ling_utt::TreeMap& message, TreeMap* features) {
  return ValsFromProto(message.val(), features, "Error creating Value.");
}

bool ItemsFromProto(const ling_utt::Stream& message, LinguisticStream* stream) {
  for (const ling_utt::Item& item : message.items()) {
    // Items are appended in message order, matching the order LinkStreamFromProto pairs them with
    // the link fields.
    if (!ItemFeaturesFromProto(item, stream->AppendNew())) {
      LYRRA_LOG_ERROR("Error creating Linguistic Item.");
      return false;
    }
  }
  return true;
}

namespace {

const char* const kStreamNames[] = {"phrase",   "token",   "word",
                                    "syllable", "phoneme", "specification"};

}  // namespace

bool LinguisticUtterance::ToProto(ling_utt::Utterance* message) const {
  // Clearing first means the message holds only this utterance's fields.
  message->Clear();
  message->set_name(name_);
  message->set_runtime_id(runtime_id_);
  const struct {
    const LinguisticStream* stream;
    const char* error;
  } streams[] = {{&phrase_, "Error converting phrases to proto"},
                 {&token_, "Error converting tokens to proto"},
                 {&word_, "Error converting words to proto"},
                 {&syllable_, "Error converting syllables to proto"},
                 {&phoneme_, "Error converting phonemes to proto"},
                 {&specification_, "Error converting specification to proto"}};
  // The streams table and kStreamNames are paired by index, so their orders must match; both have
  // 6 entries.
  for (int i = 0; i < 6; ++i) {
    if (!StreamToProto(message->add_streams(), *streams[i].stream,
                       kStreamNames[i])) {
      LYRRA_LOG_ERROR("%s", streams[i].error);
      return false;
    }
  }
  return true;
}

namespace {

LinguisticStream* NamedStream(LinguisticUtterance* utterance,
                              const std::string& name) {
  // The inverse of kStreamNames; any other name gives null.
  if (name == "phrase") return utterance->phrase_stream();
  if (name == "token") return utterance->token_stream();
  if (name == "word") return utterance->word_stream();
  if (name == "syllable") return utterance->syllable_stream();
  if (name == "phoneme") return utterance->phoneme_stream();
  if (name == "specification") return utterance->specification_stream();
  return nullptr;
}

}  // namespace

bool LinguisticUtterance::FromProto(const ling_utt::Utterance& message) {
  // Clearing first lets the messages rebuild every stream from empty.
  Clear();
  name_ = message.name();
  runtime_id_ = message.runtime_id();
  for (const ling_utt::Stream& stream : message.streams()) {
    LinguisticStream* target = NamedStream(this, stream.name());
    // An unknown stream name is skipped here but makes LinkFromProto fail, so FromProto returns
    // false for it after the items are created.
    if (target != nullptr && !ItemsFromProto(stream, target)) return false;
  }
  if (!LinkFromProto(message)) {
    LYRRA_LOG_ERROR("Invalid stream!");
    return false;
  }
  return true;
}

bool LinguisticUtterance::LinkFromProto(const ling_utt::Utterance& message) {
  for (const ling_utt::Stream& stream : message.streams()) {
    LinguisticStream* target = NamedStream(this, stream.name());
    // Streams listed before the unknown one are already linked when this returns.
    if (target == nullptr) return false;
    LinkStreamFromProto(stream, target);
  }
  return true;
}

void LinguisticUtterance::LinkStreamFromProto(const ling_utt::Stream& message,
                                              LinguisticStream* stream) {
  // ParentStream and DaughterStream may give null streams, which yield no positions, so every such
  // link comes out null through At.
  const std::vector<LinguisticItem*> parents =
      ItemsByPosition(ParentStream(message.name()));
  LinguisticStream* daughter_stream = DaughterStream(message.name());
  const std::vector<LinguisticItem*> daughters =
      ItemsByPosition(daughter_stream);
  ParentGifts gifts(daughters.size());
  LinguisticItem* item = stream->head();
  for (const ling_utt::Item& links : message.items()) {
    // Messages and items are paired in order. Extra messages are ignored, and extra items keep
    // their current links.
    if (item == nullptr) break;  // more messages than items made
    // A position of -1 or one past the parent stream gives a null parent.
    item->parent_ = At(parents, links.parent());
    if (daughter_stream != nullptr) {
      // SetFirstDaughter, then SetLastDaughter with its walk replaced by
      // positions: a range claimed by every item would make it quadratic.
      const int from = links.first_daughter(), to = links.last_daughter();
      LinguisticItem* first = At(daughters, from);
      LinguisticItem* last = At(daughters, to);
      // The first daughter is claimed on its own, the same as SetFirstDaughter, even if the range
      // below is rejected.
      if (first != nullptr) gifts.Give(from, from, item);
      item->first_daughter_ = first;
      // A new item's last daughter starts at the first daughter, so a range with to < from still
      // ends at its first daughter.
      if (item->last_daughter_ == nullptr) item->last_daughter_ = first;
      if (last == nullptr) {
        item->last_daughter_ = nullptr;
      } else if (first == nullptr) {
        gifts.Give(to, to, item);
        item->first_daughter_ = item->last_daughter_ = last;
      } else if (to < from) {
        LYRRA_LOG_ERROR("Last daughter does not follow the first daughter");
      } else {
        // Example: first 2 and last 4 claim 2 above and 3–4 here, and set last_daughter_ to
        // daughter 4.
        if (to > from) gifts.Give(from + 1, to, item);
        item->last_daughter_ = last;
      }
    }
    item = item->next();
  }
  // Parents are written only after every message of this stream is read, with later items winning
  // where ranges overlap. A daughter's parent_ is written both here and when its own stream is
  // linked, so the stream linked later in the message decides it.
  gifts.Apply([&daughters](size_t position, LinguisticItem* parent) {
    daughters[position]->parent_ = parent;
  });
}

}  // namespace lyrra
}  // namespace speech
