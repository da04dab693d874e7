#include <gtest/gtest.h>

#include <string>

#include "core/platform/bounded_json.h"

namespace zorvathan {
namespace {

std::string nested(int depth, const std::string& inner = "1") {
  return std::string(std::size_t(depth), '[') + inner + std::string(std::size_t(depth), ']');
}

TEST(BoundedJsonTest, DepthCountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string text;
    bool tooDeep;
  };
  const Case cases[] = {
      {nested(maxJsonDepth), false},
      {nested(maxJsonDepth + 1), true},
      {"{\"a\":" + nested(maxJsonDepth - 1) + "}", false},
      {"{\"a\":" + nested(maxJsonDepth) + "}", true},
      // Brackets inside texts, escaped quotes included, are not nesting.
      {"[\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"]", false},
      // A closing bracket in a text does not end the nesting around it.
      {nested(maxJsonDepth, "\"]]]]\""), false},
      {"[\"]\"," + nested(maxJsonDepth) + "]", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonNestsDeeperThan(c.text), c.tooDeep) << c.text.substr(0, 80);
  }
  // Many siblings are shallow however many there are.
  std::string siblings = "[";
  for (int i = 0; i < 1000; ++i) siblings += "[],";
  siblings += "[]]";
  EXPECT_FALSE(jsonNestsDeeperThan(siblings));
}

TEST(BoundedJsonTest, UnreadableTextIsDiscardedWithoutThrowing) {
  for (const std::string& text : {std::string("{broken"), std::string("[1e400]"),
                                 std::string("{\"a\":-1e999}"), nested(200000)}) {
    EXPECT_TRUE(parseBoundedJson(text).is_discarded()) << text.substr(0, 40);
  }
  const auto read = parseBoundedJson(R"({"a":[1,"]]]"],"b":{"c":null}})");
  ASSERT_TRUE(read.is_object());
  EXPECT_EQ(read["a"][1], "]]]");
}

}  // namespace
}  // namespace zorvathan
