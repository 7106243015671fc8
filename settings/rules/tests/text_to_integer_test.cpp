/*
 * Checks TextToInteger against a table of inputs: leading white space and one sign are taken, then
 * digits up to the first other character.
 */
#include "settings/rules/text_to_integer.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

TEST(TextToIntegerTest, ReadsLikeTheRuntimeConversion) {
  struct Case {
    std::u16string text;
    int32_t value;
  };
  // "- 1" gives 0 because the space after the sign already ends the digits.
  const Case cases[] = {
      {u"", 0},    {u"7", 7},   {u" 7", 7},      {u"\t 7", 7},      {u"7x", 7},     {u"07", 7},
      {u"x7", 0},  {u"-1", -1}, {u"-9", -9},     {u"+5", 5},        {u"5a", 5},     {u"0999", 999},
      {u"- 1", 0}, {u"--1", 0}, {u"9999", 9999}, {u"10000", 10000}, {u"\uFF17", 0},  // full-width digit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToInteger(c.text), c.value) << std::string(c.text.begin(), c.text.end());
  }
}

}  // namespace
}  // namespace settings
