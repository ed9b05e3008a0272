/*
 * Loads per-model, per-state scale coefficients from a text file into a table and spreads each
 * state's first coefficient over the frames of an utterance. Load checks the name, opens the file
 * and clears the table. ReadScaleFile then joins the file's pieces into whole lines for ReadLine,
 * which parses one coefficient line and merges it into the table. Apply walks the models in order,
 * derives each key with ParseModelName and writes one value per state frame.
 */
#include "engine/hmm/synthesizer_common/pole_scaling_mcep_postfilter.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

std::string Strip(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A path that stays among the data files: relative, no ".." component.
bool IsDataFilePath(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '@') return false;
  size_t start = 0;
  // Walks the '/'-separated components; the <= bound also visits the empty component after a
  // trailing slash. Only a component that is exactly ".." refuses the path, so "a/../b" fails at
  // its second component while "a..b" passes.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

}  // namespace

bool PoleScalingPostfilter::Load(const ProjectFile& project,
                                 FileResourceFactoryBase* factory,
                                 const std::string& name) {
  // The option names a data file of the voice, never a path of its own.
  if (!IsDataFilePath(name)) {
    LYRRA_LOG_ERROR("Scale file %s is not a relative path among the voice's "
                    "data files",
                    name.c_str());
    return false;
  }
  const std::string path = project.ResolvePath(name);
  std::unique_ptr<FileResource> file = factory->NewResource();
  if (file == nullptr || !file->Open(path, false, nullptr)) {
    LYRRA_LOG_ERROR("failed to open scale file %s for reading", path.c_str());
    return false;
  }
  // Cleared only after the file opened, so a refused name or a failed open leaves the earlier
  // table in place.
  table_.clear();
  ReadScaleFile(file.get());
  return true;
}

bool PoleScalingPostfilter::ReadScaleFile(FileResource* file) {
  std::string line;
  char buffer[4096];
  for (;;) {
    const char* got = file->GetLine(buffer, sizeof(buffer));
    if (got == nullptr) break;
    line += got;
    // A line longer than the buffer arrives in pieces; they are joined until one ends in a newline
    // or the file ends.
    if (!line.empty() && line.back() != '\n' && !file->Eof()) continue;
    ReadLine(line);
    line.clear();
  }
  if (!line.empty()) ReadLine(line);
  return true;
}

void PoleScalingPostfilter::ReadLine(const std::string& raw) {
  const std::string line = Strip(raw);
  if (line.empty() || line[0] != '{') return;
  std::string name, index_text, values;
  // Example "{abcdef^a-b+c -s2}=0.5,0.25": the name starts at offset 7 and runs to the blank
  // before '-', giving "^a-b+c"; start skips the blank, the dash and one character to reach "2";
  // values are "0.5,0.25". Without a blank followed by '-', start lies past the end, so index text
  // and values stay empty and nothing is stored.
  if (line.size() > 7) {
    size_t blank = 7;
    while (blank < line.size() &&
           !(line[blank] == ' ' && blank + 1 < line.size() &&
             line[blank + 1] == '-')) {
      ++blank;
    }
    name = line.substr(7, blank - 7);
    const size_t start = blank + 3;
    if (start < line.size()) {
      const size_t close = line.find('}', start);
      index_text = line.substr(start, close == std::string::npos
                                          ? std::string::npos
                                          : close - start);
      if (close != std::string::npos && close + 1 < line.size() &&
          line[close + 1] == '=') {
        const size_t from = close + 2;
        const size_t to = line.find_first_of(" \n\r", from);
        values = line.substr(
            from, to == std::string::npos ? std::string::npos : to - from);
      }
    }
  }
  // strtol gives 0 for text without digits, so "-sx" names state 0; it saturates on overflow,
  // which the upper bound then rejects.
  const long index = std::strtol(index_text.c_str(), nullptr, 10);
  // A large index would make the state list as long as it says.
  if (index < 0 || index > kMaxStateIndex) return;
  // A value list that is exactly nan or inf is logged and stored as a single 0.
  if (values == "nan" || values == "inf") {
    LYRRA_LOG_ERROR("Invalid value (%s) in %s %s ", values.c_str(),
                    name.c_str(), index_text.c_str());
    values = "0.0";
  }
  std::vector<float> tokens;
  size_t start = 0;
  while (start <= values.size()) {
    size_t end = values.find(',', start);
    if (end == std::string::npos) end = values.size();
    // Empty tokens, as between two commas, are skipped rather than stored as 0.
    if (end > start) {
      const std::string token = values.substr(start, end - start);
      float value = 0;
      if (token == "nan" || token == "inf") {
        if (index == 2) {
          LYRRA_LOG_ERROR("Invalid value (%s) in %s %s ", token.c_str(),
                          name.c_str(), index_text.c_str());
        }
      } else {
        value = static_cast<float>(std::strtod(token.c_str(), nullptr));
        // Any other spelling of a non-finite value would reach the
        // vocoder's coefficients the same way.
        if (!std::isfinite(value)) value = 0;
      }
      tokens.push_back(value);
    }
    start = end + 1;
  }
  if (tokens.empty()) return;
  std::vector<std::vector<float>>& states = table_[name];
  // Both lists only grow: a later line for the same state overwrites its leading coefficients and
  // keeps any longer tail, so 1,2,3 then 9 gives 9,2,3.
  if (states.size() < static_cast<size_t>(index) + 1) states.resize(index + 1);
  std::vector<float>& coefficients = states[index];
  if (coefficients.size() < tokens.size()) coefficients.resize(tokens.size());
  for (size_t k = 0; k < tokens.size(); ++k) coefficients[k] = tokens[k];
}

void PoleScalingPostfilter::ParseModelName(const std::string& name,
                                           std::string* key,
                                           std::string* centre) {
  key->clear();
  centre->clear();
  bool adding = false;
  // Starts at the second character; every '-' restarts collection into centre and '+' stops it, so
  // "xa-b-c+d" gives the centre "bc".
  for (size_t i = 1; i < name.size() && name[i] != '='; ++i) {
    const char c = name[i];
    key->push_back(c);
    if (c == '-') {
      adding = true;
    } else if (c == '+') {
      adding = false;
    } else if (adding) {
      centre->push_back(c);
    }
  }
}

void PoleScalingPostfilter::Apply(const hmm::ModelList& models,
                                  ParameterGeneratorSet* set) const {
  std::vector<std::vector<float>>& frames = set->mcep_scale_factors;
  // Counts frames across all models, so each state's frames follow the previous state's; null
  // models add no frames.
  size_t frame = 0;
  std::string key, centre;
  for (const std::unique_ptr<hmm::Model>& model : models.models()) {
    if (model == nullptr) continue;
    ParseModelName(model->name(), &key, &centre);
    const std::vector<std::vector<float>>* lists = nullptr;
    // A silence centre looks nothing up and logs nothing; its frames get 0.
    if (centre != "sil") {
      const Table::const_iterator it = table_.find(key);
      if (it == table_.end()) {
        LYRRA_LOG_ERROR("No scale coefficients found for model '%s'",
                        key.c_str());
      } else {
        lists = &it->second;
      }
    }
    for (uint32_t s = 0; s < model->num_states(); ++s) {
      float value = 0;
      if (lists != nullptr && s < lists->size() && !(*lists)[s].empty()) {
        value = (*lists)[s][0];
      }
      const size_t duration = model->state(s).duration;
      if (frames.size() < frame + duration) frames.resize(frame + duration);
      for (size_t f = 0; f < duration; ++f, ++frame) {
        std::vector<float>& element = frames[frame];
        // A frame that already holds values keeps its first one and is cut to that single value.
        if (element.empty()) {
          element.push_back(value);
        } else {
          element.resize(1);
        }
      }
    }
  }
}

}  // namespace lyrra
}  // namespace speech
