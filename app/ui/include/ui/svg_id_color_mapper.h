#pragma once

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace meridale {

// Recolours SVG elements by id: the fill and stroke of an element whose id is mapped take the
// mapped colour, whether they are attributes or properties of its style. Other colours
// (gradient stops among them), "none" and url(...) references stay as they are.
class SvgIdColorMapper {
 public:
  SvgIdColorMapper() = default;
  explicit SvgIdColorMapper(QHash<QString, QColor> colors) : colors_(std::move(colors)) {}

  // The colour the element's attribute gets: the mapped one for "fill" and "stroke" of a mapped
  // id, else `color` unchanged.
  QColor substitute(const std::optional<QString>& id, const QString& elementName,
                    const QString& attributeName, const QColor& color) const;

  struct Result {
    QByteArray svg;
    QString error;  // empty when the document was read whole
  };
  // The document with the mapped colours written in, ready for QSvgRenderer.
  Result apply(const QByteArray& svg) const;

 private:
  QHash<QString, QColor> colors_;
};

// An SVG drawn to fit the item, with `colors` (id → colour) mapped in first. A malformed
// document draws nothing and says why in `error`.
class TazelSvg : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY changed)
  Q_PROPERTY(QVariantMap colors READ colors WRITE setColors NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)

 public:
  explicit TazelSvg(QQuickItem* parent = nullptr);

  QUrl source() const { return source_; }
  void setSource(const QUrl& source);
  QVariantMap colors() const { return colors_; }
  void setColors(const QVariantMap& colors);
  QString error() const { return error_; }
  // The document itself instead of a file.
  void setData(const QByteArray& svg);

  void paint(QPainter* painter) override;

 signals:
  void changed();

 private:
  void reload();

  QUrl source_;
  QByteArray data_;
  QVariantMap colors_;
  QByteArray mapped_;
  QString error_;
};

}  // namespace meridale
