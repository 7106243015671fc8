#include <gtest/gtest.h>

#include "ui/message_box.h"

namespace ui {
namespace {

TEST(MessageIconTest, DefaultDependsOnButtonsAndExplicitIconsStay) {
  EXPECT_EQ(EffectiveIcon(MessageButtons::Ok, MessageIcon::Default), MessageIcon::Warning);
  EXPECT_EQ(EffectiveIcon(MessageButtons::YesNo, MessageIcon::Default), MessageIcon::Question);
  for (MessageButtons buttons : {MessageButtons::Ok, MessageButtons::YesNo}) {
    for (MessageIcon icon :
         {MessageIcon::Information, MessageIcon::Warning, MessageIcon::Question, MessageIcon::Error}) {
      EXPECT_EQ(EffectiveIcon(buttons, icon), icon);
    }
  }
}

}  // namespace
}  // namespace ui
