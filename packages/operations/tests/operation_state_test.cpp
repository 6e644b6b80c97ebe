/*
 * Pins down when two operation states count as equal and how states answer the getters and print
 * themselves. Equality is checked with shared pointers, where identity and content can differ; the
 * text forms use plain strings, so the data shows up in the output.
 */
#include <operations/operation_state.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace meridale {
namespace {

using Data = std::shared_ptr<const std::string>;
using State = OperationState<Data>;

TEST(OperationStateTest, EqualityFollowsKindAndData) {
  const Data d = std::make_shared<const std::string>("d");
  // Same text as `d` but another object, to show that data held by shared pointer is compared by
  // address.
  const Data sameContent = std::make_shared<const std::string>("d");
  const auto error = std::make_exception_ptr(std::runtime_error("x"));

  struct Case {
    State a, b;
    bool equal;
  };
  // A success message does not take part in equality ("a" equals "b"), but an error message does
  // ("m" differs from "n"). An error also differs when its exception is another object with the
  // same text, or when only one side has data.
  const std::vector<Case> cases = {
      {IdleOperation<Data>{}, IdleOperation<Data>{}, true},
      {IdleOperation<Data>{}, LoadingOperation<Data>{}, false},
      {LoadingOperation<Data>{d}, LoadingOperation<Data>{d}, true},
      {LoadingOperation<Data>{d}, LoadingOperation<Data>{sameContent}, false},  // identity
      {SuccessOperation<Data>{d, "a"}, SuccessOperation<Data>{d, "b"}, true},
      {SuccessOperation<Data>{d}, SuccessOperation<Data>{sameContent}, false},
      {ErrorOperation<Data>{"m", error, {}, d}, ErrorOperation<Data>{"m", error, {}, d}, true},
      {ErrorOperation<Data>{"m", error, {}, d}, ErrorOperation<Data>{"n", error, {}, d}, false},
      {ErrorOperation<Data>{"m", error, {}, d},
       ErrorOperation<Data>{"m", std::make_exception_ptr(std::runtime_error("x")), {}, d}, false},
      {ErrorOperation<Data>{"m", error, {}, d}, ErrorOperation<Data>{"m", error, {}, {}}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(cases[i].a == cases[i].b, cases[i].equal) << "case " << i;
  }
}

TEST(OperationStateTest, GettersAndTextForms) {
  using S = OperationState<std::string>;
  const S idle = IdleOperation<std::string>{};
  const S loading = LoadingOperation<std::string>{};
  const S loaded = SuccessOperation<std::string>{"D"};
  // The message and the exception text differ on purpose, so the printed form shows which of them
  // lands in which place.
  const S failed = ErrorOperation<std::string>{
      "boom", std::make_exception_ptr(std::runtime_error("bad")), std::nullopt, "D"};

  EXPECT_FALSE(idle.isLoading());
  EXPECT_FALSE(idle.isNotIdle());
  EXPECT_TRUE(loading.isLoading());
  EXPECT_TRUE(loading.isNotIdle());
  EXPECT_FALSE(loaded.isLoading());
  EXPECT_EQ(*loaded.data(), "D");
  EXPECT_EQ(loading.data(), nullptr);

  EXPECT_EQ(idle.toString(), "IdleOperation(data: null)");
  EXPECT_EQ(loading.toString(), "LoadingOperation(data: null)");
  EXPECT_EQ(loaded.toString(), "SuccessOperation(data: D, message: null)");
  EXPECT_EQ(failed.toString(),
            "ErrorOperation(message: boom, exception: bad, stackTrace: null, data: D)");
}

}  // namespace
}  // namespace meridale
