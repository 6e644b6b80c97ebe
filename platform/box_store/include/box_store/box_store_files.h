#pragma once

#include <QString>

namespace meridale {

// Moves a closed store's database file and the SQLite files beside it (`-wal`, `-shm`,
// `-journal`) from `from` to `to`, creating the folder of `to` (private to the user). All or
// nothing: nothing is done when `to` or a file beside it exists already, and when a move fails
// the files moved so far go back, so the store stays whole where it was. Gives whether the store
// now lives at `to`; `error` tells why not.
bool moveBoxStoreFiles(const QString& from, const QString& to, QString* error = nullptr);

// Where the program keeps its box store (the window program and its background part alike):
// boxes.sqlite in the application's data folder, made private to the user. A store an earlier
// release kept in the folder "Meridale" of the user's documents moves there whole the first
// time; when it cannot be moved it stays, and is used, where it is.
QString programBoxStorePath();

}  // namespace meridale
