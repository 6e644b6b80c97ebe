#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickTextDocument>
#include <QString>

#include "changelog/changelog_pages.h"
#include "changelog/markdown_style.h"

namespace meridale {

struct ChangelogsPageStateForeign {
  Q_GADGET
  QML_FOREIGN(meridale::ChangelogsPageState)
  QML_NAMED_ELEMENT(ChangelogsPageState)
};

struct ChangelogDetailStateForeign {
  Q_GADGET
  QML_FOREIGN(meridale::ChangelogDetailState)
  QML_NAMED_ELEMENT(ChangelogDetailState)
};

struct ChangelogEditStateForeign {
  Q_GADGET
  QML_FOREIGN(meridale::ChangelogEditState)
  QML_NAMED_ELEMENT(ChangelogEditState)
};

// Renders a release note's Markdown into a TextEdit's document with the notes' style sheet,
// again whenever the text, the colours or the font change.
class ChangelogMarkdownStyler : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ChangelogMarkdownStyler)
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
  Q_PROPERTY(QString markdown READ markdown WRITE setMarkdown NOTIFY changed)
  Q_PROPERTY(QString fontFamily READ fontFamily WRITE setFontFamily NOTIFY changed)
  Q_PROPERTY(QColor primary READ primary WRITE setPrimary NOTIFY changed)
  Q_PROPERTY(QColor onSurface READ onSurface WRITE setOnSurface NOTIFY changed)
  Q_PROPERTY(QColor surface READ surface WRITE setSurface NOTIFY changed)
  // Rises with every render (tests wait for it).
  Q_PROPERTY(int revision READ revision NOTIFY rendered)

 public:
  using QObject::QObject;

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  QString markdown() const { return markdown_; }
  void setMarkdown(const QString& markdown);
  QString fontFamily() const { return style_.fontFamily; }
  void setFontFamily(const QString& family);
  QColor primary() const { return style_.primary; }
  void setPrimary(const QColor& color);
  QColor onSurface() const { return style_.onSurface; }
  void setOnSurface(const QColor& color);
  QColor surface() const { return style_.surface; }
  void setSurface(const QColor& color);
  int revision() const { return revision_; }

 signals:
  void changed();
  void rendered();

 private:
  void schedule();
  void render();

  QPointer<QQuickTextDocument> document_;
  QString markdown_;
  MarkdownStyleSheet style_;
  bool scheduled_ = false;
  int revision_ = 0;
};

// What the changelog views ask of C++: which links open, and the sheet's sky hour.
class ChangelogViews : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  // Opens an https or mailto link; anything else is refused (false).
  Q_INVOKABLE bool openLink(const QString& link) const;
  // The what's-new sky's hour for a note dated `dateMs` (milliseconds since the epoch; NaN or
  // undefined when undated).
  Q_INVOKABLE int skyHour(const QVariant& dateMs) const;
};

}  // namespace meridale
