# orsel_add_test(NAME SOURCES src... LIBS lib... [GUI])
# GUI tests need an X display; the test command runs ctest under Xvfb.
function(orsel_add_test name)
  if(NOT ORSEL_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE orsel_warnings)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} orsel_ui_testing GTest::gtest GTest::gmock)
    # The toolkit's calls to place a window come to the test entry's check
    # (ui/testing/gui_test_main.cpp).
    target_link_options(${name} PRIVATE -Wl,--export-dynamic-symbol=gtk_window_move)
    orsel_use_pch(${name} orsel_pch_gui_test)
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    orsel_reaches_wx(reaches_wx ${T_LIBS})
    if(reaches_wx)
      orsel_use_pch(${name} orsel_pch_gui_test)
    else()
      orsel_use_pch(${name} orsel_pch_test)
    endif()
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(T_GUI)
    set_tests_properties(${name} PROPERTIES LABELS gui)
  endif()
  orsel_sanitizer_environment(${name})
endfunction()

# Under the sanitizers, the toolkit's lifetime caches are not leaks.
function(orsel_sanitizer_environment test)
  if(ORSEL_SANITIZE)
    set_tests_properties(${test} PROPERTIES ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
endfunction()

# orsel_add_wayland_test(TEST [ARGUMENTS...]): the GUI test TEST once more,
# natively on Wayland, on a headless compositor of its own (no X server),
# with the same environment. Label `wayland`: scripts/test-wayland.sh runs
# these alone, and the X11 lane leaves them out.
function(orsel_add_wayland_test test)
  if(NOT ORSEL_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${test}_wayland
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/wayland-session.sh $<TARGET_FILE:${test}> ${ARGN})
  set_tests_properties(${test}_wayland PROPERTIES LABELS wayland)
  get_test_property(${test} ENVIRONMENT environment)
  if(environment)
    set_tests_properties(${test}_wayland PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()
