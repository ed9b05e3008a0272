// Parsing of data files that hold one message in binary wire form.

#ifndef GEN2_ARCH_WHOLE_MESSAGE_H_
#define GEN2_ARCH_WHOLE_MESSAGE_H_

#include <cstddef>
#include <string_view>

#include <google/protobuf/message.h>

namespace speech {
namespace lyrra {

// Longest input that ParseWholeMessage accepts: 64 MiB. The protobuf runtime
// we build against sets no limit by default, so it is enforced here.
inline constexpr size_t kWholeMessageByteLimit = size_t{64} << 20;

// Clears |message|, merges all of |bytes| into it and returns true only when
// the input is at most kWholeMessageByteLimit long, well formed, consumed to
// its very end (an end-group tag at the top level fails) and every required
// field of the message tree is present.
//
// Data files come from outside, so the parse is bounded: before anything is
// built, a walk of the wire form guided by the schema adds up, at its peak,
// what every field it holds will take (messages, strings, repeated
// elements, extensions and unknown fields), and an input that would take
// more than 32 times its size (plus 1 MiB) is refused. A file of many empty
// entries costs little to store and much to hold.
//
// Failures that say something about the file log one protobuf error line:
// an input too long, the memory refusal, or the first missing required
// field by its path ("base_type[3].name"), never the list of all of them.
// The caller logs what failed to load. On failure |message| keeps whatever
// was read.
bool ParseWholeMessage(std::string_view bytes,
                       google::protobuf::Message* message);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_ARCH_WHOLE_MESSAGE_H_
