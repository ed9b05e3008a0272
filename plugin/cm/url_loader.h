// URL requests and loaders. The host has no network: a "file://" URL reads
// the local file after the scheme, and a URL under one of the host's
// configured prefixes reads the file at the rest of the URL below the
// prefix's directory (see host_config.h). A URL that maps to nothing fails
// to open; one that maps to a missing file answers status 404.

#ifndef PLUGIN_CM_URL_LOADER_H_
#define PLUGIN_CM_URL_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "plugin/cm/completion_callback.h"
#include "plugin/cm/module.h"
#include "plugin/cm/var.h"

namespace cm {

class URLRequestInfo {
 public:
  enum Property : int32_t {
    kPropertyUrl = 0,
    kPropertyMethod = 1,
    kPropertyRecordDownloadProgress = 5,
    kPropertyAllowCrossOriginRequests = 8,
  };

  URLRequestInfo() = default;
  explicit URLRequestInfo(InstanceHandle instance);

  // False for an unknown property or a value of the wrong kind.
  bool SetProperty(int32_t property, const Var& value);

  const std::string& url() const { return url_; }
  const std::string& method() const { return method_; }

 private:
  std::string url_;
  std::string method_ = "GET";
};

class URLResponseInfo {
 public:
  URLResponseInfo() = default;
  explicit URLResponseInfo(int32_t status_code) : status_code_(status_code) {}
  // The HTTP status; 0 before a response arrived.
  int32_t status_code() const { return status_code_; }

 private:
  int32_t status_code_ = 0;
};

class URLLoader {
 public:
  URLLoader();
  explicit URLLoader(InstanceHandle instance);
  ~URLLoader();
  URLLoader(URLLoader&& other) noexcept;
  URLLoader& operator=(URLLoader&& other) noexcept;

  // Completes with kOk once the response headers arrived (whatever the
  // status), kErrorFailed when no response comes.
  int32_t Open(const URLRequestInfo& request,
               const CompletionCallback& callback);
  URLResponseInfo GetResponseInfo() const;
  // Reads up to `count` bytes of the body into `buffer`. May finish at once,
  // returning the positive count read without running `callback`; otherwise
  // returns kOkCompletionPending and completes with the count, 0 at the end
  // of the body, or an error. `buffer` must stay valid until then.
  int32_t ReadResponseBody(char* buffer, int32_t count,
                           const CompletionCallback& callback);

 private:
  class Body;
  std::unique_ptr<Body> body_;
};

// The local file a URL maps to under the host's configuration; empty when
// it maps to none. Exposed for tests.
std::string MapUrlToLocalPath(const std::string& url);

}  // namespace cm

#endif  // PLUGIN_CM_URL_LOADER_H_
