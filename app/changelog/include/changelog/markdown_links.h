#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace meridale {

// Links of release notes come from cloud documents: only web pages over https and mail
// addresses are ever opened, never files, scripts or other programs. Answers the link to open,
// none for anything else (a relative link, another scheme, blanks or control characters).
// Never throws.
std::optional<QUrl> openableMarkdownLink(const QString& link);

// Opens `link` with the desktop's URL handler when it is openable; false when it was refused or
// could not be opened.
bool openMarkdownLink(const QString& link);

// Replaces the desktop's URL handler (tests); none restores it.
void setMarkdownLinkOpener(std::function<bool(const QUrl&)> opener);

}  // namespace meridale
