/*
 * Records which decision-tree questions each segment meets, for diagnostics. CollectTreePaths
 * walks the segment stream in order. For the log-F0 and spectrum streams, it asks each state's
 * tree for the leaf of the segment's label and keeps the questions and answers that FindPdfIndex
 * reports in a TreePathRecord; the pdf index itself is dropped. FormatFloatRow prints one row of a
 * float table as text.
 */
#include "engine/hmm/synthesizer/tree_paths.h"

#include <cstdio>

#include "engine/hmm/core/model_type.h"
#include "engine/hmm/core/segments.h"

namespace speech {
namespace lyrra {
namespace hmm {

void TreePathRecord::AddStatePath(const std::vector<std::string>& names,
                                  const std::vector<bool>& answers) {
  Path path;
  // Lists of unequal length are cut to the shorter one.
  for (size_t i = 0; i < names.size() && i < answers.size(); ++i) {
    path.emplace_back(names[i], answers[i]);
  }
  paths_.push_back(std::move(path));
}

std::unique_ptr<TreePathMap> CollectTreePaths(
    const StandardHmmVoice& voice, const LinguisticUtterance& utterance) {
  auto map = std::make_unique<TreePathMap>();
  static const std::pair<ModelType, const char*> kStreams[] = {{kLf0, "f0"},
                                                               {kMcp, "mcp"}};
  // operator[] creates both stream keys, so they exist even for an utterance with no segments.
  for (const auto& stream : kStreams) (*map)[stream.second];
  const RegularDecisionTreeRegistry& registry = voice.trees();
  std::vector<std::string> names;
  std::vector<bool> answers;
  for (const LinguisticItem* item = SegmentStream(utterance).head();
       item != nullptr; item = item->next()) {
    // A missing label is fatal in Get; one of another kind reads as empty.
    const Val* value = item->features().Get("hmm_label");
    const std::string label =
        value->type() == Val::STRING ? value->GetString() : std::string();
    for (const auto& stream : kStreams) {
      auto found = registry.find(stream.first);
      const RegularDecisionTreeSet* set =
          found == registry.end() ? nullptr : found->second.get();
      // The stream's tree count is used as its state count, and each state number is passed as the
      // tree index. A stream without trees records no paths.
      const int32_t states =
          set == nullptr ? 0 : static_cast<int32_t>(set->trees().size());
      TreePathRecord record(label, states);
      for (int32_t s = 0; s < states; ++s) {
        int32_t pdf = 0;
        set->FindPdfIndex(&registry, label, static_cast<uint16_t>(s), &pdf,
                          &names, &answers);
        record.AddStatePath(names, answers);
      }
      (*map)[stream.second].push_back(std::move(record));
    }
  }
  return map;
}

std::string FormatFloatRow(const std::vector<std::vector<float>>& rows,
                           uint32_t k) {
  std::string text;
  if (k >= rows.size()) return text;
  char buffer[64];
  for (float v : rows[k]) {
    // "%e" prints six decimals in exponent form, so 0.5 becomes "5.000000e-01 ".
    std::snprintf(buffer, sizeof(buffer), "%e ", static_cast<double>(v));
    text += buffer;
  }
  return text;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
