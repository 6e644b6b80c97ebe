/*
 * Checks how a log entry is turned into printable sections, and how captured stacks are read to
 * name the caller and to list frames. Frames are mostly built by hand, so the expected text is
 * exact; one test captures a real stack through a sample class. The content extractor combines the
 * pieces: it splits messages, formats data, and takes the caller from the stacks unless a method
 * was given. The parser tests cover filtering, numbering and column alignment, and the text form
 * from which frames are read.
 */
#include <gtest/gtest.h>

#include "tazel_logger/content_extractor.h"

namespace meridale {
// Outside the anonymous namespace: only exported symbols have names in a captured stack.
namespace sample {
class CapturingService {
 public:
  StackTrace capture();
};

// Not inlined, cloned or tail-called, so the frame stays in the stack under its own name.
[[gnu::noinline, gnu::noclone]] StackTrace CapturingService::capture() {
  StackTrace trace = StackTrace::current();
  // An empty statement the compiler may not remove. Together with the local variable it keeps work
  // after the call, so the call to current() cannot become a tail call that would replace this
  // frame.
  asm volatile("");
  return trace;
}

}  // namespace sample

namespace {

using Lines = std::vector<std::string>;

// Builds a frame without line or column, which is printed as null:null. The default library is an
// application path, so such a frame is judged by its member name.
StackFrame frame(std::string member, std::string library = "/opt/meridale/libapp.so") {
  return StackFrame{std::move(library), std::move(member), std::nullopt, std::nullopt};
}

// An empty text still gives one empty line, and a trailing newline gives an extra empty one.
// Arrays stay compact on one line, objects are indented by two spaces per level, and a plain
// string appears without quotes.
TEST(ContentExtractor, SplitsLinesAndFormatsData) {
  EXPECT_EQ(ContentExtractor::splitLines("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(ContentExtractor::splitLines(""), (Lines{""}));
  EXPECT_EQ(ContentExtractor::splitLines("a\n"), (Lines{"a", ""}));
  EXPECT_EQ(ContentExtractor::formatData(Json::array({1, "x"})), (Lines{"[1,\"x\"]"}));
  EXPECT_EQ(ContentExtractor::formatData("text"), (Lines{"text"}));
  EXPECT_EQ(ContentExtractor::formatData(Json{{"a", 1}, {"b", {{"c", nullptr}}}}),
            (Lines{"{", "  \"a\": 1,", "  \"b\": {", "    \"c\": null", "  }", "}"}));
  // Text that cannot be JSON still shows, on one line.
  EXPECT_EQ(ContentExtractor::formatData(Json{{"bad", "\xff"}}),
            (Lines{"{\"bad\":\"\xEF\xBF\xBD\"}"}));
}

// The payload is shared with the entry, so the later changes to `payload` show up in the next
// extract() without assigning it again.
TEST(ContentExtractor, BuildsSectionsInOrder) {
  auto payload = std::make_shared<LogMessage>();
  payload->message = "m";
  payload->data = Json{{"k", 1}};
  payload->context = Json::object();  // empty: no section
  payload->callStack = StackTrace(std::vector<StackFrame>{frame("meridale::AppManager::init")});
  LogEntry entry;
  entry.level = LogLevel::error;
  entry.message = "one\ntwo";
  entry.object = payload;
  entry.error = LogError{"StateError", "multi\nline"};
  // This stack names no caller, so "AppManager" and "init" below must come from the call stack in
  // the payload.
  entry.stackTrace = StackTrace(std::vector<StackFrame>{frame("meridale::TazelLogger::entry")});

  const auto result = ContentExtractor().extract(entry);
  ASSERT_EQ(result.sections.size(), 3u);  // the stack holds only logger frames: no section
  EXPECT_EQ(result.sections[0], (LogSection{SectionKind::message, {"one", "two"}}));
  EXPECT_EQ(result.sections[1], (LogSection{SectionKind::data, {"{", "  \"k\": 1", "}"}}));
  // Unlike the message, the error text is not split: its newline stays inside a single line of the
  // section.
  EXPECT_EQ(result.sections[2], (LogSection{SectionKind::error, {"StateError: multi\nline"}}));
  EXPECT_EQ(result.callerClass, "AppManager");
  EXPECT_EQ(result.callerMethod, "init");
  EXPECT_EQ(result.level, LogLevel::error);

  // A method given by the caller wins over the stack; a record of the facility has no caller.
  payload->method = "given";
  // The context now has content and takes place 2, between the data and the error that stood there
  // before.
  payload->context = Json{{"flow", "x"}};
  const auto withMethod = ContentExtractor().extract(entry);
  // The given method replaces the whole caller found in the stack, so no class is reported next to
  // it.
  EXPECT_FALSE(withMethod.callerClass);
  EXPECT_EQ(withMethod.callerMethod, "given");
  EXPECT_EQ(withMethod.sections[2].kind, SectionKind::context);
  entry.object.reset();
  // Without a payload, the record object yields no data section, and the stack that remains has no
  // frame that counts as a caller.
  entry.recordObject = Json{{"k", 1}};
  const auto record = ContentExtractor().extract(entry);
  EXPECT_EQ(record.sections.size(), 2u);  // message and error
  EXPECT_FALSE(record.callerMethod);
}

// The class is the name before the method, with template arguments and the anonymous namespace
// left out.
TEST(CallerExtractor, ReadsClassAndMethodFromCppNames) {
  struct Case {
    std::string member;
    std::optional<Caller> expected;
  };
  // A lambda is credited to the method that encloses it:
  // AppManager::init()::{lambda(int)#1}::operator() gives AppManager and init. A free function
  // gives nothing, since `ui` is not taken for a class.
  const Case cases[] = {
      {"meridale::AppManager::init", Caller{"AppManager", "init"}},
      {"meridale::(anonymous namespace)::Pruner::run", Caller{"Pruner", "run"}},
      {"meridale::AppManager::init()::{lambda(int)#1}::operator()", Caller{"AppManager", "init"}},
      {"meridale::Box<int>::get<long>", Caller{"Box", "get"}},
      {"meridale::ui::helper", std::nullopt},
      {"main", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CallerExtractor::fromMember(c.member), c.expected) << c.member;
}

// Each inner frame is unusable for a different reason: two belong to the logger, one to the C++
// runtime, one has no name and one is a free function. Only when all are passed over is the outer
// stack consulted.
TEST(CallerExtractor, PassesOverLoggerFacilityRuntimeAndNamelessFrames) {
  const StackTrace inner(std::vector<StackFrame>{
      frame("meridale::TazelLogger::entry"),
      frame("meridale::NamedLogger::log"),
      frame("std::function<void ()>::operator()", "/usr/lib/x86_64-linux-gnu/libstdc++.so.6"),
      StackFrame{"/opt/meridale/libapp.so", std::nullopt, std::nullopt, std::nullopt},
      frame("meridale::ui::helper"),
  });
  const StackTrace outer(std::vector<StackFrame>{frame("meridale::RemindersService::sync")});
  EXPECT_FALSE(CallerExtractor().extract({inner}));
  EXPECT_EQ(CallerExtractor().extract({inner, outer}), (Caller{"RemindersService", "sync"}));
}

// Logger frames are removed before numbering, so f0 gets #0 although it is the second frame. Of
// the 25 frames left, the first ten are shown.
TEST(StackTraceParser, NumbersAlignsAndLimitsFrames) {
  std::vector<StackFrame> many;
  many.push_back(frame("meridale::TazelLogger::error"));
  for (int i = 0; i < 25; ++i) many.push_back(frame("meridale::A::f" + std::to_string(i), "lib"));
  const Lines lines = StackTraceParser().parse({StackTrace(many)});
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "#0  meridale::A::f0  lib  null:null");
  EXPECT_EQ(lines[9], "#9  meridale::A::f9  lib  null:null");

  // The logger frame in the middle is dropped without leaving a gap in the numbers, while the
  // nameless frame is kept as <anonymous>.
  const StackTrace first(std::vector<StackFrame>{
      StackFrame{"prog", "meridale::A::run", 7, 1}, frame("meridale::LoggingFacility::logger"),
      StackFrame{"libc.so.6", std::nullopt, std::nullopt, std::nullopt},
      StackFrame{"prog", "meridale::B::go", 120, 15}});
  const StackTrace second(std::vector<StackFrame>{StackFrame{"prog", "meridale::C::x", 1, 2},
                                                  StackFrame{"prog", "meridale::C::y", 3, 4}});
  // Numbers run on from the first stack to the second, but columns are aligned within each stack.
  // In the first, 7:1 is padded to the nine characters of null:null; in the second, no padding is
  // needed.
  EXPECT_EQ(StackTraceParser().parse({first, second}),
            (Lines{"#0 meridale::A::run  prog       7:1      ",
                   "#1 <anonymous>       libc.so.6  null:null",
                   "#2 meridale::B::go   prog       120:15   ", "#3 meridale::C::x  prog  1:2",
                   "#4 meridale::C::y  prog  3:4"}));
}

// The form is library(symbol+offset) [address]. The mangled symbol is demangled and loses its
// parameter list; an offset without a symbol gives no member, and a line without parentheses is
// taken whole as the library.
TEST(StackTrace, ReadsTheCLibraryFrameForm) {
  const StackTrace trace(Lines{"/opt/app/libapp.so(_ZN8meridale10AppManager4initEv+0x1d) [0x7f00]",
                               "/lib/libc.so.6(+0x2718a) [0x7f01]", "plain"});
  EXPECT_EQ(trace.parsedFrames(),
            (std::vector<StackFrame>{
                StackFrame{"/opt/app/libapp.so", "meridale::AppManager::init", {}, {}},
                StackFrame{"/lib/libc.so.6", std::nullopt, {}, {}},
                StackFrame{"plain", std::nullopt, {}, {}}}));
}

// Runs the whole path on a live stack: capture, symbol lookup, demangling and caller choice. It
// depends on the sample method keeping its own exported frame.
TEST(StackTrace, CapturedStackNamesTheCallingMethod) {
  const auto caller = CallerExtractor().extract({sample::CapturingService().capture()});
  ASSERT_TRUE(caller);
  EXPECT_EQ(*caller, (Caller{"CapturingService", "capture"}));
}

}  // namespace
}  // namespace meridale
