#include "records/shared_reads.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace meridale {

namespace {

// Enough for the distinct values a board of records has in common; past it, values are made
// anew as outside a bulk read.
constexpr std::size_t kKeptValues = 32;

struct Kept {
  const void* kind;
  std::string form;
  std::shared_ptr<const void> value;
};

struct OpenReads {
  std::size_t depth = 0;
  std::vector<Kept> kept;
};

thread_local OpenReads openReads;

}  // namespace

SharedReads::SharedReads() noexcept {
  ++openReads.depth;
}

SharedReads::~SharedReads() {
  if (--openReads.depth == 0) openReads.kept.clear();
}

bool SharedReads::open() noexcept {
  return openReads.depth > 0;
}

std::shared_ptr<const void> SharedReads::find(const void* kind, std::string_view form) {
  if (openReads.depth == 0) return nullptr;
  for (const Kept& kept : openReads.kept) {
    if (kept.kind == kind && kept.form == form) return kept.value;
  }
  return nullptr;
}

void SharedReads::keep(const void* kind, std::string_view form, std::shared_ptr<const void> value) {
  if (openReads.depth == 0 || openReads.kept.size() >= kKeptValues) return;
  openReads.kept.push_back({kind, std::string(form), std::move(value)});
}

}  // namespace meridale
