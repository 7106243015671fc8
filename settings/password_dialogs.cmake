# The two password dialogs and their rules; included by this folder's list.
target_sources(settings_dialogs PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/password_rules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/set_password_dlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/change_password_dlg.cpp)

orsel_add_test(settings_password_rules_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/password_rules_test.cpp
  LIBS settings_dialogs orselctrl_fake)
orsel_add_test(settings_password_dialogs_test GUI
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/set_password_dlg_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/change_password_dlg_test.cpp
  LIBS settings_dialogs orselctrl_fake)
