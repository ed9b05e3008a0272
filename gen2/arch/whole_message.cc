#include "gen2/arch/whole_message.h"

#include <cstdint>

#include <google/protobuf/io/coded_stream.h>

namespace speech {
namespace lyrra {

bool ParseWholeMessage(std::string_view bytes,
                       google::protobuf::MessageLite* message) {
  message->Clear();
  // Checked before the stream is made: its length is an int.
  if (bytes.size() > kWholeMessageByteLimit) return false;
  google::protobuf::io::CodedInputStream input(
      reinterpret_cast<const uint8_t*>(bytes.data()),
      static_cast<int>(bytes.size()));
  return message->MergeFromCodedStream(&input) &&
         input.ConsumedEntireMessage();
}

}  // namespace lyrra
}  // namespace speech
