#include "base/marisa_trie.h"

#include <marisa.h>

#include <cstring>
#include <sstream>

#include "base/logging.h"
#include "base/marisa_image_check.h"

namespace speech {
namespace {

constexpr size_t kPredictLimit = 4294967294u;

const char* ErrorCodeName(marisa::ErrorCode code) {
  switch (code) {
    case MARISA_OK:
      return "MARISA_OK";
    case MARISA_STATE_ERROR:
      return "MARISA_STATE_ERROR";
    case MARISA_NULL_ERROR:
      return "MARISA_NULL_ERROR";
    case MARISA_BOUND_ERROR:
      return "MARISA_BOUND_ERROR";
    case MARISA_RANGE_ERROR:
      return "MARISA_RANGE_ERROR";
    case MARISA_CODE_ERROR:
      return "MARISA_CODE_ERROR";
    case MARISA_RESET_ERROR:
      return "MARISA_RESET_ERROR";
    case MARISA_SIZE_ERROR:
      return "MARISA_SIZE_ERROR";
    case MARISA_MEMORY_ERROR:
      return "MARISA_MEMORY_ERROR";
    case MARISA_IO_ERROR:
      return "MARISA_IO_ERROR";
    case MARISA_FORMAT_ERROR:
      return "MARISA_FORMAT_ERROR";
  }
  return "MARISA_UNKNOWN_ERROR";
}

void LogError(const marisa::Exception& e, const char* suffix) {
  LOG(ERROR) << e.filename() << ":" << e.line() << "] "
             << ErrorCodeName(e.error_code()) << suffix;
}

// After the library mapped an image: whether its queries can trust it.
bool ImageIsSound(const void* data, size_t size, const char* suffix) {
  std::string error;
  if (CheckMarisaImage(data, size, &error)) return true;
  LOG(ERROR) << "Damaged trie image: " << error << suffix;
  return false;
}

void LogVerbose(const marisa::Exception& e, const char* suffix) {
  VLOG(2) << e.filename() << ":" << e.line() << "] "
          << ErrorCodeName(e.error_code()) << suffix;
}

// The library keeps a query's search state in its agent and allocates it on
// the agent's first query. Queries reuse one agent per thread, so that
// allocation happens once and threads never share search state. Every query
// sets its own text first, which restarts the state.
marisa::Agent& ThreadAgent() {
  thread_local marisa::Agent agent;
  return agent;
}

}  // namespace

MarisaTrie::MarisaTrie() = default;
MarisaTrie::~MarisaTrie() = default;

std::unique_ptr<MarisaTrie> NewMarisaTrie() {
  auto handle = std::make_unique<MarisaTrie>();
  handle->trie = std::make_unique<marisa::Trie>();
  return handle;
}

void DeleteMarisaTrie(MarisaTrie* trie) {
  trie->trie.reset();
  trie->image.reset();
}

std::unique_ptr<MarisaTrie> TryMarisaBuild(const std::vector<std::string>& keys,
                                           int flags) {
  std::unique_ptr<MarisaTrie> handle = NewMarisaTrie();
  try {
    marisa::Keyset keyset;
    for (const std::string& key : keys)
      keyset.push_back(key.data(), key.size());
    handle->trie->build(keyset, flags);
  } catch (const marisa::Exception& e) {
    LogError(e, ": failed to build");
    return nullptr;
  }
  return handle;
}

std::unique_ptr<MarisaTrie> TryMarisaReadFromStream(const std::string& bytes) {
  // The library's own stream reader trusts the sizes inside the image and
  // crashes on a damaged one; mapping checks every part against the bytes
  // there are. So the handle keeps a copy of the bytes and maps it.
  std::unique_ptr<MarisaTrie> handle = NewMarisaTrie();
  handle->image.reset(new uint64_t[bytes.size() / 8 + 1]);
  std::memcpy(handle->image.get(), bytes.data(), bytes.size());
  try {
    handle->trie->map(handle->image.get(), bytes.size());
  } catch (const marisa::Exception& e) {
    LogError(e, ": failed to read from stream");
    return nullptr;
  }
  if (!ImageIsSound(handle->image.get(), bytes.size(),
                    ": failed to read from stream")) {
    return nullptr;
  }
  return handle;
}

std::unique_ptr<MarisaTrie> TryMarisaMap(const void* data, size_t size) {
  std::unique_ptr<MarisaTrie> handle = NewMarisaTrie();
  try {
    handle->trie->map(data, size);
  } catch (const marisa::Exception& e) {
    LogError(e, ": failed to read from map");
    return nullptr;
  }
  if (!ImageIsSound(data, size, ": failed to read from map")) return nullptr;
  return handle;
}

bool TryMarisaWrite(const MarisaTrie& trie, std::string* output) {
  std::ostringstream stream;
  try {
    marisa::write(stream, *trie.trie);
  } catch (const marisa::Exception& e) {
    LogVerbose(e, ": failed to write");
    return false;
  }
  *output = std::move(stream).str();
  return true;
}

size_t TryMarisaPredict(const MarisaTrie& trie, std::string_view prefix,
                        std::vector<uint32_t>* ids,
                        std::vector<std::string>* keys) {
  const size_t ids_before = ids->size();
  const size_t keys_before = keys->size();
  size_t found = 0;
  try {
    marisa::Agent& agent = ThreadAgent();
    agent.set_query(prefix.data(), prefix.size());
    while (found < kPredictLimit && trie.trie->predictive_search(agent)) {
      const marisa::Key& key = agent.key();
      ids->push_back(static_cast<uint32_t>(key.id()));
      keys->emplace_back(key.ptr(), key.length());
      ++found;
    }
  } catch (const marisa::Exception& e) {
    LogVerbose(e, ": failed to predict");
    ids->resize(ids_before);
    keys->resize(keys_before);
    return 0;
  }
  return found;
}

std::string TryMarisaRestore(const MarisaTrie& trie, uint32_t id) {
  try {
    // An id past the keys never reaches the library's reverse lookup.
    if (id >= trie.trie->num_keys()) return std::string();
    marisa::Agent& agent = ThreadAgent();
    agent.set_query(static_cast<size_t>(id));
    trie.trie->reverse_lookup(agent);
    return std::string(agent.key().ptr(), agent.key().length());
  } catch (const marisa::Exception& e) {
    LogVerbose(e, ": failed to restore");
    return std::string();
  }
}

uint32_t TryMarisaLookup(const MarisaTrie& trie, std::string_view key) {
  try {
    marisa::Agent& agent = ThreadAgent();
    agent.set_query(key.data(), key.size());
    if (!trie.trie->lookup(agent)) return MarisaTrieNotFoundId();
    return static_cast<uint32_t>(agent.key().id());
  } catch (const marisa::Exception& e) {
    LogVerbose(e, ": failed to lookup");
    return MarisaTrieNotFoundId();
  }
}

bool TryMarisaFindLongest(const MarisaTrie& trie, std::string_view text,
                          std::string* output) {
  try {
    marisa::Agent& agent = ThreadAgent();
    agent.set_query(text.data(), text.size());
    // Hits come shortest first, so the last one is the longest.
    bool found = false;
    size_t length = 0;
    while (trie.trie->common_prefix_search(agent)) {
      found = true;
      length = agent.key().length();
    }
    if (!found) return false;
    output->assign(text.data(), length);
    return true;
  } catch (const marisa::Exception& e) {
    LogVerbose(e, ": failed to find longest match");
    return false;
  }
}

size_t MarisaTrieNumKeys(const MarisaTrie& trie) {
  try {
    return trie.trie->num_keys();
  } catch (const marisa::Exception&) {
    return 0;  // a trie that was never built or read
  }
}

}  // namespace speech
