/*
 * These tests cover the typed containers that keep records as JSON text in a backend, under the
 * container name, "___" and the record key. Writes go through a container, and the checks then
 * read through the container or straight from the backend, so both the stored text and the decoded
 * record are pinned. Several tests plant raw entries in the backend to see how a container treats
 * keys and text it did not write. The fixture builds a new store and backend for each test, but
 * the logger's printer is global and has to be put back.
 */
#include <tazel_storage/tazel_storage.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <records/json.h>
#include <tazel_logger/tazel_logger.h>
#include <test_support/errors.h>

#include "test_backend.h"

namespace meridale {
namespace {

using testing::errorOf;

struct Note {
  std::string id;
  std::string text;

  // The braced list is evaluated left to right, so "id" is read before "text". Other members do
  // not stop decoding: a later test stores an extra "n" and still gets its record.
  static Note fromJson(JsonView json) {
    JsonReader reader(json, "Note");
    return Note{reader.string("id"), reader.string("text")};
  }
  // The order of the members matters, because tests compare the stored text as a string with "id"
  // first.
  Json toJson() const { return Json{{"id", id}, {"text", text}}; }
  friend bool operator==(const Note&, const Note&) = default;
};

// A second record type with nothing in it, needed only to ask for an existing container name under
// a different type.
struct Other {
  static Other fromJson(const Json&) { return {}; }
  Json toJson() const { return Json::object(); }
};

// Collects what the logger prints.
class CapturingPrinter final : public LogPrinter {
 public:
  // Entries are copied, so a test can look at them after the logging call has returned.
  void log(const LogEntry& entry) override { entries.push_back(entry); }
  std::vector<LogEntry> entries;
};

class StorageContainerTest : public ::testing::Test {
 protected:
  // Calling this again with the same name gives the same container, because the store caches them.
  // Tests can therefore call it inline wherever they need a container.
  std::shared_ptr<JsonStorageContainer<Note>> notes(const std::string& name) {
    return store->jsonContainer<Note>(
        name, &Note::fromJson, [](const Note& n) { return n.id; },
        [](const Note& n) { return n.toJson(); });
  }
  // Must be declared before the store, since members are initialised in order and the store is
  // opened over this backend.
  std::shared_ptr<testing::ProbeBackend> backend = std::make_shared<testing::ProbeBackend>();
  std::shared_ptr<TazelStorage> store = TazelStorage::open(backend);
};

TEST_F(StorageContainerTest, StoresRecordsUnderNameDelimiterAndKey) {
  auto entities = notes("entities");
  entities->add(Note{"e1", "one"});
  // Read from the backend and not the container, to pin the exact stored key and text.
  EXPECT_EQ(backend->getString("entities___e1"), R"({"id":"e1","text":"one"})");
  EXPECT_EQ(entities->get("e1"), (Note{"e1", "one"}));
  EXPECT_EQ(entities->get("e2"), std::nullopt);
  EXPECT_TRUE(entities->containsKey("e1"));
  EXPECT_TRUE(entities->isNotEmpty());
  EXPECT_EQ(entities->decodeKey("entities___e1"), "e1");
  // A stored key of another container comes back unchanged, not as an error.
  EXPECT_EQ(entities->decodeKey("reminders___e1"), "reminders___e1");
  EXPECT_EQ(entities->getDecodedKeys(), (OrderedSet<std::string>{"e1"}));
  entities->remove("e1");
  EXPECT_FALSE(entities->isNotEmpty());
}

TEST_F(StorageContainerTest, KeyRuleHoldsForEveryRecordOperation) {
  auto entities = notes("entities");
  struct Case {
    std::string key;
    std::string error;
  };
  // The three cases are an empty key, a key of blanks, and a key with the byte 0xFF, which never
  // occurs in UTF-8.
  const std::vector<Case> cases = {
      {"", "Key cannot be empty"},
      {"  ", "Key cannot be only whitespace"},
      {"e\xff", "Key is not valid UTF-8 text"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf<ArgumentError>([&] { entities->set(c.key, Note{}); }), c.error);
    EXPECT_EQ(errorOf<ArgumentError>([&] { entities->get(c.key); }), c.error);
    EXPECT_EQ(errorOf<ArgumentError>([&] { entities->remove(c.key); }), c.error);
    EXPECT_EQ(errorOf<ArgumentError>([&] { entities->containsKey(c.key); }), c.error);
    // Here the key comes out of the record, so the rule also holds for ids that callers never pass
    // as a key.
    EXPECT_EQ(errorOf<ArgumentError>([&] { entities->getId(Note{c.key, ""}); }), c.error);
  }
  // One bad key stops a batch before anything is written.
  EXPECT_THROW(entities->addAll({Note{"ok", ""}, Note{" ", ""}}), ArgumentError);
  EXPECT_TRUE(backend->getKeys().empty());
}

// Every key over underscores, the escape mark and a letter up to four long, and every symbol of
// the record id alphabet where the delimiter could meet it, in three containers whose names
// begin alike: each container reads back exactly its own keys and records.
TEST_F(StorageContainerTest, AnyKeyIsStoredAndReadBackExactly) {
  std::vector<std::string> keys;
  std::vector<std::string> layer = {""};
  // Each round appends the three characters to the strings of the round before, giving 3, 9, 27
  // and 81 keys, 120 in all.
  for (int length = 1; length <= 4; ++length) {
    std::vector<std::string> next;
    for (const auto& stem : layer)
      for (char c : std::string("_!a")) next.push_back(stem + c);
    keys.insert(keys.end(), next.begin(), next.end());
    layer = std::move(next);
  }
  const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz-";
  for (char c : alphabet) {
    const std::string s(1, c);
    // The shapes put each symbol before, after and between underscores, and behind "!___", which
    // is how an escaped key begins. Shapes already in the list are skipped ("_a" came from the
    // loop above), because a repeated key would be stored once but expected twice.
    for (const auto& key : {s + "x", "_" + s, "___" + s, s + "___", "x___" + s, "!___" + s})
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  keys.push_back("0Kx9ZzQ1___abcDEF_gh");  // a record id holding the delimiter
  keys.push_back("entities___e1");         // looks like a stored key

  // The stored prefixes are "x___", "x____" and "x_____", so each one begins with the one before
  // it and a plain prefix match would mix the containers up.
  const std::vector<std::string> names = {"x", "x_", "x__"};
  for (const auto& name : names) {
    OrderedMap<std::string, Note> records;
    // The text holds the container name, so a record read through the wrong container fails the
    // comparison even when its key is right.
    for (const auto& key : keys) records.set(key, Note{key, name});
    notes(name)->setAll(records);
  }
  // Reading starts only after all three containers are filled, otherwise a leak from a later one
  // would go unseen.
  for (const auto& name : names) {
    auto container = notes(name);
    const auto all = container->getAll();
    std::vector<std::string> read = all.keys();
    std::vector<std::string> expected = keys;
    // Keys come back in stored order and not in the order they were built, so both lists are
    // sorted before comparing.
    std::sort(read.begin(), read.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected) << name;
    for (const auto& [key, note] : all) EXPECT_EQ(note, (Note{key, name})) << name << " " << key;
    for (const auto& key : keys) {
      EXPECT_EQ(container->get(key), (Note{key, name})) << name << " " << key;
      EXPECT_EQ(container->decodeKey(container->encodeKey(key)), key);
      EXPECT_TRUE(container->isAssociatedKey(container->encodeKey(key)));
    }
    EXPECT_EQ(container->getDecodedKeys().size(), keys.size());
  }
  // Removing and clearing one container leaves the others whole.
  notes("x_")->remove("_");
  EXPECT_FALSE(notes("x_")->containsKey("_"));
  EXPECT_TRUE(notes("x")->containsKey("_"));
  EXPECT_TRUE(notes("x__")->containsKey("_"));
  notes("x")->clear();
  EXPECT_EQ(notes("x_")->getAll().size(), keys.size() - 1);
  EXPECT_EQ(notes("x__")->getAll().size(), keys.size());
}

TEST_F(StorageContainerTest, KeysStoredPlainlyReadAsBeforeAndOthersAreEscaped) {
  auto entities = notes("entities");
  // What earlier versions wrote: plain keys, never with "___" or a leading "_".
  backend->setString("entities___e1", R"({"id":"e1","text":"old"})");
  backend->setString("entities___0a_b__c_", R"({"id":"0a_b__c_","text":"old"})");
  EXPECT_EQ(entities->getAll().keys(), (std::vector<std::string>{"0a_b__c_", "e1"}));

  // A key that contains "___" or begins with "_" is stored behind "!___". The third key is escaped
  // because it contains "___" itself, which keeps "!___x" distinct from an escaped "x".
  entities->add(Note{"a___b", ""});
  entities->add(Note{"_a", ""});
  entities->add(Note{"!___x", ""});
  EXPECT_TRUE(backend->containsKey("entities___!___a___b"));
  EXPECT_TRUE(backend->containsKey("entities___!____a"));
  EXPECT_TRUE(backend->containsKey("entities___!___!___x"));

  // Stored keys the container cannot have written are not its own.
  // Nor are keys it refuses: blank ones and text that is not UTF-8.
  for (const std::string stored :
       {"entities___a___b", "entities___!___x", "entities___!___", "entities____a", "entities___",
        "entities___ ", "entities___\xff"}) {
    EXPECT_FALSE(entities->isAssociatedKey(stored)) << stored;
    EXPECT_EQ(entities->decodeKey(stored), stored);
  }
}

TEST_F(StorageContainerTest, NamesAreValidatedAndCachedPerType) {
  EXPECT_EQ(errorOf<ArgumentError>([&] { notes(""); }), "Container name cannot be empty");
  EXPECT_EQ(errorOf<ArgumentError>([&] { notes(" "); }),
            "Container name cannot be only whitespace");
  EXPECT_EQ(errorOf<ArgumentError>([&] { notes("a___b"); }),
            "Container name cannot contain delimiter \"___\": a___b");

  auto first = notes("entities");
  // Compares pointers, so this is the same container object and not an equal one.
  EXPECT_EQ(notes("entities"), first);
  EXPECT_EQ(errorOf<StateError>([&] {
              // The clash is found by name and type. It must leave the first container in place,
              // which the last check confirms.
              store->jsonContainer<Other>(
                  "entities", &Other::fromJson, [](const Other&) { return "x"; },
                  [](const Other& o) { return o.toJson(); });
            }),
            "Container with name entities already exists with different type: "
            "JsonStorageContainer<Note>.");
  EXPECT_EQ(notes("entities"), first);
}

TEST_F(StorageContainerTest, AddAllKeepsLaterDuplicateAndNotifies) {
  auto entities = notes("entities");
  std::vector<std::string> calls;
  entities->addKeyListener("a", makeStorageListener([&] { calls.push_back("a"); }));
  entities->addListener(makeStorageListener([&] { calls.push_back("global"); }));

  // An empty batch writes nothing but still runs the global listener. No key listener runs, as no
  // key was named.
  entities->addAll({});
  EXPECT_EQ(calls, (std::vector<std::string>{"global"}));
  EXPECT_TRUE(backend->getKeys().empty());

  calls.clear();
  // "a" occurs twice in the batch, yet its listener runs once and the later record is the one
  // kept.
  entities->addAll({Note{"a", "first"}, Note{"b", "b"}, Note{"a", "second"}});
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "global"}));
  EXPECT_EQ(entities->getValues(), (std::vector<Note>{{"a", "second"}, {"b", "b"}}));

  // Removing a key that is not stored still tells its listeners.
  calls.clear();
  entities->addKeyListener("zz", makeStorageListener([&] { calls.push_back("zz"); }));
  entities->remove("zz");
  EXPECT_EQ(calls, (std::vector<std::string>{"zz", "global"}));
}

TEST_F(StorageContainerTest, GetAllOfEmptyContainerReadsNothing) {
  auto entities = notes("entities");
  // This plain key makes the backend non-empty, so the zero below means the container found no
  // keys of its own, not that there was nothing to read.
  store->setString("last_uid", "u");
  EXPECT_TRUE(entities->getAll().empty());
  EXPECT_EQ(backend->getAllCalls, 0);
}

TEST_F(StorageContainerTest, MalformedEntriesAreSkippedLoggedAndKept) {
  TazelLogger::init();
  auto printer = std::make_shared<CapturingPrinter>();
  // The printer is global, so the old one is kept here and restored at the end. Otherwise later
  // tests would go on logging into this one.
  auto previous = TazelLogger::printer();
  TazelLogger::setPrinter(printer);

  auto entities = notes("entities");
  entities->addAll({Note{"a", "A"}, Note{"e", "E"}});
  // What users store must never reach the log, however the entry is damaged.
  backend->setString("entities___b", R"({"id":"b","text":"Jane Doe +447700900123)");
  backend->setString("entities___c", R"(["Jane Doe","+447700900123"])");
  backend->setString("entities___d", R"({"id":"d","text":["Jane Doe +447700900123"]})");

  const auto all = entities->getAll();
  EXPECT_EQ(all.keys(), (std::vector<std::string>{"a", "e"}));
  ASSERT_EQ(printer->entries.size(), 3u);
  struct Expected {
    std::string key;
    std::string kind;
    Json position;
  };
  // The text under "b" is 40 bytes long and breaks off inside a string, so the fault is at 41, one
  // past its end. "c" is an array where an object is needed and has no position. "d" names the
  // field that has the wrong kind.
  const std::vector<Expected> expected = {
      {"b", "FormatError", 41}, {"c", "TypeError", nullptr}, {"d", "DecodingError", "text"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const LogEntry& entry = printer->entries[i];
    const Expected& want = expected[i];
    EXPECT_EQ(entry.level, LogLevel::error);
    EXPECT_EQ(entry.message,
              "Skipped malformed entry \"" + want.key + "\" of container \"entities\"");
    ASSERT_TRUE(entry.error.has_value());
    EXPECT_EQ(entry.error->type, want.kind);
    // Built in the order container, key, position, error, because the dumps are compared as text
    // and member order counts.
    Json data{{"container", "entities"}, {"key", want.key}};
    if (!want.position.is_null()) data["position"] = want.position;
    data["error"] = want.kind;
    ASSERT_TRUE(entry.object && entry.object->data.has_value());
    EXPECT_EQ(entry.object->data->dump(), data.dump());
    const std::string everything =
        entry.message + entry.error->message + entry.error->type + entry.object->data->dump();
    EXPECT_EQ(everything.find("Jane"), std::string::npos) << everything;
    EXPECT_EQ(everything.find("7700"), std::string::npos) << everything;
  }
  // Nothing was thrown away, and a direct read still names the fault.
  EXPECT_EQ(entities->getEncodedKeys().size(), 5u);
  EXPECT_THROW(entities->get("b"), FormatError);
  EXPECT_THROW(entities->get("c"), TypeError);
  EXPECT_THROW(entities->get("d"), DecodingError);
  TazelLogger::setPrinter(previous);
}

// A reader of Json trees gets a tree built from the stored text; records and errors are those
// of a reader fed straight from the parsed text.
TEST_F(StorageContainerTest, ReadersOfJsonTreesReadTheSameRecordsAndErrors) {
  auto views = notes("notes");
  auto trees = store->jsonContainer<Note>(
      "trees", [](const Json& json) { return Note::fromJson(json); },
      [](const Note& n) { return n.id; }, [](const Note& n) { return n.toJson(); });
  // In turn: a repeated "id", where the last one wins, a text cut short, an array, a field of the
  // wrong kind, a negative zero, and a number too large for a double. Only "a" and "e" give
  // records.
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"a", R"({"id":"a","text":"A","id":"a2"})"},
      {"b", R"({"id":"b","text":"B)"},
      {"c", R"([1])"},
      {"d", R"({"id":"d","text":[]})"},
      {"e", R"({"id":"e","text":"-0","n":-0})"},
      {"f", R"({"id":"f","n":1e400,"text":"F"})"}};
  for (const auto& [key, text] : stored) {
    backend->setString("notes___" + key, text);
    backend->setString("trees___" + key, text);
  }
  EXPECT_EQ(views->getValues(), trees->getValues());
  EXPECT_EQ(views->getValues(), (std::vector<Note>{{"a2", "A"}, {"e", "-0"}}));
  // Joins error type and message into one string, so both readers must agree on the two at once.
  auto failure = [](auto& container, const std::string& key) {
    try {
      container->get(key);
    } catch (const std::exception& e) {
      return LogError::of(e).type + ": " + e.what();
    }
    return std::string("<no error>");
  };
  for (const auto& [key, text] : stored) {
    SCOPED_TRACE(key);
    EXPECT_EQ(failure(views, key), failure(trees, key));
  }
  // "n" is not a field of the record, yet its value still makes the whole text malformed.
  EXPECT_EQ(failure(views, "f"), "FormatError: Malformed JSON: a number out of range");
}

TEST_F(StorageContainerTest, ContainersWhoseNamesSharePrefixesStayApart) {
  auto x = notes("x");
  auto xu = notes("x_");
  auto xuu = notes("x__");
  x->add(Note{"k", "x"});
  // Stored as "x____k", which also begins with "x___". Container "x" must see the rest, "_k", as
  // not its own, since it would have escaped a leading underscore.
  xu->add(Note{"k", "x_"});
  xuu->add(Note{"k", "x__"});
  store->setString("x", "plain");
  // Stored keys next to the container's: the bare prefix and the first key past its range.
  backend->setString("x___", R"({"id":"","text":"bare"})");
  // The backtick is the byte after the underscore, so this key sorts just behind everything that
  // begins with "x___".
  backend->setString("x__`k", R"({"id":"k","text":"past"})");

  EXPECT_EQ(x->getAll().keys(), (std::vector<std::string>{"k"}));
  EXPECT_EQ(xu->getAll().keys(), (std::vector<std::string>{"k"}));
  EXPECT_EQ(xuu->getAll().keys(), (std::vector<std::string>{"k"}));
  EXPECT_EQ(x->get("k")->text, "x");
  EXPECT_EQ(xu->get("k")->text, "x_");
  EXPECT_EQ(xuu->get("k")->text, "x__");

  // Clearing has to follow the same ownership rule as reading. Deleting by bare prefix would take
  // the records of the other two containers along.
  x->clear();
  EXPECT_FALSE(x->isNotEmpty());
  EXPECT_EQ(xu->get("k")->text, "x_");
  EXPECT_EQ(xuu->get("k")->text, "x__");
  EXPECT_EQ(store->getString("x"), "plain");
}

TEST_F(StorageContainerTest, ClearNotifiesDecodedKeysThenDropsListeners) {
  auto entities = notes("entities");
  entities->addAll({Note{"a", ""}, Note{"b", ""}});
  std::vector<std::string> calls;
  entities->addKeyListener("a", makeStorageListener([&] { calls.push_back("a"); }));
  entities->addKeyListener("b", makeStorageListener([&] { calls.push_back("b"); }));
  // A key that looks like a stored key is a key of its own.
  entities->addKeyListener("entities___a",
                           makeStorageListener([&] { calls.push_back("entities___a"); }));
  entities->addListener(makeStorageListener([&] { calls.push_back("global"); }));

  store->clear();  // clears every container first
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "global"}));
  EXPECT_FALSE(entities->isNotEmpty());
  // Listeners are gone after the clear, so code that wants further changes has to register again.
  EXPECT_EQ(entities->listenerCount(), 0u);
  EXPECT_FALSE(entities->hasKeyListenerEntry("a"));
}

}  // namespace
}  // namespace meridale
