# The two password dialogs and their rules; included by this folder's list.
target_sources(settings_dialogs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/password_rules.cpp)

orsel_add_test(settings_password_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/password_rules_test.cpp
  LIBS settings_dialogs orselctrl_fake)
