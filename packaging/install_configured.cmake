# Writes the files that name installed paths, for the prefix of this install.
set(prefix "${CMAKE_INSTALL_PREFIX}")
# file(INSTALL) adds DESTDIR itself.
set(root "${prefix}")

# A folder the cache gives absolute as it is, else under the prefix.
function(orsel_under_prefix variable folder)
  if(IS_ABSOLUTE "${folder}")
    set(${variable} "${folder}" PARENT_SCOPE)
  else()
    set(${variable} "${prefix}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

set(ORSEL_BIN "${prefix}/${ORSEL_BINDIR}/orsel")
orsel_under_prefix(user_units "${ORSEL_USER_UNIT_DIR}")
orsel_under_prefix(system_units "${ORSEL_UNIT_DIR}")
configure_file("${ORSEL_SOURCE_DIR}/orsel-remind.service.in" "${ORSEL_STAGE}/orsel-remind.service" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-watch.service.in" "${ORSEL_STAGE}/orsel-watch.service" @ONLY)
file(INSTALL "${ORSEL_STAGE}/orsel-remind.service" "${ORSEL_STAGE}/orsel-watch.service" DESTINATION "${user_units}")
configure_file("${ORSEL_SOURCE_DIR}/orsel-unlock.service.in" "${ORSEL_STAGE}/orsel-unlock.service" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-metrics.service.in" "${ORSEL_STAGE}/orsel-metrics.service" @ONLY)
file(INSTALL "${ORSEL_STAGE}/orsel-unlock.service" "${ORSEL_STAGE}/orsel-metrics.service"
     DESTINATION "${system_units}")

# The alert rules say where they are; the manual pages where the programs,
# the rules and the units are. Placeholders without underscores, which the
# pages' markup would take for emphasis.
set(ORSEL_RULES "${prefix}/${ORSEL_DATADIR}/orsel/prometheus/orsel-rules.yml")
configure_file("${ORSEL_SOURCE_DIR}/prometheus/orsel-rules.yml" "${ORSEL_STAGE}/orsel-rules.yml" @ONLY)
file(INSTALL "${ORSEL_STAGE}/orsel-rules.yml" DESTINATION "${root}/${ORSEL_DATADIR}/orsel/prometheus")
set(BINDIR "${prefix}/${ORSEL_BINDIR}")
set(RULES "${ORSEL_RULES}")
set(UNITDIR "${system_units}")
set(USERUNITDIR "${user_units}")
foreach(page IN LISTS ORSEL_MAN_PAGES_BUILT)
  get_filename_component(name "${page}" NAME)
  string(REGEX MATCH "[0-9]$" section "${name}")
  file(MAKE_DIRECTORY "${ORSEL_STAGE}/man")
  configure_file("${page}" "${ORSEL_STAGE}/man/${name}" @ONLY)
  orsel_under_prefix(man_dir "${ORSEL_MANDIR}/man${section}")
  file(INSTALL "${ORSEL_STAGE}/man/${name}" DESTINATION "${man_dir}")
endforeach()

if(NOT ORSEL_DESKTOP)
  return()
endif()
set(ORSEL_SETTINGS_PROGRAM "${prefix}/${ORSEL_PROGRAM_DIR}/Settings")
set(ORSEL_AUTH_PROGRAM "${prefix}/${ORSEL_PROGRAM_DIR}/Auth")
set(ORSEL_SETTINGS_LAUNCHER "${prefix}/${ORSEL_BINDIR}/orsel-settings")
set(ORSEL_SETTINGS_ADMIN_LAUNCHER "${prefix}/${ORSEL_BINDIR}/orsel-settings-admin")
set(ORSEL_AUTH_LAUNCHER "${prefix}/${ORSEL_BINDIR}/orsel-auth")
set(ORSEL_LOCALE_DIR "${prefix}/${ORSEL_LOCALEDIR}")

set(ORSEL_PROGRAM "${ORSEL_SETTINGS_PROGRAM}")
configure_file("${ORSEL_SOURCE_DIR}/orsel-launcher.in" "${ORSEL_STAGE}/orsel-settings" @ONLY)
set(ORSEL_PROGRAM "${ORSEL_AUTH_PROGRAM}")
configure_file("${ORSEL_SOURCE_DIR}/orsel-launcher.in" "${ORSEL_STAGE}/orsel-auth" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-settings-admin.in" "${ORSEL_STAGE}/orsel-settings-admin" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-settings.desktop.in" "${ORSEL_STAGE}/orsel-settings.desktop" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/orsel-auth.desktop.in" "${ORSEL_STAGE}/orsel-auth.desktop" @ONLY)
configure_file("${ORSEL_SOURCE_DIR}/org.orsel.settings.policy.in" "${ORSEL_STAGE}/org.orsel.settings.policy" @ONLY)
file(INSTALL "${ORSEL_STAGE}/orsel-settings" "${ORSEL_STAGE}/orsel-settings-admin" "${ORSEL_STAGE}/orsel-auth"
     DESTINATION "${root}/${ORSEL_BINDIR}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(INSTALL "${ORSEL_STAGE}/orsel-settings.desktop" "${ORSEL_STAGE}/orsel-auth.desktop"
     DESTINATION "${root}/${ORSEL_DATADIR}/applications")
file(INSTALL "${ORSEL_STAGE}/org.orsel.settings.policy" DESTINATION "${root}/${ORSEL_DATADIR}/polkit-1/actions")
