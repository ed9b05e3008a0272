#include "gen2/arch/whole_message.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/wire_format_lite.h>

namespace speech {
namespace lyrra {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;
using google::protobuf::io::CodedInputStream;
using google::protobuf::internal::WireFormatLite;

// Nesting the parser accepts (the protobuf runtime's default).
constexpr int kMaxDepth = 100;

// What one allocation costs beyond its bytes (heap bookkeeping), and what a
// repeated element's slot costs once the array's growth is counted.
constexpr uint64_t kAllocationCost = 16;
constexpr uint64_t kSlotCost = 16;

// Adds up, over the wire form, an upper bound of the memory the parse
// allocates: every submessage, string and repeated element it will build.
// Input it cannot follow ends the walk: the parse stops at the same place.
class CostWalk {
 public:
  CostWalk(const Message& root, uint64_t limit)
      : factory_(root.GetReflection()->GetMessageFactory()), limit_(limit) {}

  // False when the cost passed the limit.
  bool Walk(CodedInputStream* input, const Descriptor* type, int depth) {
    if (depth > kMaxDepth) return true;
    // Fields mostly repeat: the last one looked up is kept.
    int number = 0;
    const FieldDescriptor* field = nullptr;
    for (;;) {
      const uint32_t tag = input->ReadTag();
      if (tag == 0) return true;
      const int tag_number =
          static_cast<int>(WireFormatLite::GetTagFieldNumber(tag));
      if (tag_number != number) {
        number = tag_number;
        field = type->FindFieldByNumber(number);
      }
      const bool repeated = field != nullptr && field->is_repeated();
      switch (WireFormatLite::GetTagWireType(tag)) {
        case WireFormatLite::WIRETYPE_VARINT: {
          uint64_t value;
          if (!input->ReadVarint64(&value)) return true;
          Add(repeated || field == nullptr ? kSlotCost : 0);
          break;
        }
        case WireFormatLite::WIRETYPE_FIXED64:
          if (!input->Skip(8)) return true;
          Add(repeated || field == nullptr ? kSlotCost : 0);
          break;
        case WireFormatLite::WIRETYPE_FIXED32:
          if (!input->Skip(4)) return true;
          Add(repeated || field == nullptr ? kSlotCost : 0);
          break;
        case WireFormatLite::WIRETYPE_LENGTH_DELIMITED: {
          uint32_t length;
          if (!input->ReadVarint32(&length)) return true;
          if (field != nullptr &&
              field->type() == FieldDescriptor::TYPE_MESSAGE) {
            Add(MessageCost(field->message_type()));
            const CodedInputStream::Limit limit = input->PushLimit(length);
            if (!Walk(input, field->message_type(), depth + 1)) return false;
            if (!input->ConsumedEntireMessage()) return true;
            input->PopLimit(limit);
          } else {
            // A string, a packed array (each byte becomes at most one
            // 8-byte element) or an unknown field.
            const bool packed = field != nullptr && field->is_packable();
            Add(kAllocationCost + kSlotCost +
                (packed ? uint64_t{length} * 8 * 2 : length));
            if (!input->Skip(static_cast<int>(length))) return true;
          }
          break;
        }
        case WireFormatLite::WIRETYPE_START_GROUP:
          if (field != nullptr && field->type() == FieldDescriptor::TYPE_GROUP) {
            Add(MessageCost(field->message_type()));
            if (!Walk(input, field->message_type(), depth + 1)) return false;
          } else {
            Add(kAllocationCost + kSlotCost);
            if (!WireFormatLite::SkipField(input, tag)) return true;
          }
          break;
        default:  // An end-group tag ends this level; anything else fails.
          return true;
      }
      if (cost_ > limit_) return false;
    }
  }

  uint64_t cost() const { return cost_; }

 private:
  void Add(uint64_t bytes) { cost_ += bytes; }

  // A submessage: its object, rounded up as the heap does, and its slot.
  uint64_t MessageCost(const Descriptor* type) {
    if (type == last_type_) return last_cost_;
    auto it = message_costs_.find(type);
    if (it == message_costs_.end()) {
      const Message* prototype = factory_->GetPrototype(type);
      const uint64_t size =
          prototype != nullptr ? prototype->SpaceUsedLong() : 0;
      it = message_costs_
               .emplace(type, (size + 15) / 16 * 16 + kAllocationCost +
                                  kSlotCost)
               .first;
    }
    last_type_ = type;
    last_cost_ = it->second;
    return last_cost_;
  }

  google::protobuf::MessageFactory* const factory_;
  const uint64_t limit_;
  uint64_t cost_ = 0;
  std::unordered_map<const Descriptor*, uint64_t> message_costs_;
  const Descriptor* last_type_ = nullptr;
  uint64_t last_cost_ = 0;
};

// The path of the first required field missing from |message|, which is
// known not to be initialised; empty when none is found.
std::string FirstMissingField(const Message& message) {
  const Descriptor* type = message.GetDescriptor();
  const Reflection* reflection = message.GetReflection();
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    if (field->is_required() && !reflection->HasField(message, field)) {
      return field->name();
    }
  }
  std::vector<const FieldDescriptor*> fields;
  reflection->ListFields(message, &fields);
  for (const FieldDescriptor* field : fields) {
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (!field->is_repeated()) {
      const Message& sub = reflection->GetMessage(message, field);
      if (!sub.IsInitialized()) return field->name() + "." + FirstMissingField(sub);
      continue;
    }
    const int count = reflection->FieldSize(message, field);
    for (int j = 0; j < count; ++j) {
      const Message& sub = reflection->GetRepeatedMessage(message, field, j);
      if (!sub.IsInitialized()) {
        return field->name() + "[" + std::to_string(j) + "]." +
               FirstMissingField(sub);
      }
    }
  }
  return "";
}

}  // namespace

bool ParseWholeMessage(std::string_view bytes, Message* message) {
  message->Clear();
  // Checked before the stream is made: its length is an int.
  if (bytes.size() > kWholeMessageByteLimit) return false;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const int size = static_cast<int>(bytes.size());

  const uint64_t limit = 32 * uint64_t{bytes.size()} + (uint64_t{1} << 20);
  CostWalk walk(*message, limit);
  CodedInputStream walk_input(data, size);
  if (!walk.Walk(&walk_input, message->GetDescriptor(), 0)) {
    GOOGLE_LOG(ERROR) << "Can't parse message of type \""
                      << message->GetTypeName() << "\": its " << bytes.size()
                      << " bytes would take more than " << limit
                      << " bytes of memory";
    return false;
  }

  CodedInputStream input(data, size);
  if (!message->MergePartialFromCodedStream(&input) ||
      !input.ConsumedEntireMessage()) {
    return false;
  }
  if (!message->IsInitialized()) {
    GOOGLE_LOG(ERROR) << "Can't parse message of type \""
                      << message->GetTypeName()
                      << "\" because it is missing required field "
                      << FirstMissingField(*message);
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
