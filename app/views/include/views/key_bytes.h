#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QVarLengthArray>

namespace meridale {

// A cache key's bytes gathered in place and made one QByteArray at the end: a key takes dozens
// of values, and each append to a QByteArray is a call of its own.
class KeyBytes {
 public:
  KeyBytes() = default;
  explicit KeyBytes(QByteArrayView start) { add(start.data(), start.size()); }

  void add(const void* data, qsizetype size) {
    bytes_.append(static_cast<const char*>(data), size);
  }
  void add(char c) { bytes_.append(c); }
  // A value's own bytes.
  template <typename T>
  void addRaw(const T& value) {
    add(&value, sizeof value);
  }

  QByteArray bytes() const { return QByteArray(bytes_.constData(), bytes_.size()); }
  void appendTo(QByteArray& key) const { key.append(bytes_.constData(), bytes_.size()); }

 private:
  QVarLengthArray<char, 1024> bytes_;
};

}  // namespace meridale
