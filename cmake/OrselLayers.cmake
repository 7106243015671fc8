# What every layer's CMakeLists.txt builds on: the warnings, the toolkit as
# one target, and include roots that make a header reachable only through a
# link edge.

# Warnings: linked PRIVATE by every target of the tree.
add_library(orsel_warnings INTERFACE)
target_compile_options(orsel_warnings INTERFACE -Wall -Wextra)

# The toolkit: only the layers that show windows (ui/, drive_ui/, the
# programs, their GUI tests, the floor benchmark) link it, so a <wx/...>
# include anywhere else does not compile.
if(ORSEL_DESKTOP)
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
  add_library(orsel_wx INTERFACE)
  target_include_directories(orsel_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(orsel_wx INTERFACE ${wxWidgets_DEFINITIONS}
                                                $<$<CONFIG:Debug>:${wxWidgets_DEFINITIONS_DEBUG}>)
  target_compile_options(orsel_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(orsel_wx INTERFACE ${wxWidgets_LIBRARIES})
endif()

# orsel_include_root(TARGET FOLDER)
# Headers of FOLDER (relative to the source root) become reachable as
# "FOLDER/name.h" for TARGET and whatever links it, and for nothing else. Each
# folder has an include root of its own in the build tree that holds only a
# link to the folder, so include lines stay as readable as with one root for
# the whole tree.
function(orsel_include_root target folder)
  string(REPLACE "/" "_" key "${folder}")
  set(root "${PROJECT_BINARY_DIR}/include_roots/${key}")
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()

# orsel_include_headers(TARGET FOLDER HEADER...)
# Only the named headers of FOLDER become reachable as "FOLDER/name.h" for
# TARGET and whatever links it: a layer's entry points, while the rest of
# the folder stays its own (an orsel_include_root on a target it links
# privately).
function(orsel_include_headers target folder)
  string(REPLACE "/" "_" key "${folder}")
  set(root "${PROJECT_BINARY_DIR}/include_roots/${key}_entry")
  file(MAKE_DIRECTORY "${root}/${folder}")
  foreach(header IN LISTS ARGN)
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}/${header}" "${root}/${folder}/${header}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
