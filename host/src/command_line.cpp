#include "host/command_line.h"

#include <QStringDecoder>

namespace meridale {

namespace {
bool isValidUtf8(const char* text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = decoder.decode(QByteArrayView(text));
  return !decoder.hasError();
}
}  // namespace

std::vector<std::string> commandLineArgumentsUtf8(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && argv != nullptr; ++i) {
    const char* argument = argv[i];
    arguments.emplace_back(argument != nullptr && isValidUtf8(argument) ? argument : "");
  }
  return arguments;
}

}  // namespace meridale
