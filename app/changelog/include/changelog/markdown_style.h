#pragma once

#include <QColor>
#include <QString>

class QTextDocument;

namespace meridale {

// The Markdown style of release notes, shared by the changelog pages and the what's-new sheet:
// the theme's type scale per element, links in the primary colour, quotes on a surface box,
// tables ruled in the on-surface colour.
struct MarkdownStyleSheet {
  QString fontFamily;
  QColor primary;
  QColor onSurface;
  QColor surface;
};

// Reads `markdown` (GitHub's dialect) into `document` and styles it.
void renderMarkdown(QTextDocument& document, const QString& markdown,
                    const MarkdownStyleSheet& style);

}  // namespace meridale
