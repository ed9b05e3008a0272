// Status: a result code (negative means error) with an optional message
// shared between copies through a reference-counted representation.

#ifndef BASE_STATUS_H_
#define BASE_STATUS_H_

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

class Status {
 public:
  // Success without a representation.
  Status() : code_(0), rep_(nullptr) {}
  Status(int32_t code, const std::string& message);
  // A null message gives a representation without a message.
  Status(int32_t code, const char* message);
  Status(const Status& other);
  Status& operator=(const Status& other);
  ~Status();

  int32_t code() const { return code_; }
  bool ok() const { return code_ >= 0; }
  // The message, or "" when there is none.
  const char* message() const;

  // "*** Success status 0 ***\n", "*** Error status -2: m ***\n", with
  // "<no msg>" for a representation without a message.
  friend std::ostream& operator<<(std::ostream& out, const Status& status);

 private:
  // The count may change on several threads at once, under the mutex.
  struct Rep {
    int32_t count = 1;
    std::mutex mutex;
    std::unique_ptr<std::string> message;
  };

  static Rep* Ref(Rep* rep);
  static void Unref(Rep* rep);

  int32_t code_;
  Rep* rep_;
};

#endif  // BASE_STATUS_H_
