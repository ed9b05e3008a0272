// LabelUtil: converts between a text and a sequence of transducer labels,
// in both directions, so that the letter-to-sound decoder can feed a
// spelling into a transducer and read its output back as text without
// knowing how labels are assigned. Labels are transducer labels (0 is
// epsilon). Implementations: SymbolLabelUtil (tokens through a symbol
// table) and HangeulJamoLabelUtil (Hangul through conjoining jamo).

#ifndef ENGINE_PHONOLOGY_LABEL_UTIL_H_
#define ENGINE_PHONOLOGY_LABEL_UTIL_H_

#include <string>
#include <vector>

namespace speech {

class LabelUtil {
 public:
  virtual ~LabelUtil() = default;

  // Replaces *labels with the labels of `text`; false when the text has no
  // label sequence (the reason is logged where there is one).
  virtual bool StringToLabels(const std::string& text,
                              std::vector<int>* labels) = 0;

  // Replaces *text with the text of `labels`; false when the labels have no
  // text (the reason is logged).
  virtual bool LabelsToString(const std::vector<int>& labels,
                              std::string* text) = 0;
};

}  // namespace speech

#endif  // ENGINE_PHONOLOGY_LABEL_UTIL_H_
