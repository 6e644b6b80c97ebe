/*
 * Recolours SVG text by element id and draws the result. The mapper streams the document from a
 * reader to a writer, changing fill and stroke, as attributes or inside style, on elements whose
 * id has a colour. It returns either the rewritten bytes or an error with no bytes. The painted
 * item keeps the source bytes and the colour map, runs the mapper again through reload() when new
 * data or colours arrive, and paints from the mapped copy.
 */
#include "ui/svg_id_color_mapper.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace meridale {
namespace {

// Tells which paint values stay as written: empty ones, "none", and references such as "url(#a)".
// Recolouring "none" would fill shapes meant to be hollow.
bool keeps(const QString& value) {
  const QString v = value.trimmed();
  return v.isEmpty() || v == QLatin1String("none") || v.startsWith(QLatin1String("url("));
}

// This form has no alpha, so callers write a separate opacity when the colour is not fully opaque.
QString hex(const QColor& color) {
  return color.name(QColor::HexRgb);
}

// Four significant digits: an alpha of 128 gives 128 / 255, written as "0.502".
QString opacity(const QColor& color) {
  return QString::number(color.alphaF(), 'g', 4);
}

// "a:b; fill: red" with fill and stroke replaced.
QString rewriteStyle(const QString& style, const QColor& color) {
  QStringList out;
  for (const QString& part : style.split(u';', Qt::SkipEmptyParts)) {
    const auto colon = part.indexOf(u':');
    const QString name = part.left(colon).trimmed();
    // With red at alpha 128, "fill:blue;a:b" becomes "fill:#ff0000;fill-opacity:0.502;a:b". A part
    // without a colon has colon at -1 and is copied unchanged.
    if (colon > 0 && (name == QLatin1String("fill") || name == QLatin1String("stroke")) &&
        !keeps(part.mid(colon + 1))) {
      out << name + u':' + hex(color);
      if (color.alpha() < 255) out << name + QLatin1String("-opacity:") + opacity(color);
    } else {
      out << part;
    }
  }
  return out.join(u';');
}

}  // namespace

QColor SvgIdColorMapper::substitute(const std::optional<QString>& id, const QString&,
                                    const QString& attributeName, const QColor& color) const {
  // The colour passed in comes back unchanged for an element without an id, an id that is not in
  // the map, or an attribute other than fill and stroke.
  if (!id) return color;
  const auto it = colors_.constFind(*id);
  if (it == colors_.constEnd()) return color;
  if (attributeName != QLatin1String("fill") && attributeName != QLatin1String("stroke")) {
    return color;
  }
  return *it;
}

SvgIdColorMapper::Result SvgIdColorMapper::apply(const QByteArray& svg) const {
  Result result;
  QXmlStreamReader reader(svg);
  QXmlStreamWriter writer(&result.svg);
  while (!reader.atEnd()) {
    reader.readNext();
    // The reader has hit an error; the check after the loop turns it into the result's message.
    if (reader.tokenType() == QXmlStreamReader::Invalid) break;
    if (reader.tokenType() == QXmlStreamReader::StartElement) {
      QXmlStreamAttributes attributes = reader.attributes();
      const QString id = attributes.value(QLatin1String("id")).toString();
      // An element without an id matches nothing, even if the map holds an empty key.
      const auto it = id.isEmpty() ? colors_.constEnd() : colors_.constFind(id);
      if (it != colors_.constEnd()) {
        QXmlStreamAttributes rewritten;
        for (const QXmlStreamAttribute& a : attributes) {
          const QString name = a.qualifiedName().toString();
          const QString value = a.value().toString();
          if ((name == QLatin1String("fill") || name == QLatin1String("stroke")) && !keeps(value)) {
            const QColor color = substitute(id, reader.name().toString(), name, QColor(value));
            rewritten.append(name, hex(color));
            if (color.alpha() < 255)
              rewritten.append(name + QLatin1String("-opacity"), opacity(color));
          } else if (name == QLatin1String("style")) {
            rewritten.append(name, rewriteStyle(value, *it));
          } else {
            rewritten.append(a);
          }
        }
        attributes = rewritten;
      }
      // Names as written, prefixes included, so the copy declares exactly what the source did.
      writer.writeStartElement(reader.qualifiedName().toString());
      // The reader reports namespace declarations apart from the attributes, so they are written
      // back by hand. An empty prefix becomes "xmlns", and "xlink" becomes "xmlns:xlink".
      for (const auto& ns : reader.namespaceDeclarations()) {
        const QString prefix = ns.prefix().toString();
        writer.writeAttribute(prefix.isEmpty() ? QStringLiteral("xmlns") : "xmlns:" + prefix,
                              ns.namespaceUri().toString());
      }
      for (const QXmlStreamAttribute& a : attributes) {
        writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
      }
    } else {
      writer.writeCurrentToken(reader);
    }
  }
  if (reader.hasError()) {
    result.error =
        QStringLiteral("SVG line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
    // Drops the part written before the error, so a caller gets no half document.
    result.svg.clear();
  }
  return result;
}

TazelSvg::TazelSvg(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void TazelSvg::setSource(const QUrl& source) {
  if (source_ == source) return;
  source_ = source;
  // QFile wants resources in the ":/" form, so "qrc:/a.svg" is opened as ":/a.svg".
  QFile file(source.scheme() == QLatin1String("qrc") ? u':' + source.path() : source.toLocalFile());
  data_ = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  // An empty file is treated like an unreadable one: the old picture goes and an error is set.
  if (data_.isEmpty()) {
    mapped_.clear();
    error_ = QStringLiteral("Cannot read %1").arg(source.toString());
    emit changed();
    update();
    return;
  }
  reload();
}

void TazelSvg::setData(const QByteArray& svg) {
  data_ = svg;
  reload();
}

void TazelSvg::setColors(const QVariantMap& colors) {
  if (colors_ == colors) return;
  colors_ = colors;
  reload();
}

void TazelSvg::reload() {
  QHash<QString, QColor> map;
  for (auto it = colors_.cbegin(); it != colors_.cend(); ++it)
    map.insert(it.key(), it->value<QColor>());
  const auto result = SvgIdColorMapper(map).apply(data_);
  mapped_ = result.svg;
  error_ = result.error;
  emit changed();
  update();
}

void TazelSvg::paint(QPainter* painter) {
  if (mapped_.isEmpty() || !error_.isEmpty()) return;
  QSvgRenderer renderer(mapped_);
  if (!renderer.isValid()) return;
  renderer.render(painter, QRectF(0, 0, width(), height()));
}

}  // namespace meridale
