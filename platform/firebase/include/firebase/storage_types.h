#pragma once

#include <records/ordered_map.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

namespace meridale {

// A failure of the file storage. `code`: "unauthorized" (403), "unauthenticated" (401),
// "object-not-found" (404), "canceled", "network-request-failed", "invalid-argument",
// "unknown".
class StorageException : public std::runtime_error {
 public:
  StorageException(std::string code, std::string message, int httpStatus = 0);
  const std::string& code() const { return code_; }
  int httpStatus() const { return httpStatus_; }

 private:
  std::string code_;
  int httpStatus_;
};

// What an upload sets on the stored object.
struct SettableMetadata {
  std::string contentType;
  OrderedMap<std::string, std::string> customMetadata;
};

// What the service reports of a stored object.
struct FullMetadata {
  std::string bucket;
  std::string fullPath;
  std::string contentType;
  std::int64_t size = 0;
  OrderedMap<std::string, std::string> customMetadata;
  std::string downloadTokens;  // comma-separated; the first makes the download URL
};

enum class TaskState { running, paused, success, canceled, error };

// One progress event of an upload.
struct TaskSnapshot {
  TaskState state = TaskState::running;
  std::int64_t bytesTransferred = 0;
  std::int64_t totalBytes = 0;
  std::optional<FullMetadata> metadata;  // set on success
};

}  // namespace meridale
