// Helpers for the dispatch tests: a client's call by names and a comparison
// of results; recordsets and plain objects come from the builder's fixture.
#ifndef VORNET_TESTS_COMPONENT_DISPATCH_FIXTURE_H_
#define VORNET_TESTS_COMPONENT_DISPATCH_FIXTURE_H_

#include <gtest/gtest.h>

#include <vector>

#include "component/dispatch.h"
#include "component/dispatch_error.h"
#include "exporter/builder_fixture.h"

namespace vornet::component::testing {

using vornet::testing::PlainObject;
using vornet::testing::ThreePeople;

struct ByName {
  Text name;
  Value value;
};

// Looks the member and the names of the named arguments up, then invokes,
// as an automation client does.
inline Value CallByName(clsVornet& object, const Text& member, std::uint16_t flags,
                        std::vector<Value> arguments = {}, std::vector<ByName> named = {}) {
  std::vector<Text> names = {member};
  for (const ByName& argument : named) names.push_back(argument.name);
  const std::vector<DispId> ids = GetIDsOfNames(names);
  std::vector<NamedArgument> named_arguments;
  for (std::size_t i = 0; i < named.size(); ++i) {
    named_arguments.push_back({ids[i + 1], named[i].value});
  }
  return Invoke(object, ids[0], flags, arguments, named_arguments);
}

// Two results are the same when kind and payload agree; the members return
// only nothing, text and Booleans.
inline void ExpectSameResult(const Value& actual, const Value& expected) {
  ASSERT_EQ(actual.kind(), expected.kind());
  if (expected.kind() == Value::Kind::kText) {
    EXPECT_EQ(actual.text(), expected.text());
  } else if (expected.kind() == Value::Kind::kBoolean) {
    EXPECT_EQ(actual.automation_boolean(), expected.automation_boolean());
  }
}

// The error that f raises; fails the test when it raises none.
template <typename F>
DispatchError DispatchErrorOf(F&& f) {
  try {
    f();
  } catch (const DispatchError& error) {
    return error;
  }
  ADD_FAILURE() << "no DispatchError";
  return DispatchError(0, "none");
}

}  // namespace vornet::component::testing

#endif  // VORNET_TESTS_COMPONENT_DISPATCH_FIXTURE_H_
