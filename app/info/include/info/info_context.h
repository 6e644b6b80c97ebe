#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include "settings/package_version.h"

namespace meridale {

class ThemeModeStore;

// One shipped third-party component and its licence, as the licence page lists it.
struct LicenseEntry {
  QString name;
  QString package;
  QString version;
  QString license;
};

// Reads the licence list built into the program (":/meridale/info/licenses.json"), or `json`
// when given. Throws std::runtime_error when the list is missing or unreadable.
std::vector<LicenseEntry> readLicenses(const QByteArray* json = nullptr);

// The link of an about-page row or button by its name ("makers", "author1", "author2", "email",
// "discord", "bluesky", "x", "privacy", "terms"); an empty URL for any other name.
QUrl aboutLink(const QString& name);

// What the information pages need (`InfoContext`): their texts in the user's language, the
// version with the build number, the people and links of the about page, the licence list, and
// the developer page's actions. Links open through the settings' URL launcher.
class InfoContext : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
  // "v1.2.3 (45)", "v1.2.3", "Checking..." or "Unavailable".
  Q_PROPERTY(QString versionText READ versionText NOTIFY versionChanged)
  // The licence page's legal notice in the interface's digits.
  Q_PROPERTY(QString legalese READ legalese NOTIFY textsChanged)
  Q_PROPERTY(QString makersName READ makersName CONSTANT)
  // [{name, link, picture}] of the two authors; an empty picture draws our own face.
  Q_PROPERTY(QVariantList authors READ authors CONSTANT)
  Q_PROPERTY(bool themeBubble READ themeBubble WRITE setThemeBubble NOTIFY themeBubbleChanged)
  Q_PROPERTY(bool useFakePeople READ useFakePeople NOTIFY settingsChanged)
  // The signed-in account's id; empty without one.
  Q_PROPERTY(QString accountId READ accountId NOTIFY accountChanged)

 public:
  static InfoContext* instance();

  QVariantMap texts() const { return texts_; }
  QString versionText() const;
  QString legalese() const { return legalese_; }
  QString makersName() const;
  QVariantList authors() const;
  bool themeBubble() const;
  void setThemeBubble(bool shown);
  bool useFakePeople() const;
  QString accountId() const;

  // Asks for the package information anew (every build of the about card and licence page).
  Q_INVOKABLE void requestPackageInfo();
  Q_INVOKABLE void logScreenView(const QString& screenClass, const QString& screenName);
  // Opens the named link (see aboutLink); false when it could not be opened.
  Q_INVOKABLE bool openLink(const QString& name);
  // The ease-out-quart curve at t (0 to 1), for the not-found page's entrance.
  Q_INVOKABLE double easeOutQuart(double t) const;
  // [{name, version, package, license}]; empty when the list cannot be read.
  Q_INVOKABLE QVariantList licenses() const;

  // Developer page.
  // Stores "resizable_window" first, then makes the window resizable or not.
  Q_INVOKABLE void setResizableWindow(bool resizable);
  // Hands the choice to the demo mode, which does nothing here; no key is written.
  Q_INVOKABLE void setUseFakePeople(bool enabled);
  // Puts the account's id on the clipboard; false (nothing copied) without an account.
  Q_INVOKABLE bool copyUserId();
  // Clears the box "settings", then the local storage; false when a step failed (the later
  // steps do not run).
  Q_INVOKABLE bool clearStorage();

 signals:
  void textsChanged();
  void versionChanged();
  void themeBubbleChanged();
  void settingsChanged();
  void accountChanged();

 private:
  explicit InfoContext(QObject* parent = nullptr);
  void reloadTexts();
  void followThemeStore();

  QVariantMap texts_;
  QString legalese_;
  PackageInfoSnapshot package_;
  QPointer<ThemeModeStore> themeStore_;
  QMetaObject::Connection boxConnection_;
};

}  // namespace meridale
