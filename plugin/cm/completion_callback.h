// Completion callbacks of the platform's asynchronous operations.
//
//   class Loader {
//     cm::CompletionCallbackFactory<Loader> factory_{this};
//     void Start() { io_.Read(0, buffer, n, factory_.NewCallback(&Loader::OnRead, 7)); }
//     void OnRead(int32_t result, int record) { ... }
//   };
//
// A callback made by a factory does nothing once its factory is destroyed,
// so completions that arrive after their object is gone are dropped. The
// factory may be used and destroyed from any thread.

#ifndef PLUGIN_CM_COMPLETION_CALLBACK_H_
#define PLUGIN_CM_COMPLETION_CALLBACK_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace cm {

class CompletionCallback {
 public:
  CompletionCallback() = default;
  explicit CompletionCallback(std::function<void(int32_t)> function)
      : function_(std::move(function)) {}

  bool IsNull() const { return !function_; }
  // Calls the function with `result`; nothing for a null callback.
  void Run(int32_t result) const {
    if (function_) function_(result);
  }

 private:
  std::function<void(int32_t)> function_;
};

template <typename T>
class CompletionCallbackFactory {
 public:
  explicit CompletionCallbackFactory(T* object)
      : target_(std::make_shared<Target>(object)) {}
  ~CompletionCallbackFactory() {
    std::lock_guard<std::mutex> lock(target_->mutex);
    target_->object = nullptr;
  }
  CompletionCallbackFactory(const CompletionCallbackFactory&) = delete;
  CompletionCallbackFactory& operator=(const CompletionCallbackFactory&) =
      delete;

  // A callback that calls (object->*method)(result, extra...) while the
  // factory lives.
  template <typename... Params, typename... Args>
  CompletionCallback NewCallback(void (T::*method)(int32_t, Params...),
                                 Args... extra) {
    std::shared_ptr<Target> target = target_;
    return CompletionCallback([target, method, extra...](int32_t result) {
      T* object;
      {
        std::lock_guard<std::mutex> lock(target->mutex);
        object = target->object;
      }
      if (object != nullptr) (object->*method)(result, extra...);
    });
  }

 private:
  struct Target {
    explicit Target(T* o) : object(o) {}
    std::mutex mutex;
    T* object;
  };
  std::shared_ptr<Target> target_;
};

}  // namespace cm

#endif  // PLUGIN_CM_COMPLETION_CALLBACK_H_
