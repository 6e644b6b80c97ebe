#include "ink_over_sky_item.h"

#include <QSet>

#include <algorithm>
#include <functional>

#include <themes/theme_object.h>

#include "sky_item.h"
#include "sunlight_slider_item.h"

namespace meridale {

InkOverSkyItem::InkOverSkyItem(QQuickItem* parent) : QQuickItem(parent) {
  chosen_.scrimColor = Qt::black;
}

void InkOverSkyItem::setSky(QQuickItem* value) {
  if (sky_ == value) return;
  sky_ = value;
  rewire();
  emit inputsChanged();
}

void InkOverSkyItem::setSlider(QQuickItem* value) {
  if (slider_ == value) return;
  slider_ = value;
  rewire();
  emit inputsChanged();
}

void InkOverSkyItem::setTexts(const QVariantList& value) {
  if (textEntries_ == value) return;
  textEntries_ = value;
  std::vector<SkyInkText> texts;
  std::vector<bool> whileJoined;
  for (const QVariant& entry : value) {
    texts.push_back(SkyInkText::fromEntry(entry));
    whileJoined.push_back(entry.toMap().value(QStringLiteral("whileJoined")).toBool());
  }
  // The same items counted the same way lie on the same ways to the sky: what is watched stays
  // (a clock's date takes its tint and leaves it as the clock passes midnight).
  const bool sameWays =
      whileJoined == whileJoined_ &&
      std::equal(texts.begin(), texts.end(), texts_.begin(), texts_.end(),
                 [](const SkyInkText& a, const SkyInkText& b) { return a.item == b.item; });
  texts_ = std::move(texts);
  whileJoined_ = std::move(whileJoined);
  count();
  if (!sameWays) {
    rewire();
  } else if (active_ && isComponentComplete()) {
    markDirty();
  }
  emit inputsChanged();
  emit countedTextsChanged();
}

void InkOverSkyItem::setJoined(bool value) {
  if (joined_ == value) return;
  joined_ = value;
  const std::size_t before = counted_.size();
  count();
  // What is watched stays: the texts that join are watched all along, their moves only marking
  // the choice while they count.
  if (counted_.size() != before) {
    if (active_) markDirty();
    emit countedTextsChanged();
  }
  emit joinedChanged();
}

void InkOverSkyItem::count() {
  counted_.clear();
  for (std::size_t i = 0; i < texts_.size(); ++i)
    if (joined_ || !whileJoined_[i]) counted_.push_back(texts_[i]);
}

QVariantList InkOverSkyItem::countedTexts() const {
  QVariantList counted;
  for (qsizetype i = 0; i < textEntries_.size(); ++i)
    if (joined_ || !whileJoined_[i]) counted.append(textEntries_[i]);
  return counted;
}

void InkOverSkyItem::setActive(bool value) {
  if (active_ == value) return;
  active_ = value;
  rewire();
  emit inputsChanged();
}

QVariant InkOverSkyItem::colors() const {
  return chosen_.valid ? QVariant::fromValue(chosen_.colors) : QVariant();
}

QVariantList InkOverSkyItem::inks() const {
  QVariantList inks;
  inks.reserve(static_cast<qsizetype>(chosen_.inks.size()));
  for (const QColor& ink : chosen_.inks) inks.append(ink);
  return inks;
}

void InkOverSkyItem::componentComplete() {
  QQuickItem::componentComplete();
  rewire();
}

void InkOverSkyItem::rewire() {
  for (const QMetaObject::Connection& connection : watching_) disconnect(connection);
  watching_.clear();
  if (!isComponentComplete()) return;
  if (!active_) return;
  markDirty();
  if (!sky_) return;
  auto watch = [this](auto* sender, auto signal, auto slot) {
    watching_.push_back(connect(sender, signal, this, slot));
  };
  const auto dirty = [this] { markDirty(); };
  // What only a text that counts while joined depends on marks the choice only then.
  bool always = true;
  const auto dirtyHere = [&] {
    return always ? std::function<void()>(dirty) : std::function<void()>([this] {
      if (joined_) markDirty();
    });
  };
  // Where an item lies over the sky: its place, and that of every item up to the one it shares
  // with the sky (the sky's own way up to there too); a new parent changes the way.
  QSet<QQuickItem*> skyWay;
  for (QQuickItem* at = sky_; at != nullptr; at = at->parentItem()) skyWay.insert(at);
  QSet<QQuickItem*> watched;
  QSet<QQuickItem*> sized;
  QSet<QQuickItem*> meetings;
  // The size of the texts, the sky and the slider themselves counts. An item they lie in moves
  // them by its place alone, unless it scales or turns them about a point its size sets: the
  // names' area, which the clock's width resizes at every step of a scrub, then sets off no
  // second choice in the frame.
  auto watchPlace = [&](QQuickItem* item, bool own) {
    const std::function<void()> moved = dirtyHere();
    if (own && !sized.contains(item)) {
      sized.insert(item);
      watch(item, &QQuickItem::widthChanged, moved);
      watch(item, &QQuickItem::heightChanged, moved);
    }
    if (watched.contains(item)) return;
    watched.insert(item);
    watch(item, &QQuickItem::xChanged, moved);
    watch(item, &QQuickItem::yChanged, moved);
    const auto resized = [this, item, moved] {
      if (!itemOnlyPlaced(item)) moved();
    };
    watch(item, &QQuickItem::widthChanged, resized);
    watch(item, &QQuickItem::heightChanged, resized);
    watch(item, &QQuickItem::parentChanged, [this] { rewire(); });
  };
  auto watchWayOf = [&](QQuickItem* item) {
    if (item == nullptr) return;
    // Shown or hidden, by itself or with any item it lies in.
    watch(item, &QQuickItem::visibleChanged, dirtyHere());
    QQuickItem* at = item;
    for (; at != nullptr && !skyWay.contains(at); at = at->parentItem()) watchPlace(at, at == item);
    if (at != nullptr) meetings.insert(at);
  };
  // The texts that always count first: an item on their ways is watched for them.
  for (std::size_t i = 0; i < texts_.size(); ++i)
    if (!whileJoined_[i]) watchWayOf(texts_[i].item);
  watchWayOf(slider_);
  always = false;
  for (std::size_t i = 0; i < texts_.size(); ++i)
    if (whileJoined_[i]) watchWayOf(texts_[i].item);
  always = true;
  for (QQuickItem* meeting : meetings)
    for (QQuickItem* at = sky_; at != nullptr && at != meeting; at = at->parentItem())
      watchPlace(at, at == sky_);
  if (auto* sky = qobject_cast<SkyItem*>(sky_.data())) {
    watch(sky, &SkyItem::skyChanged, dirty);
    watch(sky, &SkyItem::darkChanged, dirty);
  }
  if (auto* slider = qobject_cast<SunlightSliderItem*>(slider_.data())) {
    watch(slider, &SunlightSliderItem::shownFractionChanged, dirty);
    watch(slider, &SunlightSliderItem::inputsChanged, dirty);
  }
  // Looked up once: the theme singleton outlives the views.
  if (!theme_) theme_ = ThemeObject::of(this);
  if (theme_) watch(theme_.data(), &ThemeObject::themesChanged, dirty);
}

void InkOverSkyItem::markDirty() {
  if (dirty_) return;
  dirty_ = true;
  polish();
}

void InkOverSkyItem::updatePolish() {
  if (!dirty_) return;
  dirty_ = false;
  if (active_) choose();
}

void InkOverSkyItem::choose() {
  ++choicesMade_;
  SkyInkChoice next;
  if (sky_) {
    if (!theme_) theme_ = ThemeObject::of(this);
    next = chooseSkyInk(theme_, sky_, counted_, slider_);
  }
  if (!next.valid) next.scrimColor = Qt::black;
  // The colours are the palette of the ink chosen: the same ink of the same themes is the same
  // palette, which needs no comparing, role by role, at every step of a scrub.
  const quint64 revision = theme_ ? theme_->themesRevision() : 0;
  const bool sameThemes = theme_ == chosenTheme_ && revision == chosenRevision_;
  const bool colors = next.valid != chosen_.valid || next.lightInk != chosen_.lightInk ||
                      (!sameThemes && !(next.colors == chosen_.colors));
  chosenTheme_ = theme_;
  chosenRevision_ = revision;
  const bool scrim = next.scrim != chosen_.scrim;
  const bool scrimColor = next.scrimColor != chosen_.scrimColor;
  const bool inks = next.inks != chosen_.inks;
  chosen_ = std::move(next);
  if (colors) emit colorsChanged();
  if (scrim) emit scrimChanged();
  if (scrimColor) emit scrimColorChanged();
  if (inks) emit inksChanged();
}

}  // namespace meridale
