/*
 * Gathers property changes of the Markdown styler into one deferred render, and passes the views'
 * questions about links and sky hours on to plain functions. Each setter ignores an unchanged
 * value; otherwise it stores the value, signals and schedules, and the queued render reads
 * whatever the members hold by then.
 */
#include "changelog_types.h"

#include <QMetaObject>
#include <QTextDocument>

#include <cmath>

#include "changelog/markdown_links.h"
#include "changelog/whats_new.h"

namespace meridale {

void ChangelogMarkdownStyler::setDocument(QQuickTextDocument* document) {
  if (document_ == document) return;
  document_ = document;
  emit changed();
  schedule();
}

void ChangelogMarkdownStyler::setMarkdown(const QString& markdown) {
  if (markdown_ == markdown) return;
  markdown_ = markdown;
  emit changed();
  schedule();
}

void ChangelogMarkdownStyler::setFontFamily(const QString& family) {
  if (style_.fontFamily == family) return;
  style_.fontFamily = family;
  emit changed();
  schedule();
}

void ChangelogMarkdownStyler::setPrimary(const QColor& color) {
  if (style_.primary == color) return;
  style_.primary = color;
  emit changed();
  schedule();
}

void ChangelogMarkdownStyler::setOnSurface(const QColor& color) {
  if (style_.onSurface == color) return;
  style_.onSurface = color;
  emit changed();
  schedule();
}

void ChangelogMarkdownStyler::setSurface(const QColor& color) {
  if (style_.surface == color) return;
  style_.surface = color;
  emit changed();
  schedule();
}

// Bindings set the properties one by one: the note is rendered once they have all arrived.
void ChangelogMarkdownStyler::schedule() {
  if (scheduled_) return;
  scheduled_ = true;
  // With `this` as the context object, Qt drops the queued call if the styler is destroyed first.
  QMetaObject::invokeMethod(
      this, [this] { render(); }, Qt::QueuedConnection);
}

void ChangelogMarkdownStyler::render() {
  // Lowered before the early return: otherwise a render without a document would block all later
  // ones.
  scheduled_ = false;
  if (!document_ || document_->textDocument() == nullptr) return;
  renderMarkdown(*document_->textDocument(), markdown_, style_);
  ++revision_;
  emit rendered();
}

bool ChangelogViews::openLink(const QString& link) const {
  return openMarkdownLink(link);
}

int ChangelogViews::skyHour(const QVariant& dateMs) const {
  bool ok = false;
  const double ms = dateMs.toDouble(&ok);
  // NaN converts to double successfully, so `ok` alone doesn't catch it, and casting a non-finite
  // value to an integer is undefined.
  if (!ok || !std::isfinite(ms)) return whatsNewSkyHour(std::nullopt);
  return whatsNewSkyHour(TimePoint(std::chrono::milliseconds(static_cast<long long>(ms))));
}

}  // namespace meridale
