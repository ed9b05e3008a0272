/*
 * Serves URL requests from local files. MapUrlToLocalPath turns a URL into a path, Body opens that
 * file and streams it, and URLLoader wraps a Body behind the asynchronous open and read calls.
 * Host fault switches, looked up per URL, can fail the open, answer a 500 page, or make the body
 * truncated, overlong, short-read or failing. Completions go through CompleteLoad, which posts the
 * callback to the main loop, so a callback never runs inside the call that started it; reads with
 * data alternate between returning at once and completing later.
 */
#include "plugin/cm/url_loader.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "plugin/cm/file_system.h"
#include "plugin/cm/host_config.h"
#include "plugin/cm/main_loop.h"
#include "plugin/cm/result_codes.h"

namespace cm {

namespace {

constexpr int32_t kShortReadLoadBytes = 1000;
constexpr char kErrorPage[] = "<html><body>500 Internal Server Error</body></html>\n";
constexpr char kNotFoundPage[] = "<html><body>404 Not Found</body></html>\n";

// Returns pending even when the result is already known, so callers always wait for the callback;
// the callback is copied into the task because the task runs after this call returns.
int32_t CompleteLoad(const CompletionCallback& callback, int32_t result) {
  MainLoop::Get().PostTask([callback, result] { callback.Run(result); });
  return kOkCompletionPending;
}

}  // namespace

std::string MapUrlToLocalPath(const std::string& url) {
  static const char kFileScheme[] = "file://";
  if (url.compare(0, sizeof(kFileScheme) - 1, kFileScheme) == 0) {
    return url.substr(sizeof(kFileScheme) - 1);
  }
  for (const auto& [prefix, directory] : GetHostConfig().url_prefixes) {
    // An empty prefix would match every URL, so it is skipped; the first matching prefix in
    // url_prefixes' order wins.
    if (prefix.empty() || url.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = url.substr(prefix.size());
    if (rest.empty() || rest[0] != '/') rest = "/" + rest;
    // The server serves only below its directory.
    if (!IsConfinedPath(rest)) return "";
    return directory + rest;
  }
  return "";
}

URLRequestInfo::URLRequestInfo(InstanceHandle) {}

bool URLRequestInfo::SetProperty(int32_t property, const Var& value) {
  switch (property) {
    case kPropertyUrl:
      if (!value.is_string()) return false;
      url_ = value.AsString();
      return true;
    case kPropertyMethod:
      if (!value.is_string()) return false;
      method_ = value.AsString();
      return true;
    case kPropertyRecordDownloadProgress:
    case kPropertyAllowCrossOriginRequests:
      return true;
    default:
      return false;
  }
}

// The response of one request: a status and a body streamed from a local
// file (or a fixed error page), shaped by the fault switches.
class URLLoader::Body {
 public:
  ~Body() {
    if (fd_ >= 0) close(fd_);
  }

  int32_t Open(const URLRequestInfo& request) {
    const HostConfig& host = GetHostConfig();
    const std::string& url = request.url();
    // Only GET is served; any other method, like the url_open fault, fails the open with no
    // response at all.
    if (host.HasFault("url_open", url) || request.method() != "GET") {
      return kErrorFailed;
    }
    const std::string path = MapUrlToLocalPath(url);
    if (path.empty()) return kErrorFailed;
    // Checked after mapping, so the 500 page still requires a URL that maps to a path.
    if (host.HasFault("http_500", url)) {
      status_ = 500;
      page_ = kErrorPage;
      return kOk;
    }
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    // A missing file, a failed stat or a non-regular file such as a directory answers 404 with a
    // fixed page instead of failing the open.
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      status_ = 404;
      page_ = kNotFoundPage;
      return kOk;
    }
    status_ = 200;
    size_ = info.st_size;
    // Halves the bytes served; e.g. a 1001-byte file serves 500.
    if (host.HasFault("truncated", url)) size_ /= 2;
    overlong_ = host.HasFault("overlong", url);
    short_reads_ = host.HasFault("short_read", url);
    read_error_ = host.HasFault("read_error", url);
    return kOk;
  }

  int32_t status() const { return status_; }

  // The next piece of the body: a count, 0 at the end, or an error.
  int32_t Read(char* buffer, int32_t count) {
    if (count <= 0) return count == 0 ? 0 : kErrorBadArgument;
    if (short_reads_) count = std::min(count, kShortReadLoadBytes);
    if (fd_ < 0) {
      // With no open file the fixed page is copied from memory, at most what is left of it.
      const int32_t n = std::min<int64_t>(count, page_.size() - position_);
      std::memcpy(buffer, page_.data() + position_, n);
      position_ += n;
      return n;
    }
    // Lets the first read succeed and fails every read once some data has been served.
    if (read_error_ && position_ > 0) return kErrorFailed;
    if (position_ >= size_) {
      // The overlong fault pads past the end with 'x' bytes on every call, so such a body never
      // reports its end.
      if (!overlong_) return 0;
      std::memset(buffer, 'x', count);
      position_ += count;
      return count;
    }
    const int32_t wanted = std::min<int64_t>(count, size_ - position_);
    const ssize_t n = pread(fd_, buffer, wanted, position_);
    if (n < 0) return kErrorFailed;
    if (n == 0) return kErrorFailed;  // the file shrank under us
    position_ += n;
    return static_cast<int32_t>(n);
  }

  // Alternates between finishing at once and completing later, so that
  // callers meet both.
  bool NextReadIsImmediate() { return (reads_++ % 2) == 0; }

 private:
  int fd_ = -1;
  int32_t status_ = 0;
  std::string page_;
  int64_t size_ = 0;
  int64_t position_ = 0;
  bool overlong_ = false;
  bool short_reads_ = false;
  bool read_error_ = false;
  uint64_t reads_ = 0;
};

URLLoader::URLLoader() = default;
URLLoader::URLLoader(InstanceHandle) {}
URLLoader::~URLLoader() = default;
URLLoader::URLLoader(URLLoader&& other) noexcept = default;
URLLoader& URLLoader::operator=(URLLoader&& other) noexcept = default;

int32_t URLLoader::Open(const URLRequestInfo& request,
                        const CompletionCallback& callback) {
  body_ = std::make_unique<Body>();
  const int32_t result = body_->Open(request);
  // A failed open drops the Body, so GetResponseInfo then reports status 0 and reads fail.
  if (result != kOk) body_.reset();
  return CompleteLoad(callback, result);
}

URLResponseInfo URLLoader::GetResponseInfo() const {
  return URLResponseInfo(body_ == nullptr ? 0 : body_->status());
}

int32_t URLLoader::ReadResponseBody(char* buffer, int32_t count,
                                    const CompletionCallback& callback) {
  if (body_ == nullptr || buffer == nullptr) {
    return CompleteLoad(callback, kErrorFailed);
  }
  const int32_t result = body_->Read(buffer, count);
  // Only a positive count may return at once; 0 and errors always go through the callback. reads_
  // advances only on positive results, so the 1st, 3rd, 5th... reads with data return directly.
  if (result > 0 && body_->NextReadIsImmediate()) return result;
  return CompleteLoad(callback, result);
}

}  // namespace cm
