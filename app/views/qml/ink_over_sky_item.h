#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>

#include <vector>

#include "sky_ink.h"

namespace meridale {

// The ink of a few texts over a sky, as SkyInk.overSky chooses it, chosen at most once a frame:
// a move of the sky, of the slider drawn under the texts or of a text over the sky (its place
// or that of any item between it and the sky) only marks the choice, which is made again before
// the frame is drawn. A slider's step moves the sky's hour, the slider's sun and the clock's
// width one after the other; the ink is chosen once for where they all end up.
// Draws nothing: place it among the texts' items, outside any positioner.
class InkOverSkyItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(InkOverSky)
  // A `Sky`; without one the choice is empty (colors undefined, no scrim).
  Q_PROPERTY(QQuickItem* sky READ sky WRITE setSky NOTIFY inputsChanged)
  // A SunlightSlider drawn over the sky, under the texts (or null).
  Q_PROPERTY(QQuickItem* slider READ slider WRITE setSlider NOTIFY inputsChanged)
  // As SkyInk.overSky takes them: {item, large, fill, tintRole, tintAlpha, alpha}, and
  // `whileJoined: true` for a text that counts only while `joined` is (a slider's label whose
  // scrim meets these texts' now and then: it joins and leaves them without their list and what
  // is watched for them being made again).
  Q_PROPERTY(QVariantList texts READ texts WRITE setTexts NOTIFY inputsChanged)
  Q_PROPERTY(bool joined READ joined WRITE setJoined NOTIFY joinedChanged)
  // The entries of `texts` that count now, as SkyInk.overSky would take them.
  Q_PROPERTY(QVariantList countedTexts READ countedTexts NOTIFY countedTextsChanged)
  // False: nothing is watched nor chosen (the last choice stays).
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY inputsChanged)
  // The choice, as overSky's answer has it; each part tells its own change (a step of a scrub
  // often moves the scrim alone).
  Q_PROPERTY(QVariant colors READ colors NOTIFY colorsChanged)
  Q_PROPERTY(bool lightInk READ lightInk NOTIFY colorsChanged)
  Q_PROPERTY(double scrim READ scrim NOTIFY scrimChanged)
  // Black or white: it changes only with the ink, the scrim's strength at most steps.
  Q_PROPERTY(QColor scrimColor READ scrimColor NOTIFY scrimColorChanged)
  Q_PROPERTY(QVariantList inks READ inks NOTIFY inksChanged)

 public:
  explicit InkOverSkyItem(QQuickItem* parent = nullptr);

  QQuickItem* sky() const { return sky_; }
  void setSky(QQuickItem* value);
  QQuickItem* slider() const { return slider_; }
  void setSlider(QQuickItem* value);
  QVariantList texts() const { return textEntries_; }
  void setTexts(const QVariantList& value);
  bool joined() const { return joined_; }
  void setJoined(bool value);
  QVariantList countedTexts() const;
  bool active() const { return active_; }
  void setActive(bool value);

  QVariant colors() const;
  bool lightInk() const { return chosen_.lightInk; }
  double scrim() const { return chosen_.scrim; }
  QColor scrimColor() const { return chosen_.scrimColor; }
  QVariantList inks() const;
  // How many times it has chosen (for tests).
  int choicesMade() const { return choicesMade_; }

 signals:
  void inputsChanged();
  void joinedChanged();
  void countedTextsChanged();
  void colorsChanged();
  void scrimChanged();
  void scrimColorChanged();
  void inksChanged();

 protected:
  void componentComplete() override;
  void updatePolish() override;

 private:
  // Watches again what the texts' places over the sky depend on.
  void rewire();
  void markDirty();
  void choose();
  // The texts that count while `joined` is as it is.
  void count();

  QPointer<QQuickItem> sky_;
  QPointer<QQuickItem> slider_;
  QVariantList textEntries_;
  std::vector<SkyInkText> texts_;
  // Whether each of texts_ counts only while joined.
  std::vector<bool> whileJoined_;
  std::vector<SkyInkText> counted_;
  bool joined_ = false;
  bool active_ = true;
  bool dirty_ = false;
  int choicesMade_ = 0;
  SkyInkChoice chosen_;
  QPointer<ThemeObject> theme_;
  // The themes the choice was made with, and their revision then.
  QPointer<ThemeObject> chosenTheme_;
  quint64 chosenRevision_ = 0;
  std::vector<QMetaObject::Connection> watching_;
};

}  // namespace meridale
