/*
 * Implements a status whose message lives in a shared, mutex-guarded, reference-counted Rep. The
 * constructors create the Rep with count 1, copying and assignment take a reference through Ref,
 * and the destructor and assignment drop one through Unref, which deletes the Rep when the last
 * reference goes.
 */
#include "base/status.h"

#include <ostream>

Status::Status(int32_t code, const std::string& message)
    : code_(code), rep_(new Rep) {
  rep_->message.reset(new std::string(message));
}

Status::Status(int32_t code, const char* message)
    : code_(code), rep_(new Rep) {
  if (message != nullptr) rep_->message.reset(new std::string(message));
}

Status::Status(const Status& other)
    : code_(other.code_), rep_(Ref(other.rep_)) {}

// Taking the new reference before dropping the old keeps the Rep alive when both sides share it,
// as in self-assignment; in the reverse order the count could reach zero and delete it first.
Status& Status::operator=(const Status& other) {
  Rep* old = rep_;
  rep_ = Ref(other.rep_);
  code_ = other.code_;
  Unref(old);
  return *this;
}

Status::~Status() { Unref(rep_); }

const char* Status::message() const {
  if (rep_ == nullptr || rep_->message == nullptr) return "";
  return rep_->message->c_str();
}

Status::Rep* Status::Ref(Rep* rep) {
  if (rep != nullptr) {
    std::lock_guard<std::mutex> lock(rep->mutex);
    ++rep->count;
  }
  return rep;
}

void Status::Unref(Rep* rep) {
  if (rep == nullptr) return;
  bool last;
  {
    std::lock_guard<std::mutex> lock(rep->mutex);
    last = --rep->count == 0;
  }
  // Deletion waits until the lock_guard's scope has ended, because the mutex it held lives inside
  // the Rep.
  if (last) delete rep;
}

std::ostream& operator<<(std::ostream& out, const Status& status) {
  // The sign of the code alone picks the word, so 0 and positive codes print as Success.
  out << "*** " << (status.code_ >= 0 ? "Success" : "Error") << " status "
      << status.code_;
  if (status.rep_ != nullptr) {
    out << ": "
        << (status.rep_->message != nullptr ? status.rep_->message->c_str()
                                            : "<no msg>");
  }
  return out << " ***\n";
}
