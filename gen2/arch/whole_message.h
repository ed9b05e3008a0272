// Parsing of data files that hold one message in binary wire form.

#ifndef GEN2_ARCH_WHOLE_MESSAGE_H_
#define GEN2_ARCH_WHOLE_MESSAGE_H_

#include <string_view>

#include <google/protobuf/message_lite.h>

namespace speech {
namespace lyrra {

// Longest input that ParseWholeMessage accepts: 64 MiB. The protobuf runtime
// we build against sets no limit by default, so it is enforced here.
inline constexpr size_t kWholeMessageByteLimit = size_t{64} << 20;

// Clears |message|, merges all of |bytes| into it and returns true only when
// the input is at most kWholeMessageByteLimit long, well formed, consumed to
// its very end (an end-group tag at the top level fails) and every required
// field of the message tree is present. The protobuf library logs which
// required fields are missing; the caller logs what failed to load. On
// failure |message| keeps whatever was read.
bool ParseWholeMessage(std::string_view bytes,
                       google::protobuf::MessageLite* message);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_ARCH_WHOLE_MESSAGE_H_
