#include "gen2/arch/whole_message.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/unknown_field_set.h>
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

// What the parse allocates, as upper bounds of its peak on a 64-bit heap: a
// block costs its size rounded up to 16 bytes and 16 of bookkeeping, and an
// array grown by doubling peaks at three times its elements (the old array
// and the new one, twice as long, while it is copied).
constexpr uint64_t kGrowthPeak = 3;

constexpr uint64_t HeapCost(uint64_t bytes) {
  return (bytes + 15) / 16 * 16 + 16;
}

// A repeated string's or message's slot in its array of pointers.
constexpr uint64_t kPointerSlotCost = kGrowthPeak * sizeof(void*);
// A field the parser keeps as unknown: its entry in its message's set, and
// that set, made for the first one.
constexpr uint64_t kUnknownFieldCost =
    kGrowthPeak * sizeof(google::protobuf::UnknownField);
constexpr uint64_t kUnknownSetCost =
    HeapCost(sizeof(void*) + sizeof(google::protobuf::UnknownFieldSet));
// An extension's entry in its message's table (a number and a 24-byte
// record) and the array that holds a repeated one.
constexpr uint64_t kExtensionCost = kGrowthPeak * 32 + HeapCost(32);

// A string: its object, and its characters when they do not fit inside it.
uint64_t StringCost(uint64_t length) {
  static const size_t inline_chars = std::string().capacity();
  return HeapCost(sizeof(std::string)) +
         (length > inline_chars ? HeapCost(length + 1) : 0);
}

// The bytes of one element of a repeated scalar field.
uint64_t ElementSize(const FieldDescriptor& field) {
  switch (field.cpp_type()) {
    case FieldDescriptor::CPPTYPE_BOOL:
      return 1;
    case FieldDescriptor::CPPTYPE_INT32:
    case FieldDescriptor::CPPTYPE_UINT32:
    case FieldDescriptor::CPPTYPE_FLOAT:
    case FieldDescriptor::CPPTYPE_ENUM:
      return 4;
    default:
      return 8;
  }
}

// Whether the parser takes a field of |wire_type| as |field|: in its own
// wire type, or packed when it is packable. Any other is an unknown field.
bool TakesWireType(const FieldDescriptor& field,
                   WireFormatLite::WireType wire_type) {
  return WireFormatLite::WireTypeForFieldType(
             static_cast<WireFormatLite::FieldType>(field.type())) ==
             wire_type ||
         (field.is_packable() &&
          wire_type == WireFormatLite::WIRETYPE_LENGTH_DELIMITED);
}

// Adds up, over the wire form, an upper bound of the memory the parse
// allocates: every submessage, string, repeated element, extension and
// unknown field it will build.
class CostWalk {
 public:
  CostWalk(const Message& root, uint64_t limit)
      : factory_(root.GetReflection()->GetMessageFactory()), limit_(limit) {}

  // Adds up the fields of one message of |type| (null: an unknown group's)
  // up to its end. False when the walk stops early: at input the parse
  // stops at too, or once the cost passed the limit.
  bool Walk(CodedInputStream* input, const Descriptor* type, int depth) {
    if (depth > kMaxDepth) return true;
    // An unknown group's set is counted with the group.
    bool has_unknown_set = type == nullptr;
    const auto add_unknown = [&](uint64_t bytes) {
      if (!has_unknown_set) Add(kUnknownSetCost);
      has_unknown_set = true;
      Add(kUnknownFieldCost + bytes);
    };
    // Fields mostly repeat: what the last tag stands for is kept.
    uint32_t last_tag = 0;
    const FieldDescriptor* known = nullptr;  // null: kept as unknown
    const Descriptor* sub_type = nullptr;    // a submessage's or group's
    uint64_t sub_cost = 0;
    for (;;) {
      const uint32_t tag = input->ReadTag();
      if (tag == 0) return true;
      const WireFormatLite::WireType wire_type =
          WireFormatLite::GetTagWireType(tag);
      // Ends this level; the caller checks it is the right one.
      if (wire_type == WireFormatLite::WIRETYPE_END_GROUP) return true;
      if (tag != last_tag) {
        last_tag = tag;
        const FieldDescriptor* field = FindField(
            type, static_cast<int>(WireFormatLite::GetTagFieldNumber(tag)));
        if (field != nullptr && field->is_extension()) Add(kExtensionCost);
        known = field != nullptr && TakesWireType(*field, wire_type) ? field
                                                                     : nullptr;
        sub_type = known != nullptr ? known->message_type() : nullptr;
        sub_cost = sub_type != nullptr ? MessageCost(*known) : 0;
      }
      switch (wire_type) {
        case WireFormatLite::WIRETYPE_VARINT: {
          uint64_t value;
          if (!input->ReadVarint64(&value)) return false;
          AddScalar(known, value, add_unknown);
          break;
        }
        case WireFormatLite::WIRETYPE_FIXED64:
        case WireFormatLite::WIRETYPE_FIXED32:
          if (!input->Skip(wire_type == WireFormatLite::WIRETYPE_FIXED64 ? 8
                                                                        : 4)) {
            return false;
          }
          AddScalar(known, 0, add_unknown);
          break;
        case WireFormatLite::WIRETYPE_LENGTH_DELIMITED: {
          uint32_t length;
          if (!input->ReadVarint32(&length)) return false;
          if (sub_type != nullptr) {
            Add(sub_cost);
            const CodedInputStream::Limit limit = input->PushLimit(length);
            if (!Walk(input, sub_type, depth + 1) ||
                !input->ConsumedEntireMessage()) {
              return false;
            }
            input->PopLimit(limit);
          } else if (!WalkDelimited(input, known, length, add_unknown)) {
            return false;
          }
          break;
        }
        case WireFormatLite::WIRETYPE_START_GROUP:
          if (sub_type != nullptr) {
            Add(sub_cost);
            if (!Walk(input, sub_type, depth + 1)) return false;
          } else {
            add_unknown(HeapCost(sizeof(google::protobuf::UnknownFieldSet)));
            if (!Walk(input, nullptr, depth + 1)) return false;
          }
          // The group ends with its own end-group tag (wire type 4, not 3).
          if (!input->LastTagWas(tag + 1)) return false;
          break;
        default:  // Wire types 6 and 7: the parse fails.
          return false;
      }
      if (over_limit()) return false;
    }
  }

  bool over_limit() const { return cost_ > limit_; }

 private:
  void Add(uint64_t bytes) { cost_ += bytes; }

  // The field of |type| (or its extension) numbered |number|; null for an
  // unknown group's fields and numbers the type does not know.
  static const FieldDescriptor* FindField(const Descriptor* type,
                                          int number) {
    if (type == nullptr) return nullptr;
    const FieldDescriptor* field = type->FindFieldByNumber(number);
    if (field == nullptr && type->IsExtensionNumber(number)) {
      field = type->file()->pool()->FindExtensionByNumber(type, number);
    }
    return field;
  }

  // A scalar costs nothing beyond its message unless it is a repeated
  // element, or an enum value the enum lacks, which is kept as unknown.
  template <typename AddUnknown>
  void AddScalar(const FieldDescriptor* field, uint64_t value,
                 const AddUnknown& add_unknown) {
    if (field == nullptr ||
        (field->enum_type() != nullptr &&
         field->enum_type()->FindValueByNumber(static_cast<int>(value)) ==
             nullptr)) {
      add_unknown(0);
    } else if (field->is_repeated()) {
      Add(kGrowthPeak * ElementSize(*field));
    }
  }

  // A length-delimited field of |length| bytes other than a submessage,
  // left behind: a string, a packed array or an unknown field.
  template <typename AddUnknown>
  bool WalkDelimited(CodedInputStream* input, const FieldDescriptor* field,
                     uint32_t length, const AddUnknown& add_unknown) {
    if (field != nullptr && field->is_packable()) {
      return WalkPacked(input, *field, length, add_unknown);
    }
    if (field != nullptr) {
      Add(StringCost(length) + (field->is_repeated() ? kPointerSlotCost : 0));
    } else {
      add_unknown(StringCost(length));
    }
    return input->Skip(static_cast<int>(length));
  }

  // A packed array of |length| bytes, left behind. Each element takes at
  // least one byte (a varint) or its fixed size; enum values are read, as
  // the ones the enum lacks are kept as unknown.
  template <typename AddUnknown>
  bool WalkPacked(CodedInputStream* input, const FieldDescriptor& field,
                  uint32_t length, const AddUnknown& add_unknown) {
    if (field.enum_type() == nullptr) {
      const WireFormatLite::WireType element_type =
          WireFormatLite::WireTypeForFieldType(
              static_cast<WireFormatLite::FieldType>(field.type()));
      const uint64_t elements =
          element_type == WireFormatLite::WIRETYPE_FIXED64   ? length / 8
          : element_type == WireFormatLite::WIRETYPE_FIXED32 ? length / 4
                                                             : length;
      Add(HeapCost(0) + kGrowthPeak * elements * ElementSize(field));
      return input->Skip(static_cast<int>(length));
    }
    const CodedInputStream::Limit limit = input->PushLimit(length);
    while (input->BytesUntilLimit() > 0) {
      uint64_t value;
      if (!input->ReadVarint64(&value)) return false;
      AddScalar(&field, value, add_unknown);
      if (over_limit()) return false;
    }
    input->PopLimit(limit);
    return true;
  }

  // A submessage: its object, and its slot when it is repeated.
  uint64_t MessageCost(const FieldDescriptor& field) {
    const Descriptor* type = field.message_type();
    auto it = message_costs_.find(type);
    if (it == message_costs_.end()) {
      const Message* prototype = factory_->GetPrototype(type);
      const uint64_t size =
          prototype != nullptr ? prototype->SpaceUsedLong() : 0;
      it = message_costs_.emplace(type, HeapCost(size)).first;
    }
    return it->second + (field.is_repeated() ? kPointerSlotCost : 0);
  }

  google::protobuf::MessageFactory* const factory_;
  const uint64_t limit_;
  uint64_t cost_ = 0;
  std::unordered_map<const Descriptor*, uint64_t> message_costs_;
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
  if (bytes.size() > kWholeMessageByteLimit) {
    GOOGLE_LOG(ERROR) << "Can't parse message of type \""
                      << message->GetTypeName() << "\": its " << bytes.size()
                      << " bytes are more than " << kWholeMessageByteLimit;
    return false;
  }
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const int size = static_cast<int>(bytes.size());

  const uint64_t limit = 32 * uint64_t{bytes.size()} + (uint64_t{1} << 20);
  CostWalk walk(*message, limit);
  CodedInputStream walk_input(data, size);
  walk.Walk(&walk_input, message->GetDescriptor(), 0);
  if (walk.over_limit()) {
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
