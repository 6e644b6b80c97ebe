#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace meridale {

class LocalizationScope;

// What a view sees of the localisation scope above it: the locale's name, whether its script
// joins its letters, and a counter that moves whenever the scope's locale changes. A binding that
// builds texts through a function names `Localization.revision`, so it is evaluated again in the
// new language at once.
//
// Headings spaced letter by letter set their letters close where the script joins them:
// `font.letterSpacing: Localization.joinedScript ? 0 : 2`.
//
// Controls drawn without a text of their own take their screen-reader names from `names`
// (`Accessible.name: Localization.names.close`), in the scope's language.
class LocalizationAttached : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)
  Q_PROPERTY(int revision READ revision NOTIFY localeChanged)
  Q_PROPERTY(bool joinedScript READ joinedScript NOTIFY localeChanged)
  Q_PROPERTY(QVariantMap names READ names NOTIFY localeChanged)

 public:
  explicit LocalizationAttached(QObject* owner);

  QString localeName() const;
  int revision() const { return revision_; }
  // Whether the language's script is shaped across its letters (Arabic, the Indic scripts), so
  // that spacing them apart would break it; false without a scope.
  bool joinedScript() const;
  // The names of icon-only controls: addTag, clear, close, edit, goBack, help, language,
  // maximize, minimize, nameOptions, restore, save, search, settings, share; empty without a
  // scope.
  QVariantMap names() const;
  // "Color 3", "Icon 3": a colour or an icon of a palette by its place in it, from 1.
  Q_INVOKABLE QString colorName(int number) const;
  Q_INVOKABLE QString iconName(int number) const;
  // The name of an icon-only control by its icon, where the icon says what it does ("close",
  // "clear", "arrow_back", "search", ...); empty for others.
  Q_INVOKABLE QString nameOfIcon(const QString& icon) const;

 signals:
  void localeChanged();

 private:
  void findScope();

  QObject* owner_;
  QPointer<LocalizationScope> scope_;
  int revision_ = 0;
};

class Localization : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Localization is an attached property")
  QML_ATTACHED(LocalizationAttached)

 public:
  static LocalizationAttached* qmlAttachedProperties(QObject* object) {
    return new LocalizationAttached(object);
  }
};

}  // namespace meridale
