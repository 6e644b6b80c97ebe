#pragma once

namespace meridale {

// Routes Qt's own messages (qDebug, qWarning, QLoggingCategory, ...) into TazelLogger under their
// category's name, so the program keeps one log. TazelLogger::init installs it; installing again
// changes nothing. Messages from other threads are logged on the thread that installed it.
void installQtMessageHandler();

}  // namespace meridale
