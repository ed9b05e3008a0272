// Test helpers for schema files: compare a file's descriptors with tables
// of its messages, fields and enum values, and messages with their wire
// bytes, defaults and unknown enum numbers.

#ifndef LYRRA_PUBLIC_TESTING_SCHEMA_TEST_UTIL_H_
#define LYRRA_PUBLIC_TESTING_SCHEMA_TEST_UTIL_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace speech::lyrra::testing {

using google::protobuf::Descriptor;
using google::protobuf::EnumDescriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;

constexpr FieldDescriptor::Label kOptional = FieldDescriptor::LABEL_OPTIONAL;
constexpr FieldDescriptor::Label kRequired = FieldDescriptor::LABEL_REQUIRED;
constexpr FieldDescriptor::Label kRepeated = FieldDescriptor::LABEL_REPEATED;

// "0a 01 61" for the bytes 0x0a 0x01 0x61.
inline std::string Hex(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof(buf), out.empty() ? "%02x" : " %02x", c);
    out += buf;
  }
  return out;
}

inline std::string Bytes(const std::string& hex) {
  std::string out;
  std::istringstream in(hex);
  unsigned value;
  while (in >> std::hex >> value) out.push_back(static_cast<char>(value));
  return out;
}

// Scalar type name, or the full name of the message, group or enum type.
inline std::string TypeText(const FieldDescriptor* field) {
  switch (field->type()) {
    case FieldDescriptor::TYPE_MESSAGE:
      return field->message_type()->full_name();
    case FieldDescriptor::TYPE_GROUP:
      return "group " + field->message_type()->full_name();
    case FieldDescriptor::TYPE_ENUM:
      return field->enum_type()->full_name();
    default:
      return field->type_name();
  }
}

inline std::string NumberText(double value) {
  std::ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

// The schema default of a singular scalar field, as text.
inline std::string DefaultText(const FieldDescriptor* field) {
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(field->default_value_int32());
    case FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(field->default_value_int64());
    case FieldDescriptor::CPPTYPE_UINT32:
      return std::to_string(field->default_value_uint32());
    case FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(field->default_value_uint64());
    case FieldDescriptor::CPPTYPE_FLOAT:
      return NumberText(field->default_value_float());
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return NumberText(field->default_value_double());
    case FieldDescriptor::CPPTYPE_BOOL:
      return field->default_value_bool() ? "true" : "false";
    case FieldDescriptor::CPPTYPE_ENUM:
      return field->default_value_enum()->name();
    case FieldDescriptor::CPPTYPE_STRING:
      return field->default_value_string();
    case FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
  return "";
}

// What the generated getter of a singular scalar field returns, as text.
inline std::string ValueText(const Message& message,
                             const FieldDescriptor* field) {
  const auto* r = message.GetReflection();
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(r->GetInt32(message, field));
    case FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(r->GetInt64(message, field));
    case FieldDescriptor::CPPTYPE_UINT32:
      return std::to_string(r->GetUInt32(message, field));
    case FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(r->GetUInt64(message, field));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return NumberText(r->GetFloat(message, field));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return NumberText(r->GetDouble(message, field));
    case FieldDescriptor::CPPTYPE_BOOL:
      return r->GetBool(message, field) ? "true" : "false";
    case FieldDescriptor::CPPTYPE_ENUM:
      return r->GetEnum(message, field)->name();
    case FieldDescriptor::CPPTYPE_STRING:
      return r->GetString(message, field);
    case FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
  return "";
}

// Sets a singular scalar field to a value other than its default.
inline void SetOtherValue(Message* message, const FieldDescriptor* field) {
  const auto* r = message->GetReflection();
  switch (field->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return r->SetInt32(message, field, field->default_value_int32() + 1);
    case FieldDescriptor::CPPTYPE_INT64:
      return r->SetInt64(message, field, field->default_value_int64() + 1);
    case FieldDescriptor::CPPTYPE_UINT32:
      return r->SetUInt32(message, field, field->default_value_uint32() + 1);
    case FieldDescriptor::CPPTYPE_UINT64:
      return r->SetUInt64(message, field, field->default_value_uint64() + 1);
    case FieldDescriptor::CPPTYPE_FLOAT:
      return r->SetFloat(message, field, field->default_value_float() + 1);
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return r->SetDouble(message, field, field->default_value_double() + 1);
    case FieldDescriptor::CPPTYPE_BOOL:
      return r->SetBool(message, field, !field->default_value_bool());
    case FieldDescriptor::CPPTYPE_ENUM: {
      const EnumDescriptor* type = field->enum_type();
      const int other = type->value(0) == field->default_value_enum() ? 1 : 0;
      return r->SetEnum(message, field, type->value(other));
    }
    case FieldDescriptor::CPPTYPE_STRING:
      return r->SetString(message, field, field->default_value_string() + "x");
    case FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
}

// A schema file as registered in the generated pool: its package, its
// imports in order and its top-level messages in order.
inline void ExpectFile(const std::string& path, const std::string& package,
                       const std::vector<std::string>& imports,
                       const std::vector<std::string>& messages) {
  SCOPED_TRACE(path);
  const auto* file =
      google::protobuf::DescriptorPool::generated_pool()->FindFileByName(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->package(), package);
  std::vector<std::string> found_imports;
  for (int i = 0; i < file->dependency_count(); ++i)
    found_imports.push_back(file->dependency(i)->name());
  EXPECT_EQ(found_imports, imports);
  std::vector<std::string> found_messages;
  for (int i = 0; i < file->message_type_count(); ++i)
    found_messages.push_back(file->message_type(i)->name());
  EXPECT_EQ(found_messages, messages);
}

// One row of a message's field table, in declaration order. `declared` is
// the default written in the schema, as DefaultText gives it, or null.
struct FieldRow {
  int number;
  std::string name;
  FieldDescriptor::Label label;
  std::string type;
  const char* declared = nullptr;
  bool packed = false;
};

inline void ExpectFields(const Descriptor* message,
                         const std::vector<FieldRow>& rows) {
  SCOPED_TRACE(message->full_name());
  ASSERT_EQ(message->field_count(), static_cast<int>(rows.size()));
  for (int i = 0; i < message->field_count(); ++i) {
    const FieldDescriptor* field = message->field(i);
    const FieldRow& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(field->number(), row.number);
    EXPECT_EQ(field->name(), row.name);
    EXPECT_EQ(field->label(), row.label);
    EXPECT_EQ(TypeText(field), row.type);
    EXPECT_EQ(field->has_default_value(), row.declared != nullptr);
    if (row.declared != nullptr) {
      EXPECT_EQ(DefaultText(field), row.declared);
    }
    EXPECT_EQ(field->is_packed(), row.packed);
  }
}

inline void ExpectEnum(const EnumDescriptor* type,
                       const std::vector<std::pair<std::string, int>>& rows) {
  SCOPED_TRACE(type->full_name());
  std::vector<std::pair<std::string, int>> found;
  for (int i = 0; i < type->value_count(); ++i)
    found.emplace_back(type->value(i)->name(), type->value(i)->number());
  EXPECT_EQ(found, rows);
}

template <typename T, typename Fill>
std::shared_ptr<const Message> Build(Fill fill) {
  auto message = std::make_shared<T>();
  fill(*message);
  return message;
}

// A message and the bytes it stands for.
struct WireCase {
  std::string name;
  std::shared_ptr<const Message> message;
  std::string hex;
};

// Each message serialises to its bytes, which parse back to it.
inline void ExpectSerializes(const std::vector<WireCase>& cases) {
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.message->SerializeAsString();
    EXPECT_EQ(Hex(bytes), c.hex);
    std::unique_ptr<Message> back(c.message->New());
    ASSERT_TRUE(back->ParseFromString(bytes));
    EXPECT_TRUE(
        google::protobuf::util::MessageDifferencer::Equals(*back, *c.message));
  }
}

// Each byte string parses to its message.
inline void ExpectParses(const std::vector<WireCase>& cases) {
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Message> parsed(c.message->New());
    ASSERT_TRUE(parsed->ParseFromString(Bytes(c.hex)));
    EXPECT_TRUE(
        google::protobuf::util::MessageDifferencer::Equals(*parsed, *c.message))
        << parsed->DebugString();
  }
}

// A singular field and what it reads while unset.
struct DefaultCase {
  const Message* prototype;
  std::string field;
  std::string reads;
};

// Each field reads its default while unset, and again after Clear; a fresh
// message writes nothing.
inline void ExpectDefaults(const std::vector<DefaultCase>& cases) {
  for (const DefaultCase& c : cases) {
    SCOPED_TRACE(c.prototype->GetTypeName() + "." + c.field);
    std::unique_ptr<Message> message(c.prototype->New());
    const FieldDescriptor* field =
        message->GetDescriptor()->FindFieldByName(c.field);
    ASSERT_NE(field, nullptr);
    const auto* r = message->GetReflection();
    EXPECT_FALSE(r->HasField(*message, field));
    EXPECT_EQ(ValueText(*message, field), c.reads);
    EXPECT_EQ(message->ByteSizeLong(), 0u);
    SetOtherValue(message.get(), field);
    EXPECT_TRUE(r->HasField(*message, field));
    EXPECT_NE(ValueText(*message, field), c.reads);
    message->Clear();
    EXPECT_FALSE(r->HasField(*message, field));
    EXPECT_EQ(ValueText(*message, field), c.reads);
  }
}

// Bytes whose enum field carries a number outside its enum.
struct UnknownEnumCase {
  const Message* prototype;
  std::string field;
  std::string hex;
  uint64_t kept;            // the varint kept among the unknown fields
  std::string written_hex;  // what the parsed message writes
};

// The number is not stored: the field stays unset and reads its default,
// and the varint is kept under the field's number and written out again.
inline void ExpectUnknownEnums(const std::vector<UnknownEnumCase>& cases) {
  for (const UnknownEnumCase& c : cases) {
    SCOPED_TRACE(c.prototype->GetTypeName() + "." + c.field + " <- " + c.hex);
    std::unique_ptr<Message> message(c.prototype->New());
    ASSERT_TRUE(message->ParsePartialFromString(Bytes(c.hex)));
    const FieldDescriptor* field =
        message->GetDescriptor()->FindFieldByName(c.field);
    ASSERT_NE(field, nullptr);
    const auto* r = message->GetReflection();
    EXPECT_FALSE(r->HasField(*message, field));
    EXPECT_EQ(ValueText(*message, field), DefaultText(field));
    const auto& unknown = r->GetUnknownFields(*message);
    ASSERT_EQ(unknown.field_count(), 1);
    EXPECT_EQ(unknown.field(0).number(), field->number());
    ASSERT_EQ(unknown.field(0).type(),
              google::protobuf::UnknownField::TYPE_VARINT);
    EXPECT_EQ(unknown.field(0).varint(), c.kept);
    EXPECT_EQ(Hex(message->SerializePartialAsString()), c.written_hex);
  }
}

// A message and whether it is complete; an incomplete one names its
// missing fields with their paths, fails a full parse of its bytes and
// survives a partial one.
struct InitCase {
  std::string name;
  std::shared_ptr<const Message> message;
  std::string missing;  // empty for a complete message
};

inline void ExpectInitialization(const std::vector<InitCase>& cases) {
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.message->IsInitialized(), c.missing.empty());
    EXPECT_EQ(c.message->InitializationErrorString(), c.missing);
    const std::string bytes = c.message->SerializePartialAsString();
    std::unique_ptr<Message> parsed(c.message->New());
    EXPECT_EQ(parsed->ParseFromString(bytes), c.missing.empty());
    ASSERT_TRUE(parsed->ParsePartialFromString(bytes));
    EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*parsed,
                                                                   *c.message));
  }
}

}  // namespace speech::lyrra::testing

#endif  // LYRRA_PUBLIC_TESTING_SCHEMA_TEST_UTIL_H_
