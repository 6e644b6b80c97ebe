/*
 * Drives the updater against a real HTTP server on loopback, with releases signed by the project's
 * release script and keys made by openssl. The fixture's release() writes a file, puts it on the
 * host and gives back its signed appcast item; a test joins items into a feed, runs a check and
 * reads the recorded events, the staging folder and the host's counters. Refusals are tested by
 * changing a validly signed item or its file after signing. Time moves by hand through a manual
 * timer source. The last two tests call the signature check directly.
 */
#include "updates/appcast_updater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <tazel_logger_testing/log_recorder.h>
#include <test_support/event_loop.h>
#include <test_support/run_task.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "updates/appcast.h"
#include "updates/signature.h"

namespace meridale {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::runTask;

// Runs a tool to its end and gives its standard output. Failures are reported with EXPECT, because
// ASSERT returns without a value and so cannot be used in a function that returns one; the caller
// goes on with whatever output there was.
QByteArray run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

// A throw-away Ed25519 key pair made by openssl.
struct KeyPair {
  QString privatePath;
  QByteArray publicPem;

  static KeyPair make(const QString& dir, const QString& name) {
    KeyPair pair{dir + "/" + name + ".pem", {}};
    // The private key goes to a file, since openssl and the release script both take it by path.
    // The public half is derived from that file and kept in memory for the updater.
    run(MERIDALE_OPENSSL, {"genpkey", "-algorithm", "ed25519", "-out", pair.privatePath});
    pair.publicPem = run(MERIDALE_OPENSSL, {"pkey", "-in", pair.privatePath, "-pubout"});
    return pair;
  }
};

// A loopback download host: the appcast and the files it names.
class DownloadHost {
 public:
  DownloadHost() {
    server_.route("/appcast.xml", [this] {
      ++appcastReads;
      // An empty appcast stands for a feed that is missing: the host answers 404.
      if (appcast.isEmpty()) return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
      return QHttpServerResponse("application/rss+xml", appcast);
    });
    server_.route("/files/<arg>", [this](const QString& name) {
      // Counted before the lookup, so a request for a file the host does not have is counted too.
      ++fileReads[name.toStdString()];
      const auto found = files.find(name.toStdString());
      if (found == files.end())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
      return QHttpServerResponse("application/octet-stream", found->second);
    });
    // Port 0 lets the system pick a free port, so test runs at the same time do not collide.
    // origin() is therefore valid only after this line.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
  QUrl feed() const { return QUrl(origin() + "/appcast.xml"); }

  QByteArray appcast;
  std::map<std::string, QByteArray> files;
  std::map<std::string, int> fileReads;
  int appcastReads = 0;

 private:
  QHttpServer server_;
  quint16 port_ = 0;
};

// Keeps a copy of each event in order of arrival, so tests can check the sequence by kinds() and
// then look into single events.
struct Recorder final : UpdateListener {
  std::vector<UpdateEvent> events;
  void onUpdaterEvent(const UpdateEvent& event) override { events.push_back(event); }
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const UpdateEvent& event : events) out.push_back(event.kind);
    return out;
  }
};

// Replaces each match of a regular expression, for attributes whose value differs with every run,
// such as the signature.
QByteArray replaced(const QByteArray& text, const char* pattern, const char* with) {
  return QString::fromUtf8(text)
      .replace(QRegularExpression(QString::fromLatin1(pattern)), QString::fromLatin1(with))
      .toUtf8();
}

// The root declares the "m" namespace; without it the m: names in the items would be unbound and
// the feed not well-formed for a namespace-aware reader. No items gives a valid, empty feed.
QByteArray appcastOf(const std::vector<QByteArray>& items) {
  QByteArray xml =
      "<?xml version=\"1.0\"?>\n<rss version=\"2.0\" xmlns:m=\"urn:meridale:appcast\">"
      "<channel><title>Meridale</title>\n";
  for (const QByteArray& item : items) xml += item;
  return xml + "</channel></rss>\n";
}

class AppcastUpdaterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Made once for the whole suite, because each key pair costs two openssl processes. The tests
    // do not change the keys, so sharing them is harmless.
    keys_ = new QTemporaryDir;
    release_ = new KeyPair(KeyPair::make(keys_->path(), "release"));
    other_ = new KeyPair(KeyPair::make(keys_->path(), "other"));
  }
  static void TearDownTestSuite() {
    delete other_;
    delete release_;
    delete keys_;
  }

  void SetUp() override {
    log = testing::LogRecorder::install();
    // Versions in the tests are chosen around 2.1.0+73. The updater trusts release_ alone, so
    // whatever other_ signs must be refused.
    updater = std::make_unique<AppcastUpdater>(
        AppcastUpdater::Options{.installedVersion = "2.1.0+73",
                                .publicKeyPem = release_->publicPem,
                                .stagingDir = staging(),
                                .timers = timers,
                                .onStaged = [this](const QString& version, const QString& file) {
                                  announced.push_back(version + " " + file);
                                }});
    // The listener is added before the feed is set, so no event of a later check can be missed.
    runTask(updater->addUpdaterListener(&recorder));
    runTask(updater->setFeedURL(host.feed()));
  }
  // The log recorder is installed for each test; the reset keeps it from reaching into the next
  // one.
  void TearDown() override { TazelLogger::resetForTesting(); }

  QString staging() const { return work.path() + "/staging"; }
  // Hidden files are listed too, so a partial download left under a dot name would show up.
  QStringList stagedNames() const { return QDir(staging()).entryList(QDir::Files | QDir::Hidden); }

  // Puts `content` on the host under `name` and gives its appcast item, signed by the release
  // script with `key`.
  QByteArray release(const std::string& name, const QByteArray& content, const std::string& version,
                     const KeyPair& key, const QString& os = "linux") {
    const QString path = work.path() + "/" + QString::fromStdString(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the content to disk before the script reads the file to sign it.
    file.close();
    // The host serves its own copy, so a test can change what is downloaded without touching the
    // file that was signed.
    host.files[name] = content;
    return run(MERIDALE_PYTHON,
               {MERIDALE_SIGN_RELEASE, "--key", key.privatePath, "--version",
                QString::fromStdString(version), "--url",
                host.origin() + "/files/" + QString::fromStdString(name), "--os", os, path});
  }

  // A check as the user asks for it. Passing true instead makes it a background check, which does
  // not announce the same staged file again.
  void check() { runTask(updater->checkForUpdates(false)); }

  // Members are destroyed in reverse order: the updater goes before the recorder it reports to,
  // the host it downloads from and the folder it stages in.
  QTemporaryDir work;
  DownloadHost host;
  Recorder recorder;
  std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
  std::unique_ptr<AppcastUpdater> updater;
  std::shared_ptr<testing::LogRecorder> log;
  std::vector<QString> announced;

  static QTemporaryDir* keys_;
  static KeyPair* release_;
  static KeyPair* other_;
};

QTemporaryDir* AppcastUpdaterTest::keys_ = nullptr;
KeyPair* AppcastUpdaterTest::release_ = nullptr;
KeyPair* AppcastUpdaterTest::other_ = nullptr;

// Of the five items, 2.1.0+80 and 2.2.0 are newer than 2.1.0+73 and meant for this platform, and
// 2.2.0 is the greater. 3.0.0 is for Windows, 2.1.0+1 is older, and "9" is not a semantic version,
// so it must not win although it looks the highest.
TEST_F(AppcastUpdaterTest, DownloadsAndVerifiesTheNewestReleaseForThisPlatform) {
  const QByteArray content(300000, 'm');
  host.appcast = appcastOf({
      release("meridale-2.1.0+80.deb", "older", "2.1.0+80", *release_),
      release("meridale-2.2.0.deb", content, "2.2.0", *release_),
      release("meridale-3.0.0.msi", "windows", "3.0.0", *release_, "windows"),
      release("meridale-2.1.0+1.deb", "old", "2.1.0+1", *release_),
      release("meridale-9.deb", "junk", "9.0.0", *release_)
          .replace("<m:version>9.0.0</m:version>", "<m:version>9</m:version>"),
  });
  check();

  ASSERT_THAT(recorder.kinds(),
              ElementsAre("checking-for-update", "update-available", "update-downloaded"));
  const UpdateEvent& available = recorder.events[1];
  EXPECT_EQ(available.appcastItem->versionString, "2.2.0");
  // Five items less the Windows one. The item with the unreadable version is still listed; it is
  // just not a candidate.
  EXPECT_EQ(available.appcast->size(), 4u);  // the other platform's item is not among them
  const UpdateEvent& downloaded = recorder.events[2];
  EXPECT_EQ(downloaded.appcastItem->versionString, "2.2.0");
  const QString file = staging() + "/meridale-2.2.0.deb";
  EXPECT_EQ(downloaded.file, file.toStdString());
  EXPECT_EQ(updater->stagedFile(), file);
  EXPECT_EQ(updater->stagedVersion(), "2.2.0");
  QFile staged(file);
  ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
  EXPECT_EQ(staged.readAll(), content);
  // Neither the group nor others may read the staged file.
  EXPECT_EQ(staged.permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
  // One name and no more: neither the older release nor a temporary file stays behind.
  EXPECT_THAT(stagedNames(), ElementsAre("meridale-2.2.0.deb"));

  // A verified file is not fetched again. Scheduled checks name it once; a check the user asks
  // for names it again.
  runTask(updater->checkForUpdates(true));
  EXPECT_EQ(recorder.kinds().back(), "update-downloaded");
  // Still one read after the second check, so "update-downloaded" came from the file already
  // staged.
  EXPECT_EQ(host.fileReads["meridale-2.2.0.deb"], 1);
  EXPECT_THAT(announced, ElementsAre("2.2.0 " + file));
  check();
  EXPECT_EQ(announced.size(), 2u);
}

// The first item equals the installed 2.1.0+73. The second, 2.1.0, has no build number and so
// ranks below it. Neither is newer, and the host must see no file request.
TEST_F(AppcastUpdaterTest, NothingNewerMeansNoDownload) {
  host.appcast = appcastOf(
      {release("a.deb", "a", "2.1.0+73", *release_), release("b.deb", "b", "2.1.0", *release_)});
  check();
  EXPECT_THAT(recorder.kinds(), ElementsAre("checking-for-update", "update-not-available"));
  EXPECT_EQ(recorder.events[1].appcast->size(), 2u);
  EXPECT_TRUE(host.fileReads.empty());
}

// One way to spoil a valid release. The tamper function gets the signed item and the host, changes
// either, and gives back the item to publish; reason is a part of the expected error text.
struct RefusalCase {
  std::string name;
  // Changes the signed item and what the host serves.
  std::function<QByteArray(QByteArray item, DownloadHost& host)> tamper;
  std::string reason;
  bool wrongKey = false;
  std::string offered = "2.3.0";  // the version the tampered appcast offers
};

TEST_F(AppcastUpdaterTest, RefusesAndDeletesWhatDoesNotVerify) {
  const std::vector<RefusalCase> cases = {
      {"tampered file",
       [](QByteArray item, DownloadHost& host) {
         // Changes one byte and keeps the length at 5000, so the size check passes and the
         // signature has to catch it.
         host.files["u.deb"][10] = 'X';
         return item;
       },
       "does not match its signature"},
      {"wrong key", [](QByteArray item, DownloadHost&) { return item; },
       "does not match its signature", true},
      {"missing signature",
       [](QByteArray item, DownloadHost&) { return replaced(item, R"(m:signature="[^"]*")", ""); },
       "is not signed"},
      {"garbled signature",
       [](QByteArray item, DownloadHost&) {
         return replaced(item, R"(m:signature="[^"]*")", R"(m:signature="not*base64")");
       },
       "does not match its signature"},
      {"http enclosure",
       [](QByteArray item, DownloadHost& host) {
         // Plain http is accepted for loopback in these tests, so the host name has to change for
         // the refusal to show.
         return item.replace(host.origin().toUtf8(), "http://downloads.example.test");
       },
       "is not offered over https"},
      {"shorter than its length",
       [](QByteArray item, DownloadHost& host) {
         // The item says 5000 bytes and the host sends 4999.
         host.files["u.deb"].chop(1);
         return item;
       },
       "bytes, not"},
      {"longer than its length",
       [](QByteArray item, DownloadHost& host) {
         // The item says 5000 bytes and the host sends 5005. This has its own message, unlike a
         // file that ends too early.
         host.files["u.deb"].append("extra");
         return item;
       },
       "larger than the appcast says"},
      {"no length",
       [](QByteArray item, DownloadHost&) { return replaced(item, R"(length="\d+")", ""); },
       "has no length"},
      // An older release, validly signed, offered as a newer one or under another name.
      {"version relabelled on the item",
       [](QByteArray item, DownloadHost&) {
         // The file and its signature are intact; what fails is the version, which is part of the
         // signed statement.
         return item.replace("<m:version>2.3.0</m:version>", "<m:version>9.9.9</m:version>");
       },
       "does not match its signature", false, "9.9.9"},
      {"version relabelled on the enclosure",
       [](QByteArray item, DownloadHost&) {
         // The item still says 2.3.0, yet 9.9.9 is the version offered: the attribute on the
         // enclosure takes precedence over the element.
         return item.replace("<enclosure ", "<enclosure m:version=\"9.9.9\" ");
       },
       "does not match its signature", false, "9.9.9"},
      {"file renamed",
       [](QByteArray item, DownloadHost& host) {
         // The same bytes under a new name, so the download succeeds and the signed file name is
         // what no longer fits.
         host.files["meridale-9.9.9.deb"] = host.files["u.deb"];
         return item.replace("/files/u.deb", "/files/meridale-9.9.9.deb");
       },
       "does not match its signature"},
      {"signed over the file's bytes alone",
       [this](QByteArray item, DownloadHost&) {
         const QString signature = work.path() + "/bytes-only.sig";
         // Signs the raw file with the real release key. The signature is genuine but covers the
         // bytes alone, without version and file name, so it must not count.
         run(MERIDALE_OPENSSL, {"pkeyutl", "-sign", "-rawin", "-inkey", release_->privatePath,
                                "-in", work.path() + "/u.deb", "-out", signature});
         QFile file(signature);
         EXPECT_TRUE(file.open(QIODevice::ReadOnly));
         const QByteArray attribute = "m:signature=\"" + file.readAll().toBase64() + "\"";
         return replaced(item, R"(m:signature="[^"]*")", attribute.constData());
       },
       "does not match its signature"},
  };
  for (const RefusalCase& c : cases) {
    recorder.events.clear();
    // A file of an earlier check waits in the folder; it goes too.
    QDir().mkpath(staging());
    QFile leftover(staging() + "/u.deb");
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write("earlier");
    leftover.close();

    // Also puts a fresh u.deb on the host, which undoes what the previous case did to it. It must
    // run before tamper, which edits that file.
    const QByteArray item =
        release("u.deb", QByteArray(5000, 'u'), "2.3.0", c.wrongKey ? *other_ : *release_);
    host.appcast = appcastOf({c.tamper(item, host)});
    check();

    // The update is announced as available before its file is judged, so each refusal comes as a
    // third event and not in place of the second.
    ASSERT_THAT(recorder.kinds(), ElementsAre("checking-for-update", "update-available", "error"))
        << c.name;
    EXPECT_THAT(*recorder.events[2].error, HasSubstr(c.reason)) << c.name;
    EXPECT_THAT(*recorder.events[2].error, HasSubstr("The update " + c.offered)) << c.name;
    EXPECT_EQ(recorder.events[2].appcastItem->versionString, c.offered) << c.name;
    // Both the refused download and the leftover are gone, even where the refused file had another
    // name or was not fetched at all.
    EXPECT_THAT(stagedNames(), IsEmpty()) << c.name;
    EXPECT_TRUE(updater->stagedFile().isEmpty()) << c.name;
  }
  EXPECT_THAT(announced, IsEmpty());
}

// An empty appcast makes the host answer 404, which is a failed read; the cut-off XML arrives but
// cannot be parsed. Both end in an "error" event, and checkForUpdates() itself does not throw.
TEST_F(AppcastUpdaterTest, AnUnreadableFeedIsAnErrorEvent) {
  const std::vector<std::pair<QByteArray, std::string>> cases = {
      {"", "could not be read"},
      {"<rss><channel><item>", "not well-formed"},
  };
  for (const auto& [appcast, reason] : cases) {
    recorder.events.clear();
    host.appcast = appcast;
    check();
    ASSERT_THAT(recorder.kinds(), ElementsAre("checking-for-update", "error"));
    EXPECT_THAT(*recorder.events[1].error, HasSubstr(reason));
  }
}

TEST_F(AppcastUpdaterTest, OnlyHttpsFeedsOrLoopbackOnes) {
  // A feed with a forbidden scheme is refused when it is set, by an exception and not by an event.
  // The fixture's own feed shows that http on loopback is accepted.
  EXPECT_THROW(runTask(updater->setFeedURL(QUrl("http://downloads.example.test/appcast.xml"))),
               std::runtime_error);
  EXPECT_THROW(runTask(updater->setFeedURL(QUrl("file:///tmp/appcast.xml"))), std::runtime_error);
  runTask(updater->setFeedURL(QUrl("https://downloads.example.test/appcast.xml")));
  // An empty URL is valid and clears the feed.
  runTask(updater->setFeedURL(QUrl()));
  EXPECT_THROW(check(), std::runtime_error);  // no feed, no check
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(AppcastUpdaterTest, ChecksOnItsScheduleOnceAFeedIsSet) {
  host.appcast = appcastOf({});
  // The feed was set in SetUp(), so the interval is enough to start the schedule. At 3599 seconds
  // nothing has been read; one more second makes the check due.
  runTask(updater->setScheduledCheckInterval(std::chrono::seconds(3600)));
  timers->advance(std::chrono::seconds(3599));
  EXPECT_EQ(host.appcastReads, 0);
  timers->advance(std::chrono::seconds(1));
  // Advancing the timer just starts the check; the HTTP exchange needs the event loop. Two events
  // mean the check has begun and ended.
  ASSERT_TRUE(testing::waitUntil([&] { return recorder.events.size() == 2; }));
  EXPECT_EQ(host.appcastReads, 1);
  EXPECT_EQ(timers->pendingCount(), 1);  // the next one is due in an hour

  runTask(updater->removeUpdaterListener(&recorder));
  runTask(updater->setFeedURL(QUrl()));  // no feed: the schedule stops
  EXPECT_EQ(timers->pendingCount(), 0);
}

// An unusable key raises SignatureError, while a signature that does not match gives false. The
// key is what is at fault here, so an empty file and a made-up signature are enough.
TEST(SignatureTest, KeysOtherThanEd25519AreRefused) {
  QTemporaryDir dir;
  const QString rsa = dir.path() + "/rsa.pem";
  run(MERIDALE_OPENSSL,
      {"genpkey", "-algorithm", "rsa", "-pkeyopt", "rsa_keygen_bits:1024", "-out", rsa});
  const QByteArray rsaPublic = run(MERIDALE_OPENSSL, {"pkey", "-in", rsa, "-pubout"});
  QFile file(dir.path() + "/f");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  for (const QByteArray& key : {rsaPublic, QByteArray("not a key")}) {
    EXPECT_THROW(verifyReleaseSignature(file.fileName(), "2.2.0", "f", QByteArray(88, 'A'), key),
                 SignatureError);
  }
}

// The program and the release script sign the same statement, so a release signed by the script
// verifies only under the version and file name it was signed for.
TEST(SignatureTest, OnlyTheSignedVersionAndFileNameVerify) {
  QTemporaryDir dir;
  const KeyPair key = KeyPair::make(dir.path(), "release");
  // The local file is release.deb while the URL ends in meridale-2.2.0.deb. The signed name comes
  // from the URL, which is why "release.deb" is among the names that must fail below.
  const QString path = dir.path() + "/release.deb";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(70000, 'r'));
  file.close();
  const QByteArray item =
      run(MERIDALE_PYTHON, {MERIDALE_SIGN_RELEASE, "--key", key.privatePath, "--version", "2.2.0",
                            "--url", "https://downloads.example.test/r/meridale-2.2.0.deb", path});
  const QRegularExpressionMatch signature =
      QRegularExpression(R"re(m:signature="([^"]+)")re").match(QString::fromUtf8(item));
  ASSERT_TRUE(signature.hasMatch()) << item.toStdString();
  // The captured text is kept in base64, the form in which the check takes it.
  const QByteArray base64 = signature.captured(1).toLatin1();

  EXPECT_TRUE(verifyReleaseSignature(path, "2.2.0", "meridale-2.2.0.deb", base64, key.publicPem));
  // Each pair changes the version or the name and leaves the file and signature alone. The entries
  // with a line break show that extra text cannot be slipped into the signed statement through
  // either value.
  const std::vector<std::pair<std::string, QString>> others = {
      {"9.9.9", "meridale-2.2.0.deb"},   {"2.2.0+1", "meridale-2.2.0.deb"},
      {"2.2.0", "meridale-9.9.9.deb"},   {"2.2.0", "release.deb"},
      {"2.2.0\n", "meridale-2.2.0.deb"}, {"2.2.0", "meridale-2.2.0.deb\nsha512: 00"},
  };
  for (const auto& [version, name] : others) {
    EXPECT_FALSE(verifyReleaseSignature(path, version, name, base64, key.publicPem))
        << version << " " << name.toStdString();
  }
}

}  // namespace
}  // namespace meridale
