# Precompiled headers. The toolkit's and the test framework's headers cost
# more to compile than most of our files' own code, so each family of targets
# precompiles its set once, in a target of its own, and every member reuses
# it. The members are compiled with the lane's flags like the family; their
# own definitions never reach these headers.
option(ORSEL_PCH "Precompile the toolkit's and the test framework's headers" ON)

function(orsel_pch_family name)
  cmake_parse_arguments(F "" "" "HEADERS;LIBS" ${ARGN})
  if(NOT ORSEL_PCH)
    return()
  endif()
  add_library(${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_anchor.cpp)
  target_link_libraries(${name} PRIVATE ${F_LIBS} orsel_warnings)
  target_precompile_headers(${name} PRIVATE ${F_HEADERS})
endfunction()

# orsel_reaches_wx(RESULT LIB...): whether any of LIBS links the toolkit,
# directly or through what it links. Its definitions change what the system
# headers declare, so its users need a family compiled with them.
function(orsel_reaches_wx result)
  set(${result} OFF PARENT_SCOPE)
  foreach(lib ${ARGN})
    if(lib STREQUAL "orsel_wx")
      set(${result} ON PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${lib})
      continue()
    endif()
    get_target_property(type ${lib} TYPE)
    get_target_property(linked ${lib} INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${lib} LINK_LIBRARIES)
      if(own)
        list(APPEND linked ${own})
      endif()
    endif()
    list(FILTER linked EXCLUDE REGEX "NOTFOUND|^\\$<")
    if(linked)
      orsel_reaches_wx(reaches ${linked})
      if(reaches)
        set(${result} ON PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

# orsel_use_pch(TARGET FAMILY): nothing when the family is not built.
function(orsel_use_pch target family)
  if(ORSEL_PCH AND TARGET ${family})
    target_precompile_headers(${target} REUSE_FROM ${family})
  endif()
endfunction()

set(ORSEL_PCH_WX_HEADERS
  <wx/app.h> <wx/string.h> <wx/dialog.h> <wx/button.h> <wx/checkbox.h> <wx/radiobut.h> <wx/stattext.h>
  <wx/textctrl.h> <wx/msgdlg.h> <wx/icon.h> <wx/timer.h> <wx/sizer.h> <wx/translation.h>)
set(ORSEL_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)
if(TARGET orsel_wx)
  orsel_pch_family(orsel_pch_wx HEADERS ${ORSEL_PCH_WX_HEADERS} LIBS orsel_wx)
endif()
if(ORSEL_BUILD_TESTS)
  orsel_pch_family(orsel_pch_test HEADERS ${ORSEL_PCH_TEST_HEADERS} LIBS GTest::gtest GTest::gmock)
  if(TARGET orsel_wx)
    orsel_pch_family(orsel_pch_gui_test HEADERS ${ORSEL_PCH_WX_HEADERS} ${ORSEL_PCH_TEST_HEADERS}
                     LIBS orsel_wx GTest::gtest GTest::gmock)
  endif()
endif()
