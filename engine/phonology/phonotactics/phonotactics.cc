/*
 * Loads a language's phonotactic definitions from a parameter tree into phone sets, limits and
 * per-kind cluster tables, and answers whether a run of phones is a legal onset or coda. Load
 * checks the required keys first, then fills the sets, validates both cluster maps and builds the
 * tables, in that order. The tables hold pointers into phone_classes_, which PhoneClass fills
 * lazily from "phonotactics.def". Derived sets, such as the vowels and the stressed vowels, are
 * computed last from the loaded lists.
 */
#include "engine/phonology/phonotactics/phonotactics.h"

#include <algorithm>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"

namespace speech {
namespace lyrra {
namespace {

// The keys are separated by blanks and handed to CheckRequiredParams in one string. stress_defs
// and stress_spelling_vowels are not among them, so they may be missing.
const char kRequiredParams[] =
    "word_type.function phone_defs.all phone_defs.legalizing_vowel "
    "phonotactics.max_coda phonotactics.max_onset "
    "phonotactics.def.closed_syllable_vowel "
    "phonotactics.def.open_syllable_vowel phonotactics.def.full_vowels "
    "phonotactics.def.schwa_vowels phonotactics.wordid_definition "
    "phonotactics.def.reduced_stress phonotactics.def.full_stress "
    "phonotactics.def.all_stress";

// FindValue and FindFeats of a group that may be missing.
const Val* Feature(const TreeMap* tree, const std::string& name) {
  // A null tree yields null, so lookups can be chained through optional groups without checks at
  // each step.
  return tree == nullptr ? nullptr : FindValue(*tree, name);
}

const TreeMap* Group(const TreeMap* tree, const std::string& name) {
  return tree == nullptr ? nullptr : FindFeats(*tree, name);
}

// The value at a dotted path, or null.
const Val* AtPath(const TreeMap* tree, const std::string& path) {
  // Unlike Feature, this takes a dotted path from the root and does not accept a null tree.
  return tree->HasPath(path) ? tree->GetPath(path) : nullptr;
}

void InsertList(const Val* value, Phonotactics::PhoneSet* set) {
  for (std::string& text : ListTexts(value)) set->insert(std::move(text));
}

// Any value that is not a string, including a missing one, reads as the empty text.
std::string Text(const Val* value) {
  return value != nullptr && value->type() == Val::STRING ? value->GetString()
                                                          : "";
}

// A missing or non-integer value reads as 0, so a size loop bounded by it runs zero times.
int32_t Int(const Val* value) {
  return value != nullptr && value->type() == Val::INT
             ? static_cast<int32_t>(value->GetInt())
             : 0;
}

// The named clusters of a size map, by name so that messages are stable.
std::vector<std::pair<std::string, const Val*>> SortedClusters(
    const TreeMap& sizes) {
  // Map keys are unique, so sorting the pairs orders them by cluster name alone.
  std::vector<std::pair<std::string, const Val*>> clusters(
      sizes.features().begin(), sizes.features().end());
  std::sort(clusters.begin(), clusters.end());
  return clusters;
}

}  // namespace

bool Phonotactics::Load(const TreeMap* params) {
  params_ = params;
  // The required keys are checked before anything is read, so a failed Load leaves every set
  // empty.
  if (!CheckRequiredParams(*params, kRequiredParams)) return false;
  // This must be set before CheckClusterDefinitions and BuildClusterTable, which both read through
  // it.
  phonotactics_params_ = Group(params, "phonotactics");

  InsertList(AtPath(params, "word_type.function"), &function_words_);
  InsertList(AtPath(params, "phone_defs.all"), &phones_);
  InsertList(AtPath(params, "phonotactics.def.all_stress"), &all_stress_);
  InsertList(AtPath(params, "phonotactics.def.full_stress"), &full_stress_);
  InsertList(AtPath(params, "phonotactics.def.reduced_stress"),
             &reduced_stress_);
  InsertList(AtPath(params, "phonotactics.def.schwa_vowels"), &schwa_vowels_);
  InsertList(AtPath(params, "phonotactics.def.full_vowels"), &full_vowels_);
  InsertList(AtPath(params, "phonotactics.def.open_syllable_vowel"),
             &open_syllable_vowels_);
  InsertList(AtPath(params, "phonotactics.def.closed_syllable_vowel"),
             &closed_syllable_vowels_);
  InsertList(Feature(phonotactics_params_, "stress_spelling_vowels"),
             &stress_spelling_vowels_);

  // The group is optional; without it, the six stress lists stay empty and the diacritics marker
  // stays empty.
  if (const TreeMap* stress_defs = Group(params, "stress_defs")) {
    InsertList(Feature(stress_defs, "primary_in_first_if_startswith"),
               &primary_in_first_if_startswith_);
    InsertList(Feature(stress_defs, "primary_in_second_if_startswith"),
               &primary_in_second_if_startswith_);
    InsertList(Feature(stress_defs, "primary_in_thirdlast_if_endswith"),
               &primary_in_thirdlast_if_endswith_);
    InsertList(Feature(stress_defs, "primary_in_secondlast_if_endswith"),
               &primary_in_secondlast_if_endswith_);
    InsertList(Feature(stress_defs, "primary_in_last_if_endswith"),
               &primary_in_last_if_endswith_);
    InsertList(Feature(stress_defs, "phonemes_marking_primary"),
               &phonemes_marking_primary_);
    wordid_diacritics_marker_ =
        Text(Feature(stress_defs, "wordid_diacritics_marker"));
  }

  wordid_definition_ = Text(AtPath(params, "phonotactics.wordid_definition"));
  legalizing_vowel_ = Text(AtPath(params, "phone_defs.legalizing_vowel"));
  max_onset_ = Int(AtPath(params, "phonotactics.max_onset"));
  max_coda_ = Int(AtPath(params, "phonotactics.max_coda"));

  // Both maps are validated before either table is built, so an error in the coda map also leaves
  // the onset table empty.
  for (const char* kind : {"onset", "coda"}) {
    if (!CheckClusterDefinitions(kind)) {
      LYRRA_LOG_ERROR("Fatal errors in phonotactics definitions\n");
      return false;
    }
  }
  BuildClusterTable("onset", &onsets_);
  BuildClusterTable("coda", &codas_);

  vowels_.clear();
  vowels_.insert(open_syllable_vowels_.begin(), open_syllable_vowels_.end());
  vowels_.insert(closed_syllable_vowels_.begin(),
                 closed_syllable_vowels_.end());
  // For example, full vowel a with full stress marks 1 and 2 adds a1 and a2.
  for (const std::string& vowel : full_vowels_) {
    for (const std::string& mark : full_stress_) {
      stressed_vowels_.insert(vowel + mark);
    }
  }
  for (const std::string& vowel : schwa_vowels_) {
    for (const std::string& mark : reduced_stress_) {
      stressed_vowels_.insert(vowel + mark);
    }
  }
  // Plain vowels and stressed vowels together, so a nucleus matches whether or not it carries a
  // stress digit.
  nuclei_.clear();
  nuclei_.insert(stressed_vowels_.begin(), stressed_vowels_.end());
  nuclei_.insert(vowels_.begin(), vowels_.end());
  return true;
}

bool Phonotactics::CheckClusterDefinitions(const std::string& kind) const {
  // With max_onset 2, sizes "1" and "2" must both exist; any larger sizes are not validated.
  const int32_t max = Int(Feature(phonotactics_params_, "max_" + kind));
  const TreeMap* clusters = Group(phonotactics_params_, kind);
  if (clusters == nullptr) {
    LYRRA_LOG_ERROR("Missing definition for \"%s\" in phonotactics params",
                    kind.c_str());
    return false;
  }
  const TreeMap* classes = Group(phonotactics_params_, "def");
  for (int32_t n = 1; n <= max; ++n) {
    const TreeMap* sizes = Group(clusters, IntToString(n));
    if (sizes == nullptr) {
      LYRRA_LOG_ERROR(
          "Missing definitions for clusters of size %d in \"%s\" definitions",
          n, kind.c_str());
      return false;
    }
    for (const auto& cluster : SortedClusters(*sizes)) {
      const std::vector<std::string> names = ListTexts(cluster.second);
      // A size-2 cluster must list exactly two class names; a third name fails here, before its
      // classes are checked.
      if (names.size() != static_cast<size_t>(n)) {
        LYRRA_LOG_ERROR(
            "%s cluster definition %d.%s has length %d: should have length %d",
            kind.c_str(), n, cluster.first.c_str(),
            static_cast<int>(names.size()), n);
        return false;
      }
      for (const std::string& name : names) {
        // Every class name must be a key under "phonotactics.def"; the first missing one ends the
        // check.
        if (Feature(classes, name) == nullptr) {
          LYRRA_LOG_ERROR(
              "Missing definition for phoneme list '%s', defined in %s "
              "cluster %d.%s",
              name.c_str(), kind.c_str(), n, cluster.first.c_str());
          return false;
        }
      }
    }
  }
  return true;
}

const Phonotactics::PhoneSet* Phonotactics::PhoneClass(
    const std::string& name) {
  // Classes are cached by name, so every cluster that names a class shares one set.
  const auto it = phone_classes_.find(name);
  if (it != phone_classes_.end()) return &it->second;
  const Val* list = Feature(Group(phonotactics_params_, "def"), name);
  if (list == nullptr) return nullptr;
  // std::map nodes do not move on later inserts, so the pointer returned here stays valid for the
  // cluster tables.
  PhoneSet* phones = &phone_classes_[name];
  InsertList(list, phones);
  return phones;
}

void Phonotactics::BuildClusterTable(const std::string& kind,
                                     ClusterTable* table) {
  const TreeMap* clusters = Group(phonotactics_params_, kind);
  if (clusters == nullptr) return;
  for (const auto& size : clusters->features()) {
    // Keys that are not canonical positive integers, such as "0", "02" or "x", fail the round trip
    // through IntToString and are skipped.
    const int32_t n = StringToInt(size.first);
    if (n <= 0 || IntToString(n) != size.first ||
        size.second->type() != Val::FEATS) {
      continue;
    }
    for (const auto& named : size.second->GetFeats()->features()) {
      const std::vector<std::string> names = ListTexts(named.second);
      // A cluster whose list length differs from its size key is dropped instead of failing.
      if (names.size() != static_cast<size_t>(n)) continue;
      Cluster cluster;
      for (const std::string& name : names) {
        const PhoneSet* phones = PhoneClass(name);
        // An unknown class stops the loop early, leaving the cluster shorter than its names.
        if (phones == nullptr) break;
        cluster.push_back(phones);
      }
      // Sizes above the maximum are not checked; an unknown class there
      // makes the cluster match nothing.
      if (cluster.size() == names.size()) {
        (*table)[n].push_back(std::move(cluster));
      }
    }
  }
}

// The kind chooses the table: any kind other than "onset" reads the coda table.
bool Phonotactics::IsLegalCluster(const std::vector<std::string>& phones,
                                  const std::string& kind) const {
  if (phones.empty()) return true;
  const ClusterTable& table = kind == "onset" ? onsets_ : codas_;
  const auto it = table.find(phones.size());
  // No cluster of that length exists, for example three phones when only sizes 1 and 2 are
  // defined.
  if (it == table.end()) return false;
  for (const Cluster& cluster : it->second) {
    size_t i = 0;
    while (i < phones.size() && cluster[i]->count(phones[i]) > 0) ++i;
    if (i == phones.size()) return true;
  }
  return false;
}

}  // namespace lyrra
}  // namespace speech
