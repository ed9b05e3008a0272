// The dump and the master label file readers of LinguisticUtterance.

#include <cstring>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace {

// GetLine returns a longer line in pieces of at most 1023 characters.
constexpr int kLineBufferSize = 1024;

std::string Text(const LinguisticItem* item) {
  return item->features().ToString();
}

}  // namespace

// Each level is reached through the daughters of the level above, so items that no phrase reaches
// never appear. Of a phoneme's specification items, only the first daughter is printed. The dump
// always ends with ".".
std::string LinguisticUtterance::ToString() const {
  std::string dump;
  for (const LinguisticItem* phrase = phrase_.head(); phrase != nullptr;
       phrase = phrase->next()) {
    dump += " / PHRASE " + Text(phrase) + " ";
    ForEachDaughter(phrase, [&dump](const LinguisticItem* token) {
      dump += " / TOKEN " + Text(token) + " ";
      ForEachDaughter(token, [&dump](const LinguisticItem* word) {
        dump += " / WORDID " + Text(word) + " ";
        ForEachDaughter(word, [&dump](const LinguisticItem* syllable) {
          dump += " / SYLLABLE " + Text(syllable) + " ; ";
          ForEachDaughter(syllable, [&dump](const LinguisticItem* phoneme) {
            dump += " / PHONEME " + Text(phoneme) + " ";
            if (phoneme->first_daughter() != nullptr) {
              dump += " / SPECIFICATION " + Text(phoneme->first_daughter()) +
                      " ;";
            }
            dump += " \n";
          });
        });
      });
    });
  }
  return dump + ".";
}

// Maps each header name to the file position just after its header line. The file is rewound first
// so the index covers the whole file.
void IndexMlf(FileResource* file, MlfIndex* index) {
  file->Rewind();
  char line[kLineBufferSize];
  char rest[kLineBufferSize];
  while (!file->Eof()) {
    if (file->GetLine(line, kLineBufferSize) == nullptr) break;
    const size_t length = strlen(line);
    // A full buffer with no newline means the line goes on. The rest is read and dropped up to a
    // piece that is short or ends in a newline.
    if (length == kLineBufferSize - 1 && line[length - 1] != '\n') {
      // Only the start of a line can make it a header: drop the rest.
      while (file->GetLine(rest, kLineBufferSize) != nullptr) {
        const size_t piece = strlen(rest);
        if (piece < kLineBufferSize - 1 || rest[piece - 1] == '\n') break;
      }
    }
    // A header starts with a quote and needs a closing one; the name is the text between them,
    // e.g. "u1" from the line "u1".
    if (length < 2 || line[0] != '"') continue;
    const char* close = strchr(line + 1, '"');
    if (close == nullptr) continue;
    (*index)[std::string(line + 1, close - line - 1)] = file->Tell();
  }
}

// Rebuilds the block as a quoted name line followed by its lines up to the "." line. Empty lines
// are skipped, and a line starting with a quote becomes an empty line. The text is cleared first,
// so a failed lookup leaves it empty.
bool LinguisticUtterance::ReadMlfText(FileResource* file,
                                      const MlfIndex& index,
                                      const std::string& name,
                                      std::string* text) {
  text->clear();
  const auto it = index.find(name);
  if (it == index.end()) {
    LYRRA_LOG_ERROR("Couldn't find data for utterance '%s' in MTL file",
                    name.c_str());
    return false;
  }
  file->Seek(0, it->second);
  std::string block = "\"" + name + "\"\n";
  while (!file->Eof()) {
    const int64_t before = file->Tell();
    const std::string line = ReadLine(file);
    // This stops when a read makes no progress, in case Eof has not yet reported the end.
    if (file->Tell() == before) break;  // nothing left to read
    if (!line.empty() && line[0] == '.') break;
    if (line.empty()) continue;
    block += line[0] == '"' ? "\n" : line + "\n";
  }
  *text = block;
  return true;
}

// The name is set only when found; a missing name just marks the utterance empty.
void LinguisticUtterance::ReadFromMlf(FileResource* file,
                                      const MlfIndex& index,
                                      const std::string& name) {
  const auto it = index.find(name);
  if (it == index.end()) {
    LYRRA_LOG_ERROR("Couldn't find data for utterance '%s' in MLF file",
                    name.c_str());
    empty_ = true;
    return;
  }
  name_ = name;
  file->Seek(0, it->second);
  ReadLabelLines(file);
}

namespace {

// Appends a "line" item for `line`; false at the closing '.' line.
bool AddLabelLine(const std::string& line, LinguisticStream* lines) {
  if (!line.empty() && line[0] == '.') return false;
  if (!line.empty() && line[0] == '"') return true;
  lines->AppendNew()->features().SetString("line", line);
  return true;
}

}  // namespace

// Each line up to the "." line becomes a "line" item, and header lines are skipped. `empty_` is
// true when no item was added.
bool LinguisticUtterance::ReadLabelLines(FileResource* file) {
  while (!file->Eof()) {
    const int64_t before = file->Tell();
    const std::string line = ReadLine(file);
    // Stream kinds report the end only after a read found nothing.
    if (file->Tell() == before) break;
    if (!AddLabelLine(line, &line_)) break;
  }
  empty_ = line_.head() == nullptr;
  return true;
}

// A last line without a newline still counts, since npos becomes the text's end. An empty line
// inside the text still adds an item: "a\n\nb" gives "a", "" and "b".
bool LinguisticUtterance::ReadFromLabelText(const std::string& text,
                                            const std::string& name) {
  name_ = name;
  // The lines a memory resource over `text` gives ReadLabelLines.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    StripWhitespace(&line);
    if (!AddLabelLine(line, &line_)) break;
    start = end + 1;
  }
  empty_ = line_.head() == nullptr;
  return true;
}

}  // namespace lyrra
}  // namespace speech
