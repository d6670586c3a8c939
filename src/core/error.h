// Errors as values: a Korean message for the user, a kind that code can test
// instead of the text, and optionally the error that caused it. Result<T>
// carries either a value or an Error.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace quarvel {

// What went wrong, for code that must tell failures apart (a cancel is not
// shown as a failure, a missing file is offered again ...). Names are stable:
// they reach the page as "kind".
enum class ErrorKind {
  kFailed,     // "failed": anything else
  kCancelled,  // "cancelled": the user or the program stopped the work
  kNotFound,   // "notFound": a file or folder that is not there
  kNotPdf,     // "notPdf": a file that cannot be read as a PDF
  kBusy,       // "busy": the same work is already running
  kNetwork,    // "network": the connection failed
  kTooLarge,   // "tooLarge": more data than allowed
};

inline const char* ErrorKindName(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::kCancelled: return "cancelled";
    case ErrorKind::kNotFound: return "notFound";
    case ErrorKind::kNotPdf: return "notPdf";
    case ErrorKind::kBusy: return "busy";
    case ErrorKind::kNetwork: return "network";
    case ErrorKind::kTooLarge: return "tooLarge";
    case ErrorKind::kFailed: break;
  }
  return "failed";
}

class Error {
 public:
  Error() = default;
  // The kind is the cause's: a wrapped cancel stays a cancel.
  explicit Error(std::string message, std::shared_ptr<const Error> cause = nullptr)
      : message_(std::move(message)),
        kind_(cause ? cause->kind() : ErrorKind::kFailed),
        cause_(std::move(cause)) {}
  Error(ErrorKind kind, std::string message, std::shared_ptr<const Error> cause = nullptr)
      : message_(std::move(message)), kind_(kind), cause_(std::move(cause)) {}

  // The full text shown to the user (already includes the cause's text where
  // the message was built with "%w").
  const std::string& message() const { return message_; }
  // The underlying error kept by "%w", or nullptr.
  const Error* cause() const { return cause_.get(); }
  ErrorKind kind() const { return kind_; }
  bool Is(ErrorKind kind) const { return kind_ == kind; }
  // The same error with another kind.
  Error WithKind(ErrorKind kind) const {
    Error e = *this;
    e.kind_ = kind;
    return e;
  }

 private:
  std::string message_;
  ErrorKind kind_ = ErrorKind::kFailed;
  std::shared_ptr<const Error> cause_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, Error> v_;
};

// Success or an error, for operations without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::make_shared<Error>(std::move(error))) {}  // NOLINT

  static Status Ok() { return Status(); }
  bool ok() const { return error_ == nullptr; }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::shared_ptr<const Error> error_;
};

}  // namespace quarvel
